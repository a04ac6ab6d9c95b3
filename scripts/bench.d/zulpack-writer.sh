#!/bin/bash
# zulpack's 7z writer against `7zz a -mx5` on the mixed payload (about 220 MB
# of Windows executables and DLLs, C headers, message catalogues, random
# data), both with every core of the machine.
# Goals: at most the time of 7-Zip (x1.0) with an archive at most 0.5%
# larger (x1.005).
source "$(dirname "$0")/../bench-lib.sh"
bench_init zulpack-writer
build_native zulpack_archive_bench
payload=$(realpath -m "${ZUL_BENCH_DIR:-build/bench}/mixed-payload")
mixed_payload "$payload"
input=$(tree_bytes "$payload")
threads=$(nproc)

ref_prepare() { rm -f "$work/ref.7z"; }
ref_run() { (cd "$payload" && 7zz a -mx5 -mmt$threads -bd -bso0 -bsp0 '-x!.complete' "$work/ref.7z" .); }
# The bench program packs every file of the folder: the mark goes aside.
zul_prepare() { rm -f "$work/zul.7z"; mv "$payload/.complete" "$work/.complete"; }
zul_run() {
  "$native/tools/zulpack/zulpack_archive_bench" "$payload" "$work/zul.7z" --threads $threads --preset 5 >/dev/null
  local status=$?
  mv "$work/.complete" "$payload/.complete"
  return $status
}
race
7zz t -bd -bso0 -bsp0 "$work/zul.7z" || goal 0 "7zz cannot read zulpack's archive"
ref_size=$(stat -c %s "$work/ref.7z")
zul_size=$(stat -c %s "$work/zul.7z")
size_ratio=$(echo "scale=4; $zul_size / $ref_size" | bc)
time_ratio=$(ratio "$best_zul" "$best_ref")
printf '  input %d bytes, %d threads\n' "$input" "$threads"
printf '  7zz a -mx5: %d bytes in %.2f s\n' "$ref_size" "$best_ref"
printf '  zulpack:    %d bytes in %.2f s (size x%s, goal at most x1.005; time x%s, goal at most x1.0)\n' \
  "$zul_size" "$best_zul" "$size_ratio" "$time_ratio"
goal "$(holds "$size_ratio <= 1.005")" "archive more than 0.5% larger than 7-Zip's"
goal "$(holds "$time_ratio <= 1.0")" "slower than 7-Zip"
bench_end
