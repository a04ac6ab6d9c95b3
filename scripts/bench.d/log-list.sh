#!/bin/bash
# The install log filling up: 100,000 items appended, each selected and
# scrolled into view, natively on the memory surface and under Wine in a
# real window. Goals: the cost per append does not grow with the count and
# stays under 50 us natively; memory under 64 MiB beyond the items' texts.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZUL_NATIVE_BUILD:-build/native}
cmake --build "$build" --target log_list_bench -j2 >/dev/null
echo "-- native, memory surface"
"$build/src/toolkit/log_list_bench" 100000
echo "-- under Wine, a real window (the 32-bit tree where it runs)"
tree=build/win32
[[ $(scripts/wine-loader) == wine ]] || tree=build/win64
cmake --build "$tree" --target log_list_bench_win -j2 >/dev/null
scripts/with-xvfb scripts/wine-run --root "$tree/wine/bench-log-list" "$tree/tests/controls/log_list_bench_win.exe" 100000
