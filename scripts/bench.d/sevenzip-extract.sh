#!/bin/bash
# The built-in 7z reader against 7-Zip on the mixed payload (about 220 MB of
# Windows executables and DLLs, C headers, message catalogues, random data)
# in one solid LZMA2 archive made by `7zz a -mx5` (BCJ on the executables).
# Goals, on one thread each: extraction at least 1.1x the speed of
# `7zz x -mmt1`, peak memory at most the dictionary + 16 MiB. The same on
# every core of the machine is printed for information.
#
# Output goes to /dev/shm when it exists, so that the disk's noise stays out.
source "$(dirname "$0")/../bench-lib.sh"
bench_init sevenzip-extract
build_native zul7z_bench
payload=$(realpath -m "${ZUL_BENCH_DIR:-build/bench}/mixed-payload")
archive=$work/mixed.7z
mixed_payload "$payload"
if [[ ! -f $archive || $payload/.complete -nt $archive ]]; then
  rm -f "$archive"
  (cd "$payload" && 7zz a -mx5 -m0=LZMA2 -ms=on -bd -bso0 -bsp0 '-x!.complete' "$archive" .) || exit 1
fi
input=$(tree_bytes "$payload")
# The dictionary, from the coder's name in the listing ("LZMA2:25" is 2^25
# bytes, "LZMA2:24m" 24 MiB).
dictionary=$(7zz l -slt "$archive" | awk -F' = ' '$1 == "Method" { print $2; exit }' | tr ' ' '\n' |
             awk -F: '$1 == "LZMA2" { v = $2; if (v ~ /m$/) print int(v) * 1024; else if (v ~ /k$/) print int(v); else print 2 ^ v / 1024 }')
limit=$((dictionary + 16 * 1024))

peak=0
ref_prepare() { rm -rf "$scratch"; }
zul_prepare() { rm -rf "$scratch"; }
ref_run() { 7zz x -mmt$threads -bd -bso0 -bsp0 -y -o"$scratch" "$archive"; }
zul_run() {
  local report rss
  report=$("$native/src/sevenzip/zul7z_bench" "$archive" "$scratch" --threads $threads) || return 1
  rss=$(echo "$report" | awk '/^peak_rss_kib/ { print $2 }')
  (( rss > peak )) && peak=$rss
  return 0
}
same() { diff -r --exclude=.complete "$payload" "$scratch" >/dev/null; }

threads=1
race
same || goal 0 "extracted files differ from the payload"
speed=$(ratio "$best_ref" "$best_zul")
single_peak=$peak
printf '  %d bytes in a %d-byte archive, dictionary %d KiB\n' "$input" "$(stat -c %s "$archive")" "$dictionary"
printf '  one thread:   7zz x -mmt1 %.2f s, zul7z_bench %.2f s: speed x%s of 7-Zip (goal at least x1.1)\n' \
  "$best_ref" "$best_zul" "$speed"
printf '                peak memory %d KiB (goal at most the dictionary + 16 MiB = %d KiB)\n' "$single_peak" "$limit"
goal "$(holds "$speed >= 1.1")" "slower than 1.1x 7-Zip's single-thread extraction"
goal "$(holds "$single_peak <= $limit")" "peak memory above the dictionary + 16 MiB"

threads=$(nproc)
peak=0
race
same || goal 0 "extracted files differ from the payload (all threads)"
printf '  %d threads:    7zz x -mmt%d %.2f s, zul7z_bench %.2f s: speed x%s of 7-Zip; peak memory %d KiB\n' \
  "$threads" "$threads" "$best_ref" "$best_zul" "$(ratio "$best_ref" "$best_zul")" "$peak"
rm -rf "$scratch"
bench_end
