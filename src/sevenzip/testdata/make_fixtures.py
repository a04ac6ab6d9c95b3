#!/usr/bin/env python3
"""Builds the 7z test fixtures with Debian's 7zz into OUTDIR.

OUTDIR/tree holds the files every archive is made from; OUTDIR/manifest.txt
lists what a correct extraction must give, one entry a line:
  kind  mtime(FILETIME)  readonly  size  crc32  gbk-name-in-hex
and OUTDIR/archives.txt names each archive that holds the whole tree, with
its password (GBK in hex), tab-separated.
"""
import binascii
import os
import random
import shutil
import subprocess
import sys

out = os.path.abspath(sys.argv[1])
seven = sys.argv[2] if len(sys.argv) > 2 else "7zz"
tree = os.path.join(out, "tree")
shutil.rmtree(out, ignore_errors=True)
os.makedirs(tree)
rnd = random.Random(1234)


def write(rel, data, mtime_ns, readonly=False):
    path = os.path.join(tree, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, ns=(mtime_ns, mtime_ns))
    if readonly:
        os.chmod(path, 0o444)


text = b"".join(
    b"line %d: the quick brown fox jumps over the lazy dog %d\n" % (i, i * i % 977) for i in range(40000))
noise = bytes(rnd.getrandbits(8) for _ in range(200000))
# Code-like bytes: x86 calls and jumps, ARM and Thumb branches, ARM64 BL/ADRP
# words, among ordinary bytes, so every branch filter has work to do.
code = bytearray()
for i in range(60000):
    k = rnd.randrange(10)
    if k == 0:
        code += b"\xe8" + rnd.randrange(-50000, 50000).to_bytes(4, "little", signed=True)
    elif k == 1:
        code += b"\x0f\x84" + rnd.randrange(-5000, 5000).to_bytes(4, "little", signed=True)
    elif k == 2:
        code += rnd.randrange(1 << 24).to_bytes(3, "little") + b"\xeb"
    elif k == 3:
        code += bytes([rnd.getrandbits(8), 0xF0 | rnd.randrange(8), rnd.getrandbits(8), 0xF8 | rnd.randrange(8)])
    elif k == 4:
        code += (0x94000000 | rnd.randrange(1 << 26)).to_bytes(4, "little")
    elif k == 5:
        code += (0x90000000 | rnd.randrange(1 << 24)).to_bytes(4, "little")
    else:
        code += bytes([0x55, 0x89, 0xE5, 0x83, 0xEC, rnd.getrandbits(3)])
code = bytes(code)


def arch_code(kind):
    """Instructions each remaining branch filter converts, among plain words."""
    out = bytearray()
    for i in range(6000):
        k = rnd.randrange(3)
        if kind == "ppc":  # bl (opcode 18, AA=0, LK=1), big-endian
            word = 0x48000001 | (rnd.randrange(-(1 << 20), 1 << 20) << 2 & 0x03FFFFFC) if k == 0 else 0x7C0802A6
            out += word.to_bytes(4, "big")
        elif kind == "sparc":  # call with a small displacement, big-endian
            word = 0x40000000 | (rnd.randrange(-(1 << 18), 1 << 18) & 0x3FFFFFFF) if k == 0 else 0x9DE3BF98
            out += word.to_bytes(4, "big")
        elif kind == "ia64":  # MMB/MBB/BBB-style bundles with an IP-relative branch in a branch slot
            template = rnd.choice([0x10, 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x19, 0x1C, 0x1D])
            bundle = template | rnd.getrandbits(123) << 5
            if k != 2:
                slot = 2
                target = rnd.randrange(1 << 21)
                instr = 5 << 37 | (target >> 20) << 36 | (target & 0xFFFFF) << 13 | rnd.getrandbits(6) << 3
                bundle &= ~(((1 << 41) - 1) << (5 + 41 * slot))
                bundle |= instr << (5 + 41 * slot)
            out += bundle.to_bytes(16, "little")
        else:  # riscv: jal ra, auipc+addi / auipc+jalr pairs, compressed instructions
            if k == 0:
                imm = rnd.randrange(1 << 20) << 1
                word = (((imm >> 20) & 1) << 31 | ((imm >> 1) & 0x3FF) << 21 | ((imm >> 11) & 1) << 20 |
                        ((imm >> 12) & 0xFF) << 12 | 1 << 7 | 0x6F)
                out += word.to_bytes(4, "little")
            elif k == 1:
                rd = rnd.choice([1, 5, 6, 10, 11, 15])
                out += (0x17 | rd << 7 | rnd.randrange(1 << 20) << 12).to_bytes(4, "little")
                out += (0x13 | rd << 7 | rd << 15 | rnd.randrange(1 << 12) << 20).to_bytes(4, "little")
            else:
                out += rnd.choice([0x4501, 0x8082, 0x1141, 0xE406]).to_bytes(2, "little")
    return bytes(out)
