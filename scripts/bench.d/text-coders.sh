#!/bin/bash
# The built-in 7z reader's PPMd and BZip2 decoders against 7-Zip's, on one
# archive of text files (C headers, about 40 MB) per coder, made by `7zz a`
# with the coder's -mx5 settings (PPMd order 6 with 16 MiB; BZip2 900 KB
# blocks). Goal for each: extraction at least as fast as `7zz x -mmt1`.
# A missed goal prints FAIL for that coder; the other is still measured.
#
# Each side runs three times, alternating; the best wall time of each counts.
# Output goes to /dev/shm when it exists, so that the disk's noise stays out.
#
# Environment: ZUL_NATIVE_BUILD (native build folder, default build/native),
# ZUL_BENCH_DIR (work folder for the payload and archives, default /tmp/zul-bench).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${ZUL_NATIVE_BUILD:-build/native}
work=${ZUL_BENCH_DIR:-/tmp/zul-bench}
payload=$work/text-payload
out=/dev/shm/zul-text-bench
[ -d /dev/shm ] || out=$work/text-out

if [ ! -x "$build/src/sevenzip/zul7z_bench" ]; then
  cmake -S . -B "$build" >/dev/null
fi
cmake --build "$build" --target zul7z_bench -j2 >/dev/null || exit 1

if [ ! -f "$payload/.complete" ]; then
  rm -rf "$payload"
  mkdir -p "$payload"
  # Header files in name order up to 40 MB, leaving out names that differ
  # from an earlier one only in case.
  (cd /usr/include && find . -type f -name '*.h' -printf '%s %P\n' | LC_ALL=C sort -k2 |
    awk '{ size = $1; name = substr($0, length($1) + 2); key = tolower(name)
           if (key in seen) next; seen[key] = 1
           if (full || taken + size > 40 * 1048576) { full = 1; next }; taken += size; print name }' |
    tar -cf - --verbatim-files-from -T -) | tar -xf - -C "$payload"
  touch "$payload/.complete"
fi
input=$(du -sb --exclude=.complete "$payload" | cut -f1)

now() { date +%s.%N; }
status=0
for coder in PPMd BZip2; do
  archive=$work/text-$coder.7z
  if [ ! -f "$archive" ] || [ "$payload/.complete" -nt "$archive" ]; then
    rm -f "$archive"
    (cd "$payload" && 7zz a -mx5 -m0=$coder -ms=on -bd -bso0 -bsp0 -x!.complete "$archive" .)
  fi
  best_ref=999999
  best_zul=999999
  for round in 1 2 3; do
    rm -rf "$out"
    start=$(now)
    7zz x -mmt1 -bd -bso0 -bsp0 -y -o"$out" "$archive"
    t=$(echo "$(now) - $start" | bc)
    best_ref=$(echo "if ($t < $best_ref) $t else $best_ref" | bc)

    rm -rf "$out"
    start=$(now)
    "$build/src/sevenzip/zul7z_bench" "$archive" "$out" >/dev/null
    t=$(echo "$(now) - $start" | bc)
    best_zul=$(echo "if ($t < $best_zul) $t else $best_zul" | bc)
  done
  same=1
  diff -r --exclude=.complete "$payload" "$out" >/dev/null || same=0
  rm -rf "$out"
  speed=$(echo "scale=3; $best_ref / $best_zul" | bc)
  printf '%s: %d bytes of text in a %d-byte archive\n' "$coder" "$input" "$(stat -c %s "$archive")"
  printf '  7zz x -mmt1:  %.2f s\n' "$best_ref"
  printf '  zul7z_bench:  %.2f s (speed x%s of 7-Zip)\n' "$best_zul" "$speed"
  if [ $same = 0 ]; then
    echo "  FAIL: extracted files differ from the payload"
    status=1
  elif [ "$(echo "$speed < 1.0" | bc)" = 1 ]; then
    echo "  FAIL: slower than 7-Zip's single-thread extraction"
    status=1
  else
    echo "  ok"
  fi
done
exit $status
