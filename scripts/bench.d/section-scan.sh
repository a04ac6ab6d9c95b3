#!/bin/bash
# Finding the sections of a generated 2 GiB setup file, as start-up does, and
# scanning its whole payload for the closing pattern, the worst case of a
# file whose configuration block does not follow the payload.
# Goals: the scan at least 2 GB/s, peak memory under 64 MiB.
source "$(dirname "$0")/../bench-lib.sh"
bench_init section-scan
build_native section_scan_bench
report=$("$native/tools/bench/section_scan_bench" "$work/sections.exe" 2048) || { echo "$report"; echo "  FAIL: the sections were not found"; exit 1; }
value() { echo "$report" | awk -v k="$1" '$1 == k { print $2 }'; }
speed=$(value scan_mb_per_second)
peak=$(value peak_rss_mib)
printf '  start-up finds the sections of a %s MB file in %s s (the payload is not scanned)\n' "$(value file_mb)" "$(value startup_seconds)"
printf '  whole-payload scan: %s s = %s MB/s (goal at least 2000), peak memory %s MiB (goal under 64)\n' \
  "$(value scan_seconds)" "$speed" "$peak"
goal "$(holds "$speed >= 2000")" "the scan is slower than 2 GB/s"
goal "$(holds "$peak < 64")" "peak memory is 64 MiB or more"
bench_end
