#!/bin/bash
# The toolkit's composition on a wizard-sized host (528 x 382, 40 controls):
# full recompositions and progress-bar steps per second, and the pixels a
# step touches. Goal: a step recomposes only the bar and costs under 1 ms.
#
# Environment: ZUL_NATIVE_BUILD (native build folder, default build/native).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${ZUL_NATIVE_BUILD:-build/native}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target toolkit_composition_bench -j2 >/dev/null || exit 1
"$build/src/toolkit/toolkit_composition_bench"