try:
    with open("/usr/bin/7zz", "rb") as f:
        elf = f.read(700000)
except OSError:
    elf = code

base = 13_300_000_000_000_000_0  # 2022 in 100 ns units since 1601, as nanoseconds since 1970 below
t0 = 1_650_000_000_123_456_700  # ns since 1970, a multiple of 100 ns
write("readme.txt", b"zulsetup fixture\r\n", t0)
write("text/big.txt", text, t0 + 1_000_000_000)
write("bin/noise.bin", noise, t0 + 2_000_000_000)
write("bin/code.bin", code, t0 + 3_000_000_000)
write("bin/elf.bin", elf, t0 + 4_000_000_000)
for n, kind in enumerate(("ppc", "sparc", "ia64", "riscv")):
    write("bin/%s.bin" % kind, arch_code(kind), t0 + 4_100_000_000 + n * 100_000_000)
write("empty.txt", b"", t0 + 5_000_000_000)
write("readonly.txt", b"do not touch\n", t0 + 6_000_000_000, readonly=True)
write("中文目录/说明文件.txt", "中文内容\n".encode("gbk") * 100, t0 + 7_000_000_000)
deep = "/".join("level%02d" % i for i in range(12))
write(deep + "/deep.txt", b"deep\n" * 10, t0 + 8_000_000_000)
os.makedirs(os.path.join(tree, "empty_dir"))
os.makedirs(os.path.join(tree, "dir_with_empty/inner"))
for d in ("empty_dir", "dir_with_empty/inner", "dir_with_empty"):
    os.utime(os.path.join(tree, d), ns=(t0 + 9_000_000_000, t0 + 9_000_000_000))


def filetime(ns):
    return ns // 100 + 116444736000000000


manifest = []
for root, dirs, files in os.walk(tree):
    for name in dirs + files:
        path = os.path.join(root, name)
        rel = os.path.relpath(path, tree).replace("/", "\\")
        st = os.lstat(path)
        hexname = rel.encode("gbk").hex()
        if os.path.isdir(path):
            manifest.append("dir\t%d\t0\t0\t0\t%s" % (filetime(st.st_mtime_ns), hexname))
        else:
            with open(path, "rb") as f:
                data = f.read()
            ro = 0 if st.st_mode & 0o200 else 1
            manifest.append("file\t%d\t%d\t%d\t%d\t%s" % (filetime(st.st_mtime_ns), ro, len(data),
                                                           binascii.crc32(data), hexname))
with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("\n".join(sorted(manifest)) + "\n")

archives = []


def make(name, *switches, password="", files=None):
    target = os.path.join(out, name)
    args = [seven, "a", "-bd", "-bso0", "-bsp0", "-mtc=on", "-mtm=on"] + list(switches)
    if password:
        args.append("-p" + password)
    args += [target] + (files or ["."])
    subprocess.run(args, cwd=tree, check=True)
    archives.append("%s\t%s" % (name, password.encode("gbk").hex()))


