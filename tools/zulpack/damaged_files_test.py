#!/usr/bin/env python3
"""zulpack against damaged setup files: cut at many offsets, bytes flipped in
the markers, the package mode and the archives' headers and data. Each file
must give the exit code in the table (1 with a message that names the file,
for every damage the installer would trip over), and where the installer
still installs the file, `extract` must give back exactly the good payload.
Names are printed escaped.

usage: damaged_files_test.py ZULPACK STUB
STUB is a setup stub whose resource KEY 250 exists (the MinGW-built fixture).
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ZULPACK, STUB = sys.argv[1], sys.argv[2]
OK, BAD = 0, 1


def marker(name):
    return b"ZUL-mark=" + name.encode("gbk") + b"\x01"


MODE_OPEN, MODE_CLOSE = marker("配置包A"), marker("配置包B")
PAYLOAD_OPEN, PAYLOAD_CLOSE = marker("7zipdataA"), marker("7zipdataB")
CONFIG_OPEN, CONFIG_CLOSE = marker("配置包sA"), marker("配置包sB")


def run(*args):
    p = subprocess.run([ZULPACK, *args], capture_output=True)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def files_under(folder):
    out = {}
    for d, _, names in os.walk(folder):
        for n in names:
            with open(os.path.join(d, n), "rb") as f:
                out[os.path.relpath(os.path.join(d, n), folder)] = f.read()
    return out


def build(work, name, packing_mode=""):
    project = os.path.join(work, name)
    assert run("init", project)[0] == OK
    os.remove(os.path.join(project, "registry.txt"))
    ini = os.path.join(project, "config", "data.ini")
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    with open(ini, "w", encoding="utf-8") as f:
        f.write(text.replace("安装包封装模式=\n", f"安装包封装模式={packing_mode}\n"))
    setup = os.path.join(work, name + ".exe")
    rc, _, err = run("build", project, "-o", setup, "--stub", STUB)
    assert rc == OK, err
    with open(setup, "rb") as f:
        return f.read(), files_under(os.path.join(project, "payload"))


def main():
    work = tempfile.mkdtemp(prefix="zulpack_damaged_")
    try:
        return check(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check(work):
    plain, payload = build(work, "plain")
    copied, _ = build(work, "copied", packing_mode="7z-1")

    def at(data, pattern, delta=0, last=False):
        i = data.rfind(pattern) if last else data.find(pattern)
        assert i >= 0, pattern
        return i + delta

    def cut(data, offset):
        return data[:offset]

    def flip(data, offset, mask=0x20):
        return data[:offset] + bytes([data[offset] ^ mask]) + data[offset + 1:]

    p = plain
    mode = at(p, MODE_OPEN)
    pay = at(p, PAYLOAD_OPEN) + len(PAYLOAD_OPEN)   # the payload archive's first byte
    pay_end = at(p, PAYLOAD_CLOSE, last=True)
    conf = at(p, CONFIG_OPEN, last=True) + len(CONFIG_OPEN)
    conf_end = at(p, CONFIG_CLOSE, last=True)
    next_offset, next_size = struct.unpack("<QQ", p[pay + 12:pay + 28])
    pay_header = pay + 32 + next_offset            # the payload's (encoded) header
    c_next_offset, _ = struct.unpack("<QQ", p[conf + 12:conf + 28])
    conf_header = conf + 32 + c_next_offset

    # (what, bytes, exit code, the installer installs this payload)
    cases = [("good", p, OK, True), ("good, payload copied out", copied, OK, True)]
    # Cut anywhere: in the stub, in each block, in each marker, in each archive.
    offsets = sorted({1, mode // 2, mode, mode + 1, mode + 5, pay - 3, pay, pay + 6, pay + 20, pay + 40,
                      (pay + pay_end) // 2, pay_header, pay_end - 1, pay_end, pay_end + 8, conf - 9, conf + 1,
                      conf + 31, (conf + conf_end) // 2, conf_header + 2, conf_end - 1, conf_end, conf_end + 5,
                      len(p) - 1}
                     | set(range(mode, len(p), max(1, (len(p) - mode) // 23))))
    cases += [(f"cut at {o} of {len(p)}", cut(p, o), BAD, False) for o in offsets if o < len(p)]
    cases += [
        ("package-mode opening marker", flip(p, mode + 1), BAD, False),
        ("package-mode closing marker", flip(p, at(p, MODE_CLOSE) + 3), BAD, False),
        ("0x01 after the package-mode marker", flip(p, mode + len(MODE_OPEN) - 1, 0x03), BAD, False),
        ("package-mode text", flip(p, mode + len(MODE_OPEN) + 4, 0x10), BAD, False),
        ("configuration opening marker", flip(p, conf - 5), BAD, False),
        ("configuration closing marker", flip(p, conf_end + 2), BAD, False),
        ("configuration signature", flip(p, conf + 3), BAD, False),
        ("configuration start header", flip(p, conf + 14), BAD, False),
        ("configuration header", flip(p, conf_header + 1), BAD, False),
        ("configuration data", flip(p, conf + 40), BAD, False),
        ("payload signature", flip(p, pay + 2), BAD, False),
        ("payload start header CRC", flip(p, pay + 9), BAD, False),
        ("payload next-header size", flip(p, pay + 21, 0x01), BAD, False),
        ("payload header", flip(p, pay_header + 3), BAD, False),
        ("payload data", flip(p, pay + 32 + 10), BAD, False),
        # Markers the installer does not read when it reads the payload from
        # the setup file itself: it installs, so extract must give the same.
        ("payload opening marker", flip(p, pay - 6), BAD, True),
        ("payload closing marker", flip(p, pay_end + 4), BAD, True),
        # A packing mode changes nothing: the payload is read where it lies,
        # the signature's first two bytes put back, or found by its signature.
        ("copied: payload opening marker", flip(copied, at(copied, PAYLOAD_OPEN) + 4), BAD, True),
        ("copied: payload's first byte", flip(copied, at(copied, PAYLOAD_OPEN) + len(PAYLOAD_OPEN)), OK, True),
    ]

    failures = []
    for i, (what, data, code, installs) in enumerate(cases):
        path = os.path.join(work, f"case{i}.exe")
        with open(path, "wb") as f:
            f.write(data)
        rc, out, err = run("inspect", path)
        problems = []
        if rc != code:
            problems.append(f"inspect: exit code {rc}, expected {code}")
        if code != OK and (path not in err or len(err.split(path, 1)[1].strip(": \n")) < 10):
            problems.append("inspect: no message naming the file and the reason")
        dest = os.path.join(work, f"out{i}")
        rc, _, err2 = run("extract", path, dest)
        if installs and (rc != OK or files_under(os.path.join(dest, "payload")) != payload):
            problems.append(f"extract: exit code {rc}, or a payload other than the installer's: {err2.strip()}")
        if not installs and rc != BAD:
            problems.append(f"extract: exit code {rc} for a file the installer cannot install")
        if rc != OK and os.path.exists(dest) and os.listdir(dest):
            problems.append("extract: left files behind")
        shutil.rmtree(dest, ignore_errors=True)
        os.remove(path)
        if problems:
            failures.append(f"{what}: {'; '.join(problems)}\n  stderr: {err.strip()}")

    # Entry names reach the terminal escaped (7zz stores them as given); the
    # installer would refuse this name, so inspect fails on it.
    names = os.path.join(work, "names")
    os.makedirs(names)
    with open(os.path.join(names, "a\x1b]0;owned\x07\x1b[2J.txt"), "wb") as f:
        f.write(b"x")
    archive = os.path.join(work, "names.7z")
    subprocess.run(["7zz", "a", "-bd", archive, "."], cwd=names, check=True, stdout=subprocess.DEVNULL)
    rc, out, err = run("inspect", archive)
    shown = "a\\e]0;owned\\x07\\e[2J.txt"
    if rc != BAD or any(c in out + err for c in "\x1b\x07") or shown not in out or shown not in err:
        failures.append(f"escaped names: exit code {rc}, output {out!r} {err!r}")

    for f in failures:
        print("FAIL", f)
    print(f"{len(cases)} damaged and good setup files, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
