"""What a hostile or broken package, uninstall record or temporary folder can
make the stub and its uninstaller do, silently, under Wine.

Each case installs a package (or builds a cut setup file), changes
uninst.ini or the temporary folder as someone who can write there would,
runs the program with "-hp" and checks its exit code. Canary files in the
profile folder, next to the temporary folder and on drive C: must survive,
and the prefix (files and registry) is compared before and after: nothing
outside what the product put there may change.
"""
import os
import re
import shutil
import stat
import tempfile
import unittest
from pathlib import Path

import harness
from harness import Wine, file_tree, find_windows, registry_export, write_ini, write_setup

ROOT = Path(os.environ["ZUL_WINE_ROOT"])
BUILD_DIR = Path(os.environ["ZUL_BUILD_DIR"])
FAKE_PACKER = BUILD_DIR / "tests" / "win" / "fake_packer.exe"
UNSAFE_PAYLOAD = harness.SOURCE_DIR / "src" / "sevenzip" / "testdata" / "corpus" / "bad-unsafe-names.7z"
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
EXIT_OK, EXIT_INSTALL_FAILED, EXIT_DAMAGED_UNINSTALLER = 0, 3, 6
EXIT_INTERNAL_ERROR, EXIT_DAMAGED_PACKAGE, EXIT_RECORD_MISMATCH = 7, 8, 9
MARKER = "C:\\command-ran.txt"


def gbk(text):
    return text.encode("gbk")


def block(name, content):
    return gbk(name) + b"\x01" + content + gbk(name) + b"end"


class HostileInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = Wine(ROOT / "e2e-hostile-input")
        cls.wine.env["ZUL_PACKER_LOG"] = "C:\\packer.log"
        cls.work = Path(tempfile.mkdtemp(prefix="zul_hostile_"))
        cls.temp = cls.wine.temp_folder()
        cls.temp.mkdir(parents=True, exist_ok=True)
        cls.temp_windows = "C:\\" + str(cls.temp.relative_to(cls.wine.drive_c)).replace("/", "\\")
        # What a removal reaching above its folder would take first: the
        # temporary folder's own files, its parent's, the profile's, drive C:'s.
        users = cls.wine.drive_c / "users"
        profile = users / cls.temp.relative_to(users).parts[0]
        cls.canaries = sorted({cls.temp / "canary.txt", cls.temp.parent / "canary.txt", profile / "canary.txt",
                               cls.wine.host("C:\\canary.txt")})
        for canary in cls.canaries:
            canary.write_text("keep")
        cls.wine.run("reg", "add", "HKLM\\Software\\Canary", "/v", "Value", "/d", "keep", "/f")

    @classmethod
    def tearDownClass(cls):
        cls.wine.kill()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.wine.host(MARKER).unlink(missing_ok=True)
        self.wine.keep_server()

    def tearDown(self):
        self.wine.kill()
        for canary in self.canaries:
            self.assertEqual(canary.read_text(), "keep", canary)
        self.assertEqual(self.wine.reg_query("HKLM\\Software\\Canary", "Value"), "keep")
        self.assertFalse(self.wine.host(MARKER).exists(), "a command ran")

    def package(self, name, keys, payload=None, config_files=None, stub=None):
        """C:\\packages\\NAME.exe with `keys` in [禾弋软件安装配置] of data.ini;
        `payload` is a 7z archive's bytes (default: two files)."""
        work = self.work / name
        shutil.rmtree(work, ignore_errors=True)
        config = work / "config"
        write_ini(config / "data.ini", {"禾弋软件安装配置": keys})
        for file_name, data in (config_files or {}).items():
            (config / file_name).write_bytes(data)
        if payload is None:
            files = work / "payload"
            (files / "bin").mkdir(parents=True)
            (files / "bin" / "app.exe").write_bytes(os.urandom(5000))
            (files / "说明.txt").write_bytes(gbk("说明"))
            payload = harness.make_7z(work / "payload.7z", files)
        setup = self.wine.host("C:\\packages\\" + name + ".exe")
        write_setup(setup, b"zul-1", payload,
                    harness.make_7z(work / "config.7z", config, password=harness.config_password()), stub=stub)
        return setup

    def installed(self, name, folder, **keys):
        """A product installed silently with an uninstaller."""
        setup = self.package(name, {"禾弋软件名称": name, "软件版本": "1.0", "安装位置": folder,
                                    "是否生成卸载程序": "1", **keys})
        self.assertEqual(self.wine.run(setup, "-hp"), EXIT_OK)
        self.assertTrue(self.wine.host(folder + "\\uninst.exe").exists())
        return self.wine.host(folder + "\\uninst.ini")

    def state(self):
        return file_tree(self.wine), registry_export(self.wine)

    def assert_state(self, before, removed=(), added=()):
        """The prefix is as `before`, but for files that match the regular
        expressions `removed` (gone now) and `added` (new now)."""
        files, registry = self.state()

        def unexpected(paths, allowed):
            return sorted(p for p in paths if not any(re.fullmatch(a, p) for a in allowed))

        self.assertEqual(unexpected(before[0] - files, removed), [], "files removed")
        self.assertEqual(unexpected(files - before[0], added), [], "files added")
        self.assertEqual(sorted(before[1] ^ registry), [], "registry changed")

    # The uninstaller's own folder in the temporary folder, left because its
    # files run while it ends.
    def uninstaller_leftovers(self, product):
        temp = re.escape(str(self.temp.relative_to(self.wine.drive_c)))
        return (temp + r"/[0-9a-f]+\.tmp", temp + rf"/[0-9a-f]+\.tmp/({re.escape(product)}\.exe|uninst\.exe)")

    def test_product_name_that_leaves_its_folder(self):
        # The package: refused before anything is installed.
        setups = [self.package(f"bad-name-{i}", {"禾弋软件名称": name, "安装位置": "C:\\BadName",
                                                  "是否生成卸载程序": "1"})
                  for i, name in enumerate(("..", "..\\..\\.."))]
        before = self.state()
        for setup in setups:
            self.assertEqual(self.wine.run(setup, "-hp"), EXIT_DAMAGED_PACKAGE, setup.name)
        self.assert_state(before)
        # An installed product whose record was given such a name.
        record = self.installed("名称", "C:\\Named")
        original = record.read_bytes()
        before = self.state()
        for name in ("..", "..\\..\\..", "a\\..\\..", "CON"):
            record.write_bytes(original.replace(gbk("软件名称=名称"), gbk("软件名称=" + name)))
            self.assertEqual(self.wine.run(self.wine.host("C:\\Named\\uninst.exe"), "-hp"),
                             EXIT_DAMAGED_UNINSTALLER, name)
        record.write_bytes(original)
        self.assert_state(before)

    def test_planted_programs_are_never_started(self):
        product = "种植"
        log = self.wine.host("C:\\packer.log")
        log.unlink(missing_ok=True)
        planted = [self.temp / "upx1.exe", self.temp / product / (product + ".exe")]
        for path in planted:
            path.parent.mkdir(exist_ok=True)
            shutil.copyfile(FAKE_PACKER, path)
            path.chmod(stat.S_IREAD)  # cannot be overwritten
        setup = self.package(product, {"禾弋软件名称": product, "软件版本": "1.0", "安装位置": "C:\\Planted",
                                       "是否生成卸载程序": "1"},
                             config_files={"upx1.exe": FAKE_PACKER.read_bytes()})
        self.assertEqual(self.wine.run(setup, "-hp"), EXIT_OK)
        self.assertEqual(self.wine.run(self.wine.host("C:\\Planted\\uninst.exe"), "-hp"), EXIT_OK)
        self.assertFalse(self.wine.host("C:\\Planted").exists(), "the uninstall ran")
        runs = log.read_bytes().decode("gbk").splitlines()
        self.assertEqual(len(runs), 2, runs)  # the package's own packer, unpacking and packing
        for run in runs:
            for path in planted:
                windows = self.temp_windows + "\\" + str(path.relative_to(self.temp)).replace("/", "\\")
                self.assertNotIn(windows.lower(), run.replace("\\\\", "\\").lower())
        for path in planted:
            path.chmod(stat.S_IREAD | stat.S_IWRITE)
            path.unlink()
        (self.temp / product).rmdir()

    def test_cut_setup_file_reads_nothing_from_the_current_folder(self):
        current = self.wine.host("C:\\current")
        current.mkdir(exist_ok=True)
        write_ini(current / "data.ini", {
            "禾弋软件安装配置": {"禾弋软件名称": "当前", "安装位置": "C:\\FromCurrent", "是否生成卸载程序": "1"},
            "解压后运行的参数": {"欲运行的次数": "1", "是否外部运行1": "真", "是否隐藏窗口1": "真",
                          "是否等待返回1": "真", "参数运行文件名1": f"cmd.exe /c echo x> {MARKER}"}})
        good = self.package("cut", {"禾弋软件名称": "剪切", "安装位置": "C:\\Cut"})
        data = good.read_bytes()
        cut = self.wine.host("C:\\packages\\cut-short.exe")
        cut.write_bytes(data[:data.rfind(harness.CONFIG_OPEN) - 1])  # a download cut before the configuration
        before = self.state()
        self.assertEqual(self.wine.run(cut, "-hp", cwd=current), EXIT_DAMAGED_PACKAGE)
        self.assert_state(before)
        shutil.rmtree(current)

    def test_empty_install_folder_in_the_record(self):
        record = self.installed("空路径", "C:\\EmptyPath")
        record.write_bytes(record.read_bytes().replace(gbk("卸载路径=C:\\EmptyPath"), gbk("卸载路径=")))
        # What "\uninst.ini" of the current drive would make an uninstaller do.
        write_ini(self.wine.host("C:\\uninst.ini"), {
            "软件卸载配置": {"软件名称": "空路径"},
            "卸载时运行命令": {"欲运行的次数": "1", "是否外部运行1": "真", "是否等待返回1": "真",
                        "参数运行文件名1": f"cmd.exe /c echo x> {MARKER}"}})
        with open(self.wine.host("C:\\uninst.ini"), "ab") as f:
            f.write(block("卸载路径", b"C:\\canary.txt"))
        before = self.state()
        self.assertEqual(self.wine.run(self.wine.host("C:\\EmptyPath\\uninst.exe"), "-hp", cwd=self.wine.drive_c),
                         EXIT_RECORD_MISMATCH)
        # Its own folder goes; the registration stays, as does everything else.
        self.assert_state(before, removed=[r"EmptyPath(/.*)?"], added=self.uninstaller_leftovers("空路径"))
        self.wine.host("C:\\uninst.ini").unlink()

    def test_empty_product_name(self):
        self.wine.run("reg", "add", UNINSTALL_KEY, "/v", "UninstallString", "/d", "C:\\Elsewhere\\uninst.exe", "/f")
        setup = self.package("noname", {"禾弋软件名称": "", "安装位置": "C:\\NoName", "是否生成卸载程序": "1"})
        self.assertEqual(self.wine.run(setup, "-hp"), EXIT_OK)
        # Installed where the package says, not where the list key points.
        self.assertTrue(self.wine.host("C:\\NoName\\bin\\app.exe").exists())
        self.assertFalse(self.wine.host("C:\\Elsewhere").exists())
        # Nothing written into the list of every product.
        self.assertEqual(harness.reg_values(self.wine, UNINSTALL_KEY),
                         {"UninstallString": ("REG_SZ", "C:\\Elsewhere\\uninst.exe")})
        self.wine.run("reg", "delete", UNINSTALL_KEY, "/v", "UninstallString", "/f")

    def test_silent_run_without_package_data_ends_at_once(self):
        folder = self.wine.host("C:\\nopackage")
        folder.mkdir(exist_ok=True)
        shutil.copyfile(harness.STUB, folder / "bare.exe")
        write_setup(folder / "damaged-mode.exe", b"zul-9")
        good = self.package("modecut", {"禾弋软件名称": "模式"})
        data = good.read_bytes()
        (folder / "cut-mode.exe").write_bytes(data[:data.rfind(harness.MODE_CLOSE + b"\x01")])
        before = self.state()
        for exe in ("bare.exe", "damaged-mode.exe", "cut-mode.exe"):
            with self.subTest(exe=exe):
                # A window waiting for a click would run into the timeout.
                self.assertEqual(self.wine.run(folder / exe, "-hp", timeout=60), EXIT_DAMAGED_PACKAGE)
                self.assertFalse(find_windows(".", 2), "no window may come up")
        self.assert_state(before)

    def test_internal_error_ends_with_its_code_and_removes_the_data_folder(self):
        # A data.ini of 1.1 GB: more than a 32-bit process can hold twice.
        config = self.work / "huge" / "config"
        config.mkdir(parents=True, exist_ok=True)
        with open(config / "data.ini", "wb") as f:
            f.write(gbk("[禾弋软件安装配置]\r\n禾弋软件名称=巨大\r\n安装位置=C:\\Huge\r\n"))
            spaces = b" " * (1 << 24)
            for _ in range(70):
                f.write(spaces)
        archive = harness.make_7z(self.work / "huge" / "config.7z", config, password=harness.config_password(),
                                  extra=("-mx1",))
        (config / "data.ini").unlink()
        (config / "app.txt").write_text("app")
        setup = self.wine.host("C:\\packages\\huge.exe")
        write_setup(setup, b"zul-1", harness.make_7z(self.work / "huge" / "payload.7z", config), archive)
        before = self.state()
        self.assertEqual(self.wine.run(setup, "-hp", timeout=600), EXIT_INTERNAL_ERROR)
        self.assert_state(before)

    def test_record_that_names_what_is_not_the_products(self):
        record = self.installed("改写", "C:\\Rewritten")
        # Files, registry values and a command anywhere: what an ordinary
        # user could make an administrator's uninstall do through a record
        # in a folder open to everyone.
        win_ini = self.wine.host("C:\\windows\\win.ini")
        win_ini_before = win_ini.read_bytes()
        files = b"C:\\windows\\win.ini\r\nC:\\canary.txt\r\nC:\\Rewritten\\bin\\app.exe\r\n"
        registry = b"HKEY_LOCAL_MACHINE\\Software\\Canary\\Value\r\n"
        command = gbk("\r\n[卸载时运行命令]\r\n欲运行的次数=1\r\n是否外部运行1=真\r\n是否等待返回1=真\r\n"
                      f"参数运行文件名1=cmd.exe /c echo x> {MARKER}\r\n")
        record.write_bytes(block("卸载路径", files) + block("卸载注册表", registry) + b"\r\n" + record.read_bytes() +
                           command)
        before = self.state()
        self.assertEqual(self.wine.run(self.wine.host("C:\\Rewritten\\uninst.exe"), "-hp"), EXIT_RECORD_MISMATCH)
        self.assertEqual(win_ini.read_bytes(), win_ini_before)
        # Only what lies in the install folder went; the registration stays.
        self.assert_state(before, removed=[r"Rewritten(/.*)?"], added=self.uninstaller_leftovers("改写"))

    def test_failed_install_leaves_nothing(self):
        existing = self.wine.host("C:\\Existing")
        existing.mkdir(exist_ok=True)
        (existing / "mine.txt").write_text("mine")
        # Entries with unsafe names after a good one: refused halfway.
        setups = [self.package(f"unsafe-{i}", {"禾弋软件名称": "半途", "安装位置": folder, "是否生成卸载程序": "1"},
                               payload=UNSAFE_PAYLOAD.read_bytes())
                  for i, folder in enumerate(("C:\\Fresh\\Product", "C:\\Existing"))]
        before = self.state()
        for setup in setups:
            self.assertEqual(self.wine.run(setup, "-hp"), EXIT_INSTALL_FAILED, setup.name)
        self.assert_state(before)
        self.assertEqual((existing / "mine.txt").read_text(), "mine")
        shutil.rmtree(existing)


if __name__ == "__main__":
    unittest.main(verbosity=2)