make("copy.7z", "-m0=Copy")
make("lzma.7z", "-m0=LZMA", "-ms=off")
make("lzma_lc8.7z", "-m0=LZMA:lc=8:lp=0:pb=0:d=64k", "-ms=on")
make("lzma2_solid.7z", "-m0=LZMA2:d=1m", "-ms=on", "-mhc=on")
make("lzma2_nonsolid_plainheader.7z", "-m0=LZMA2", "-ms=off", "-mhc=off")
make("lzma2_small_blocks.7z", "-m0=LZMA2:d=64k:c=64k", "-ms=on", "-mmt=2")
make("bcj.7z", "-mf=BCJ", "-m0=LZMA2", "-ms=on")
make("bcj2.7z", "-mf=BCJ2", "-m0=LZMA", "-ms=on")
make("delta.7z", "-mf=Delta:4", "-m0=LZMA2", "-ms=on")
make("arm.7z", "-mf=ARM", "-m0=LZMA2", "-ms=on")
make("armt.7z", "-mf=ARMT", "-m0=LZMA2", "-ms=on")
make("arm64.7z", "-mf=ARM64", "-m0=LZMA2", "-ms=on")
make("deflate.7z", "-m0=Deflate", "-ms=off")
make("deflate64.7z", "-m0=Deflate64", "-ms=off")
make("deflate64_solid.7z", "-m0=Deflate64:x9", "-ms=on")
make("bzip2.7z", "-m0=BZip2", "-ms=off")
make("bzip2_solid.7z", "-m0=BZip2:d=100k", "-ms=on", "-mmt=2")
make("bzip2_bcj2.7z", "-mf=BCJ2", "-m0=BZip2", "-ms=on")
make("ppmd.7z", "-m0=PPMd", "-ms=off")
make("ppmd_o2_solid.7z", "-m0=PPMd:o=2:mem=1m", "-ms=on")
make("ppmd_o32_small_memory.7z", "-m0=PPMd:o=32:mem=64k", "-ms=on")
make("ppmd_o16.7z", "-m0=PPMd:o=16:mem=16m", "-ms=on")
make("ppmd_bcj2.7z", "-mf=BCJ2", "-m0=PPMd:o=8:mem=4m", "-ms=on")
make("ppc.7z", "-mf=PPC", "-m0=LZMA2", "-ms=on")
make("ia64.7z", "-mf=IA64", "-m0=LZMA2", "-ms=on")
make("sparc.7z", "-mf=SPARC", "-m0=LZMA2", "-ms=on")
make("riscv.7z", "-mf=RISCV", "-m0=LZMA2", "-ms=on")
make("riscv_nonsolid.7z", "-mf=RISCV", "-m0=LZMA", "-ms=off")
make("swap2.7z", "-m0=Swap2", "-m1=LZMA2", "-ms=on")
make("swap4.7z", "-m0=Swap4", "-m1=LZMA2", "-ms=on")
make("swap4_nonsolid.7z", "-m0=Swap4", "-m1=Deflate", "-ms=off")
make("aes_headers.7z", "-m0=LZMA2", "-mhe=on", password="密码 pw")
make("aes_data.7z", "-m0=LZMA2", "-mhe=off", "-ms=off", password="secret")
make("aes_copy.7z", "-m0=Copy", "-mhe=on", password="x")
make("volumes.7z", "-m0=LZMA2", "-v100k")
archives[-1] = archives[-1].replace("volumes.7z", "volumes.7z.001", 1)

# The archive after leading bytes: a payload copy's 19 marker bytes, and an
# image that holds the signature as a constant before the real archive.
with open(os.path.join(out, "lzma2_solid.7z"), "rb") as f:
    solid = f.read()
with open(os.path.join(out, "leading19.bin"), "wb") as f:
    f.write(b"ZUL-mark=7zipdataA\0" + solid)
archives.append("leading19.bin\t")
with open(os.path.join(out, "false_signature.exe"), "wb") as f:
    f.write(b"MZ" + bytes(5000) + b"7z\xbc\xaf\x27\x1c\x00\x04" + bytes(100) + b"7z\xbc\xaf" + noise[:70000] + solid)
archives.append("false_signature.exe\t")

with open(os.path.join(out, "archives.txt"), "w") as f:
    f.write("\n".join(archives) + "\n")

# A password that the command line's quoting cuts short ("ab" of 'ab"cd').
make("password_ab.7z", "-m0=LZMA2", "-mhe=on", password="ab", files=["readme.txt"])
archives.pop()


# A Unix symbolic link as 7-Zip stores it with -snl (the link text as data).
links = os.path.join(out, "links")
os.makedirs(links)
os.symlink("../../outside/target.txt", os.path.join(links, "link"))
subprocess.run([seven, "a", "-bd", "-bso0", "-bsp0", "-snl", os.path.join(out, "unix_link.7z"), "link"], cwd=links,
               check=True)

# Each filter fixture must have had something to convert: the filter alone
# (stored, so the packed bytes are the filter's output) changes many bytes of
# the input it is meant for.
def filtered_changes(method, rel):
    target = os.path.join(out, "check.7z")
    if os.path.exists(target):
        os.remove(target)
    subprocess.run([seven, "a", "-bd", "-bso0", "-bsp0", "-m0=" + method, "-m1=Copy", target, rel], cwd=tree,
                   check=True)
    with open(target, "rb") as f:
        packed = f.read()[32:]
    with open(os.path.join(tree, rel), "rb") as f:
        plain = f.read()
    os.remove(target)
    return sum(a != b for a, b in zip(packed, plain))


for method, rel in (("PPC", "bin/ppc.bin"), ("IA64", "bin/ia64.bin"), ("SPARC", "bin/sparc.bin"),
                    ("RISCV", "bin/riscv.bin"), ("ARMT", "bin/code.bin"), ("ARM64", "bin/code.bin"),
                    ("ARM", "bin/code.bin"), ("Swap2", "bin/code.bin"), ("Swap4", "bin/code.bin")):
    changed = filtered_changes(method, rel)
    if changed < 1000:
        sys.exit("the %s filter changes only %d bytes of %s" % (method, changed, rel))
