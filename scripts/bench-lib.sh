# Shared by the benchmarks of scripts/bench.d (sourced, not run).
#
#   bench_init NAME   work folder $ZUL_BENCH_DIR/NAME (default build/bench/NAME),
#                     created here; the native and Windows build folders
#   race              runs ref_run and zul_run alternately, three rounds each
#                     (ref_prepare / zul_prepare before every run when defined),
#                     and keeps the best wall time of each in best_ref / best_zul
#   goal OK TEXT      prints "FAIL: TEXT" and marks the benchmark failed unless
#                     OK is 1; the benchmark goes on
#   bench_end         prints "ok" when no goal failed; returns the status
#
# Every benchmark makes what it needs, so that any of them runs first on a
# fresh machine. The machine's load is printed with the figures: other work
# distorts wall times.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bench_status=0

bench_init() {
  native=$(realpath -m "${ZUL_NATIVE_BUILD:-build/native}")
  if [[ -n ${ZUL_WINDOWS_BUILD:-} ]]; then
    windows=$(realpath -m "$ZUL_WINDOWS_BUILD")
  elif [[ $(scripts/wine-loader) == wine ]]; then
    windows=$(realpath -m build/win32)
  else
    windows=$(realpath -m build/win64)
  fi
  work=$(realpath -m "${ZUL_BENCH_DIR:-build/bench}/$1")
  mkdir -p "$work"
  # Extracted output goes to memory when the machine has it, so that the
  # disk's noise stays out of the decoder benchmarks.
  scratch=/dev/shm/zul-bench-$1-$$
  [[ -d /dev/shm ]] || scratch=$work/scratch
  echo "  load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# Builds native targets; a failure ends the benchmark.
build_native() {
  [[ -f $native/CMakeCache.txt ]] || cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  cmake --build "$native" --target "$@" -j2 >/dev/null || { echo "  FAIL: cannot build $*"; exit 1; }
}

now() { date +%s.%N; }
elapsed() { echo "$(now) - $1" | bc; }
smaller() { echo "if ($1 < $2) $1 else $2" | bc; }
ratio() { echo "scale=3; $1 / $2" | bc; }
# 1 when the comparison (bc syntax) holds.
holds() { echo "$1" | bc; }

race() {
  best_ref=999999
  best_zul=999999
  local round start t
  for round in 1 2 3; do
    declare -F ref_prepare >/dev/null && ref_prepare
    start=$(now)
    ref_run || { echo "  FAIL: the reference run failed"; bench_status=1; }
    t=$(elapsed "$start")
    best_ref=$(smaller "$t" "$best_ref")

    declare -F zul_prepare >/dev/null && zul_prepare
    start=$(now)
    zul_run || { echo "  FAIL: our run failed"; bench_status=1; }
    t=$(elapsed "$start")
    best_zul=$(smaller "$t" "$best_zul")
  done
}

goal() {
  if [[ $1 != 1 ]]; then
    echo "  FAIL: $2"
    bench_status=1
  fi
}

bench_end() {
  echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  [[ $bench_status == 0 ]] && echo "  ok"
  return $bench_status
}

# Copies files of a source folder in name order until `budget` MB are taken,
# leaving out names that differ from an earlier one only in case (a Windows
# folder cannot hold both).
take() {
  local from=$1 to=$2 budget=$(($3 * 1048576))
  [[ -d $from ]] || return 0
  mkdir -p "$to"
  (cd "$from" && find . -type f -printf '%s %P\n' | LC_ALL=C sort -k2 |
    awk -v budget="$budget" '{ size = $1; name = substr($0, length($1) + 2); key = tolower(name)
                               if (key in seen) next; seen[key] = 1
                               if (full || taken + size > budget) { full = 1; next }; taken += size; print name }' |
    tar -cf - --verbatim-files-from -T -) | tar -xf - -C "$to"
}

# The mixed payload of the decoder and builder benchmarks, about 220 MB:
# Windows executables and DLLs, C headers, message catalogues, random data.
# Made once in $1.
mixed_payload() {
  local payload=$1
  [[ -f $payload/.complete ]] && return 0
  rm -rf "$payload"
  mkdir -p "$payload"
  take /usr/lib/i386-linux-gnu/wine/i386-windows "$payload/bin" 100
  take /usr/include "$payload/include" 60
  take /usr/share/locale "$payload/locale" 40
  head -c $((20 * 1048576)) /dev/urandom >"$payload/media.bin"
  touch "$payload/.complete"
}

# Bytes below a folder, leaving out the .complete mark.
tree_bytes() { du -sb --exclude=.complete "$1" | cut -f1; }

# The Windows tree's programs, built; $stub is the shipped setup stub.
build_windows() {
  if [[ ! -f $windows/CMakeCache.txt ]]; then
    local toolchain=cmake/mingw-i686.cmake
    [[ $windows == */win64 ]] && toolchain=cmake/mingw-x86_64.cmake
    cmake -S . -B "$windows" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$toolchain >/dev/null || exit 1
  fi
  cmake --build "$windows" --target zulsetup "$@" -j2 >/dev/null || { echo "  FAIL: cannot build the Windows programs"; exit 1; }
  stub=$windows/src/app/zulsetup.exe
}

