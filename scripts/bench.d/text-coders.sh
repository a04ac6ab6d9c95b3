#!/bin/bash
# The built-in 7z reader's PPMd and BZip2 decoders against 7-Zip's, on one
# archive of text files (C headers, about 40 MB) per coder, made by `7zz a`
# with the coder's -mx5 settings (PPMd order 6 with 16 MiB; BZip2 900 KB
# blocks). Goal for each, on one thread: extraction at least as fast as
# `7zz x -mmt1` (x1.0).
#
# Output goes to /dev/shm when it exists, so that the disk's noise stays out.
source "$(dirname "$0")/../bench-lib.sh"
bench_init text-coders
build_native zul7z_bench
payload=$work/text-payload
if [[ ! -f $payload/.complete ]]; then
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
input=$(tree_bytes "$payload")

ref_prepare() { rm -rf "$scratch"; }
zul_prepare() { rm -rf "$scratch"; }
ref_run() { 7zz x -mmt1 -bd -bso0 -bsp0 -y -o"$scratch" "$archive"; }
zul_run() { "$native/src/sevenzip/zul7z_bench" "$archive" "$scratch" --threads 1 >/dev/null; }
for coder in PPMd BZip2; do
  archive=$work/text-$coder.7z
  if [[ ! -f $archive || $payload/.complete -nt $archive ]]; then
    rm -f "$archive"
    (cd "$payload" && 7zz a -mx5 -m0=$coder -ms=on -bd -bso0 -bsp0 '-x!.complete' "$archive" .) || exit 1
  fi
  race
  diff -r --exclude=.complete "$payload" "$scratch" >/dev/null || goal 0 "$coder: extracted files differ from the payload"
  speed=$(ratio "$best_ref" "$best_zul")
  printf '  %s: %d bytes of text in a %d-byte archive\n' "$coder" "$input" "$(stat -c %s "$archive")"
  printf '    7zz x -mmt1 %.2f s, zul7z_bench %.2f s: speed x%s of 7-Zip (goal at least x1.0)\n' \
    "$best_ref" "$best_zul" "$speed"
  goal "$(holds "$speed >= 1.0")" "$coder: slower than 7-Zip's single-thread extraction"
done
rm -rf "$scratch"
bench_end
