#!/bin/bash
# The size of the setup stub that ships (the Windows tree's zulsetup.exe, as
# the build leaves it: stripped). Every setup file and every uninstaller is
# a copy of it. Goal: under 800 KiB (819,200 bytes).
source "$(dirname "$0")/../bench-lib.sh"
bench_init stub-size
build_windows
size=$(stat -c %s "$stub")
printf '  %s: %d bytes (goal under 819,200)\n' "${stub#$PWD/}" "$size"
if "${CROSS_OBJDUMP:-i686-w64-mingw32-objdump}" -h "$stub" 2>/dev/null | grep -q '\.debug_\|\.stab'; then
  goal 0 "the stub carries debugging sections"
fi
goal "$(holds "$size < 819200")" "the stub is 800 KiB or larger"
bench_end