# A Wine prefix of this benchmark's own (copied from a template shared by
# the benchmarks), with the server kept up between runs: Wine's own start-up
# is not the installer's work.
wine_init() {
  local root
  root=$(realpath -m "${ZUL_BENCH_DIR:-build/bench}/wine/$1")
  scripts/wine-prefix "$root" || exit 1
  export WINEPREFIX=$root/prefix HOME=$root/home WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wine=$(scripts/wine-loader)
  drive_c=$WINEPREFIX/drive_c
  wineserver -p 300
  "$wine" cmd /c exit >/dev/null 2>&1 || true
}
wine_end() { wineserver -k 2>/dev/null || true; }

# zulpack build of project $1 into setup file $2 with the shipped stub, then
# the payload section cut out to $3: the archive 7-Zip extracts.
build_setup() {
  local project=$1 setup=$2 archive=$3 offset size
  if [[ ! -f $setup || $project/payload/.complete -nt $setup || $stub -nt $setup ]]; then
    mv "$project/payload/.complete" "$project/.complete"
    "$native/tools/zulpack/zulpack" build "$project" --stub "$stub" -o "$setup" >/dev/null
    local built=$?
    mv "$project/.complete" "$project/payload/.complete"
    [[ $built == 0 ]] || { echo "  FAIL: zulpack build failed"; exit 1; }
  fi
  read -r offset size < <("$native/tools/zulpack/zulpack" inspect "$setup" |
                          awk '$1 == "payload" && $2 == "offset" { gsub(",", "", $3); print $3, $5 }')
  tail -c +$((offset + 1)) "$setup" | head -c "$size" >"$archive"
  7zz t -bd -bso0 -bsp0 "$archive" || { echo "  FAIL: 7zz cannot read the payload"; exit 1; }
  payload_bytes=$size
}

# The install benchmarks' common part. The caller sets $project (with
# payload/ and config/data.ini, the payload marked by payload/.complete) and
# $folder, the install folder under C:\ that data.ini names. Builds the setup
# file, then races `7zz x` of its payload against `setup.exe -hp` under Wine,
# compares what both wrote with the payload and prints the figures. The
# goal: the install takes at most the time of 7-Zip's extraction.
install_race() {
  local name=$1 payload=$project/payload
  setup=$work/setup.exe
  archive=$work/payload.7z
  build_setup "$project" "$setup" "$archive"
  wine_init "$name"
  target=$drive_c/$folder
  local reference_out=$work/7zz-out
  ref_prepare() { rm -rf "$reference_out"; sync; }
  ref_run() { 7zz x -bd -bso0 -bsp0 -y -o"$reference_out" "$archive"; }
  zul_prepare() { rm -rf "$target"; sync; }
  zul_run() { "$wine" "$setup" -hp >/dev/null 2>&1; }
  race
  diff -r --exclude=.complete "$payload" "$target" >/dev/null || goal 0 "installed files differ from the payload"
  diff -r --exclude=.complete "$payload" "$reference_out" >/dev/null || goal 0 "7zz's files differ from the payload"
  rm -rf "$reference_out"
  local r
  r=$(ratio "$best_zul" "$best_ref")
  printf '  %d bytes in a %d-byte payload archive, %s stub (%d bytes)\n' "$(tree_bytes "$payload")" \
    "$payload_bytes" "$(basename "$windows")" "$(stat -c %s "$stub")"
  printf '  7zz x:               %.2f s\n' "$best_ref"
  printf '  setup.exe -hp, Wine: %.2f s (x%s of 7-Zip; goal at most x1.0)\n' "$best_zul" "$r"
  goal "$(holds "$r <= 1.0")" "the silent install takes longer than 7-Zip's extraction"
}

# What Wine itself needs to create and write the payload's files: the best
# of three runs of a plain Windows program (tools/bench/write_probe.cpp).
print_write_limit() {
  local best=999999 round t
  for round in 1 2 3; do
    rm -rf "$drive_c/zul-write-probe"
    sync
    t=$("$wine" "$windows/tools/bench/write_probe.exe" "Z:${1//\//\\}" 'C:\zul-write-probe' 2>/dev/null |
        tr -d '\r' | awk '/^write_seconds/ { print $2 }')
    [[ -n $t ]] && best=$(smaller "$t" "$best")
  done
  rm -rf "$drive_c/zul-write-probe"
  printf '  a plain Windows program creating and writing the same files through Wine: %.2f s\n' "$best"
}

# Makes $project with an empty config/ and a payload/ filled by the Python
# program on standard input (given the payload folder as its argument), once:
# the payload is then marked complete.
make_project() {
  if [[ -f $project/payload/.complete ]]; then
    cat >/dev/null
    return 0
  fi
  rm -rf "$project"
  mkdir -p "$project/payload" "$project/config"
  python3 - "$project/payload" && touch "$project/payload/.complete"
}
