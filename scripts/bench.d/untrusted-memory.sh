#!/bin/bash
# Peak memory of zulpack on hostile and oversized input: the 7z corpus's
# header bombs (14 KiB archives whose headers decode into 100,000,000 files or
# packed streams) and a registry list with one 250 MiB value. Goals: a bomb
# is refused within 64 MiB; the registry list costs at most 2.5 times its size.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZUL_NATIVE_BUILD:-build/native}
work=${ZUL_BENCH_DIR:-/tmp/zul-bench}/untrusted
cmake --build "$build" --target zulpack -j2 >/dev/null
rm -rf "$work" && mkdir -p "$work"
python3 - "$build/tools/zulpack/zulpack" "$work" "$build/tools/zulpack/fixtures/pe_fixture32.exe" <<'PY'
import os, resource, subprocess, sys
zulpack, work, stub = sys.argv[1:4]
status = 0

def peak(*args):
    """Runs zulpack alone in a child and returns (exit code, peak RSS in MiB)."""
    code = subprocess.run([sys.executable, "-c",
        "import resource,subprocess,sys;"
        "r=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL).returncode;"
        "print(r, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)", zulpack, *args],
        capture_output=True, text=True).stdout.split()
    return int(code[0]), int(code[1]) / 1024

corpus = "src/sevenzip/testdata/corpus"
for name in ["bad-header-bomb-files.7z", "bad-header-bomb-pack-streams.7z"]:
    rc, mib = peak("inspect", os.path.join(corpus, name))
    ok = rc == 1 and mib <= 64
    status |= not ok
    print(f"inspect {name}: exit {rc}, peak {mib:.0f} MiB (goal: refused, <= 64 MiB) {'ok' if ok else 'MISSED'}")

project = os.path.join(work, "project")
subprocess.run([zulpack, "init", project], check=True, stdout=subprocess.DEVNULL)
size = 250 << 20
with open(os.path.join(project, "registry.txt"), "wb") as f:
    f.write(b"[HKEY_CURRENT_USER\\Software\\Big]\nv = sz:")
    f.write(b"x" * size + b"\n")
rc, mib = peak("build", project, "-o", os.path.join(work, "setup.exe"), "--stub", stub)
ok = rc == 0 and mib <= 2.5 * 250
status |= not ok
print(f"build with a 250 MiB registry value: exit {rc}, peak {mib:.0f} MiB (goal <= 625 MiB) {'ok' if ok else 'MISSED'}")
sys.exit(status)
PY
