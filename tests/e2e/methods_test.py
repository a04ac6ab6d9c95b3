"""Silent installs of payloads made with every coder and filter 7-Zip writes
into a .7z: each installed file must be byte for byte what `7zz x` extracts
from the same payload.
"""
import os
import random
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness
from harness import Wine, write_ini

ROOT = Path(os.environ["ZUL_WINE_ROOT"])
LINK_TEXT = "../../elsewhere/target.txt"

# Name, then 7zz switches.
METHODS = [
    ("ppmd", ["-m0=PPMd:o=6:mem=16m", "-ms=on", "-snl"]),
    ("ppmd_small_memory", ["-m0=PPMd:o=32:mem=64k", "-ms=off"]),
    ("ppmd_bcj2", ["-mf=BCJ2", "-m0=PPMd:o=4:mem=2m", "-ms=on"]),
    ("bzip2", ["-m0=BZip2:d=100k", "-ms=on"]),
    ("bzip2_nonsolid", ["-m0=BZip2", "-ms=off"]),
    ("bzip2_bcj2", ["-mf=BCJ2", "-m0=BZip2", "-ms=on"]),
    ("deflate", ["-m0=Deflate", "-ms=on"]),
    ("deflate64", ["-m0=Deflate64", "-ms=off"]),
    ("ppc", ["-mf=PPC", "-m0=LZMA2", "-ms=on"]),
    ("ia64", ["-mf=IA64", "-m0=LZMA2", "-ms=on"]),
    ("armt", ["-mf=ARMT", "-m0=LZMA2", "-ms=on"]),
    ("arm64", ["-mf=ARM64", "-m0=LZMA2", "-ms=on"]),
    ("sparc", ["-mf=SPARC", "-m0=LZMA2", "-ms=on"]),
    ("riscv", ["-mf=RISCV", "-m0=LZMA", "-ms=off"]),
    ("swap2", ["-m0=Swap2", "-m1=LZMA2", "-ms=on"]),
    ("swap4", ["-m0=Swap4", "-m1=LZMA2", "-ms=on"]),
]


def payload_tree(folder):
    """Text, real machine code, and words each branch filter converts."""
    rnd = random.Random(18)
    files = {
        "说明.txt": "".join("第%d行：安装程序的说明文字 %d\r\n" % (i, i * i % 101) for i in range(6000)).encode("gbk"),
        "bin/app.bin": Path("/usr/bin/7zz").read_bytes()[:150000],
        "bin/noise.bin": bytes(rnd.getrandbits(8) for _ in range(20000)),
        "empty.dat": b"",
    }
    ppc = b"".join((0x48000001 | (rnd.randrange(1 << 22) << 2)).to_bytes(4, "big") + b"\x7c\x08\x02\xa6"
                   for _ in range(3000))
    sparc = b"".join((0x40000000 | rnd.randrange(1 << 18)).to_bytes(4, "big") + b"\x9d\xe3\xbf\x98"
                     for _ in range(3000))
    ia64 = b"".join((0x10 | 5 << (37 + 5 + 82) | rnd.randrange(1 << 20) << (13 + 5 + 82) |
                     rnd.getrandbits(80) << 5).to_bytes(16, "little") for _ in range(2000))
    riscv = b"".join((0xEF | 1 << 7 | rnd.randrange(1 << 20) << 12).to_bytes(4, "little") +
                     (0x17 | 10 << 7 | rnd.randrange(1 << 20) << 12).to_bytes(4, "little") +
                     (0x13 | 10 << 7 | 10 << 15 | rnd.randrange(1 << 12) << 20).to_bytes(4, "little") + b"\x01\x45"
                     for _ in range(2000))
    thumb = b"".join(bytes([rnd.getrandbits(8), 0xF0 | rnd.randrange(8), rnd.getrandbits(8),
                            0xF8 | rnd.randrange(8)]) + (0x94000000 | rnd.randrange(1 << 26)).to_bytes(4, "little")
                     for _ in range(3000))
    files.update({"arch/ppc.bin": ppc, "arch/sparc.bin": sparc, "arch/ia64.bin": ia64, "arch/riscv.bin": riscv,
                  "arch/arm.bin": thumb})
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return files


class MethodsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = Wine(ROOT / "e2e-methods")
        cls.work = Path(tempfile.mkdtemp(prefix="zul_methods_"))
        cls.payload = cls.work / "payload"
        cls.files = payload_tree(cls.payload)
        # The same with a symbolic link, for 7zz -snl, which stores it as a link.
        cls.payload_link = cls.work / "payload_link"
        shutil.copytree(cls.payload, cls.payload_link)
        os.symlink(LINK_TEXT, cls.payload_link / "link")

    @classmethod
    def tearDownClass(cls):
        cls.wine.kill()
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_every_method_installs_what_7zz_extracts(self):
        for n, (name, switches) in enumerate(METHODS):
            with self.subTest(name):
                work = self.work / name
                archive = work / "payload.7z"
                work.mkdir()
                links = "-snl" in switches
                data = harness.make_7z(archive, self.payload_link if links else self.payload, extra=switches)
                reference = work / "reference"
                # -snld20: make the link even though it points outside.
                subprocess.run(["7zz", "x", "-bd", "-y", "-snld20", "-o" + str(reference), str(archive)], check=True,
                               stdout=subprocess.DEVNULL)
                self.assertEqual((reference / "link").is_symlink(), links)
                folder = "C:\\Program Files\\方法%d" % n
                write_ini(work / "config" / "data.ini",
                          {"禾弋软件安装配置": {"禾弋软件名称": "方法%d" % n, "软件版本": "1.0", "安装位置": folder}})
                setup = self.wine.host("C:\\packages\\%s.exe" % name)
                harness.write_setup(setup, b"zul-1", data,
                                    harness.make_7z(work / "config.7z", work / "config",
                                                    password=harness.config_password()))
                self.assertEqual(self.wine.run(setup, "-hp"), 0)
                target = self.wine.host(folder)
                compared = 0
                for path in reference.rglob("*"):
                    rel = path.relative_to(reference)
                    installed = target / rel
                    if path.is_symlink():
                        # A link entry is a plain file holding the link text.
                        self.assertFalse(installed.is_symlink(), rel)
                        self.assertEqual(installed.read_bytes(), os.readlink(path).encode(), rel)
                    elif path.is_file():
                        self.assertEqual(installed.read_bytes(), path.read_bytes(), rel)
                    compared += path.is_file() or path.is_symlink()
                self.assertEqual(compared, len(self.files) + links)
                self.assertEqual((target / "说明.txt").read_bytes(), self.files["说明.txt"])


if __name__ == "__main__":
    unittest.main()
