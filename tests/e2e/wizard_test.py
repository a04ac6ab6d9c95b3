"""The setup wizard under Wine as a person meets it: a setup file built by
zulpack from its example project, double-clicked (started without a
switch), driven with the mouse and the keyboard through xdotool, read back
through accessibility, and judged by what it leaves: files, shortcuts,
registration, exit codes, windows coming and going.

Every page is kept as a screenshot in ZUL_BUILD_DIR/tests/e2e/artefacts.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import harness
import wizard_driver as wd
from harness import Wine

ROOT = Path(os.environ["ZUL_WINE_ROOT"])
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
# The example's main program, rewritten so that each run leaves a trace.
PROGRAM = ("@echo off\r\n"
           "if /i \"%~1\"==\"/install\" (echo installed> \"%~dp0install.log\" & exit /b 0)\r\n"
           "if /i \"%~1\"==\"/uninstall\" (del /q \"%~dp0install.log\" 2>nul & exit /b 0)\r\n"
           "echo ran> \"%~dp0ran.log\"\r\n")


class WizardTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = Wine(ROOT / "e2e-wizard")
        cls.work = Path(tempfile.mkdtemp(prefix="zul_wizard_"))

    @classmethod
    def tearDownClass(cls):
        cls.wine.kill()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        # The desktop is the prefix's home folder: each test starts without links.
        for link in (self.wine.root / "home").glob("*.lnk"):
            link.unlink()

    def tearDown(self):
        # The screen as the test left it, for a person to look at.
        wd.ARTEFACTS.mkdir(parents=True, exist_ok=True)
        harness.screenshot(wd.ARTEFACTS / f"end-{self._testMethodName}.png")
        self.wine.kill()

    # ----- packages

    def package(self, product, keys=None, files=(), keep_installing_image=True, options=()):
        """zulpack's example project as product `product` with `keys` of
        data.ini replaced; the setup file in C:\\packages."""
        project = self.work / product
        shutil.rmtree(project, ignore_errors=True)
        subprocess.run([str(harness.ZULPACK), "init", str(project)], check=True, capture_output=True)
        data = project / "config" / "data.ini"
        text = data.read_text(encoding="utf-8")
        for key, value in dict({"禾弋软件名称": product}, **(keys or {})).items():
            text, n = re.subn(rf"^{key}=.*$", lambda _: f"{key}={value}", text, count=1, flags=re.M)
            self.assertEqual(n, 1, key)
        data.write_text(text, encoding="utf-8")
        (project / "payload" / "演示程序.cmd").write_bytes(PROGRAM.encode("ascii"))
        for name, content in dict(files).items():
            (project / "payload" / name).parent.mkdir(parents=True, exist_ok=True)
            (project / "payload" / name).write_bytes(content)
        if not keep_installing_image:
            (project / "config" / "界面安装时图像.jpg").unlink()
        setup = self.wine.host(f"C:\\packages\\{product}.exe")
        setup.parent.mkdir(parents=True, exist_ok=True)
        harness.zulpack_build(project, setup, *options)
        return setup

    def start(self, setup, product, *args):
        self.process = self.wine.start(setup, *args)
        return wd.Window(self.wine, f"{product}1.0.0 - 安装向导")

    def installed(self, folder):
        return self.wine.host(folder)

    def start_menu(self, product):
        return list(self.wine.drive_c.glob(
            f"users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/{product}/*.lnk"))

    def desktop_link(self, name):
        return self.wine.root / "home" / f"{name}.lnk"

    def wait_exit(self, timeout=120):
        return self.process.wait(timeout=timeout)

    def shoot_installing(self, w, name):
        """A screenshot of the installing page, taken while the page is still
        there after it; False when the install was over first."""
        for _ in range(20):
            w.shot(name)
            names = {c["name"] for c in w.controls()}
            if "正在安装" in names:
                return True
            if "完成(F)" in names:
                return False
        return False

    # ----- tests

    def test_click_through_every_page_and_install(self):
        product = "向导点击"
        many = {f"data/file{i:04}.txt": f"{i}\r\n".encode() for i in range(1500)}
        setup = self.package(product, files=many, keep_installing_image=False)
        w = self.start(setup, product)
        w.control("欢迎使用 向导点击 1.0.0-安装向导")
        w.shot("page-0-welcome")

        w.click(wd.NEXT)
        w.control("许可证协议")
        self.assertEqual(w.control("我接受(I)")["role"], "2b")
        w.shot("page-1-licence")

        w.click(wd.NEXT)
        w.control("选择组件")
        items = {c["name"]: c for c in w.controls() if c["role"] == "22"}
        self.assertTrue(all(wd.checked(items[n]) for n in ("基本组件", "桌面快捷方式", "开始菜单组件", "快速启动栏")))
        w.act("桌面快捷方式")
        self.assertFalse(wd.checked(w.control("桌面快捷方式")))
        self.assertTrue(wd.checked(w.control("基本组件")), "item 1 keeps its tick")
        w.shot("page-2-components")

        w.click(wd.NEXT)
        w.control("选择安装位置")
        boxes = [c for c in w.controls() if c["role"] == "2a"]
        self.assertEqual([b["value"] for b in boxes], [f"C:\\Program Files\\{product}"])
        w.shot("page-3-location")
        w.click(wd.PATH_BOX)
        w.key("ctrl+a")
        w.type("C:\\WizardClick")
        self.assertEqual([c["value"] for c in w.controls() if c["role"] == "2a"], ["C:\\WizardClick"])

        w.click(wd.NEXT, settle=0.5)
        # The installing page while 1,500 files are reported on its list.
        self.assertTrue(self.shoot_installing(w, "page-4-installing"), "the installing page never showed")
        w.control("完成(F)", timeout=180)
        w.shot("page-5-finish")

        target = self.installed("C:\\WizardClick")
        self.assertTrue((target / "data" / "file1499.txt").exists())
        self.assertTrue((target / "install.log").exists(), "the post-install run ran")
        self.assertEqual(self.wine.reg_query(UNINSTALL_KEY + product, "UninstallString"),
                         "C:\\WizardClick\\uninst.exe")
        # The example's shortcuts: 演示软件 on the desktop and in the program
        # group, 卸载演示软件 in the program group.
        self.assertFalse(self.desktop_link("演示软件").exists(), "the desktop component was unticked")
        self.assertEqual(sorted(p.name for p in self.start_menu(product)), ["卸载演示软件.lnk", "演示软件.lnk"])

        # Finish options: run the program (ticked), the readme (unticked),
        # the web page (not to be shown: unticked).
        boxes = [c for c in w.controls() if c["role"] == "2c"]
        self.assertEqual([(b["name"], wd.checked(b)) for b in boxes],
                         [(f"运行 {product} 1.0.0", True), ("查看说明", True), ("访问演示软件主页", False)])
        w.click(wd.finish_box(2))
        self.assertFalse(wd.checked(w.control("查看说明")))
        w.click(wd.NEXT, settle=0)
        self.assertEqual(self.wait_exit(), 0)
        deadline = time.time() + 30
        while not (target / "ran.log").exists() and time.time() < deadline:
            time.sleep(0.5)
        self.assertTrue((target / "ran.log").exists(), "the ticked option ran the program")
        self.assertFalse(harness.find_windows("说明", 3), "the unticked option opened nothing")

    def test_keyboard_only_install(self):
        product = "键盘安装"
        many = {f"data/file{i:04}.txt": f"{i}\r\n".encode() for i in range(1500)}
        setup = self.package(product, files=many)
        w = self.start(setup, product)
        w.control("欢迎使用 键盘安装 1.0.0-安装向导")
        for keys, page in (("alt+n", "许可证协议"), ("alt+i", "选择组件"), ("alt+n", "选择安装位置")):
            w.key(keys)
            w.control(page)
        w.key("alt+i", settle=0.5)
        # The example's installing picture stands where the log list was.
        self.assertTrue(self.shoot_installing(w, "page-4-installing-picture"), "the installing page never showed")
        w.control("完成(F)", timeout=180)
        w.shot("keyboard-finish")
        # The finish page gives 完成 the focus: Enter presses it.
        w.key("Return")
        self.assertEqual(self.wait_exit(), 0)
        target = self.installed(f"C:\\Program Files\\{product}")
        self.assertTrue((target / "说明.txt").exists())
        self.assertTrue(self.desktop_link("演示软件").exists(), "every component was ticked")

    def test_cancel_and_close_ask_first(self):
        product = "取消测试"
        setup = self.package(product)
        w = self.start(setup, product)
        w.control("欢迎使用 取消测试 1.0.0-安装向导")
        w.click(wd.CANCEL, settle=0)
        box = wd.Window(self.wine, w.title, exclude={w.id})
        box.shot("exit-question")
        box.key("alt+n")
        self.assertTrue(box.wait_gone(), "否 closes the question")
        self.assertTrue(w.exists() and self.process.poll() is None, "the wizard stays")

        w.click(wd.CLOSE_BOX, settle=0)
        box = wd.Window(self.wine, w.title, exclude={w.id})
        box.key("alt+y")
        self.assertEqual(self.wait_exit(), 0)
        self.assertFalse(self.installed(f"C:\\Program Files\\{product}").exists())
        self.assertIsNone(self.wine.reg_query(UNINSTALL_KEY + product, "DisplayName"))

    def test_empty_path_warning_then_password(self):
        product = "密码测试"
        setup = self.package(product, options=("--install-password", "secret"))
        w = self.start(setup, product)
        w.control("欢迎使用 密码测试 1.0.0-安装向导")
        for page in ("许可证协议", "选择组件", "选择安装位置"):
            w.click(wd.NEXT)
            w.control(page)
        w.click(wd.PATH_BOX)
        w.key("ctrl+a", "BackSpace")
        w.click(wd.NEXT, settle=0)
        warning = wd.Window(self.wine, "告警 :")
        warning.shot("empty-path-warning")
        warning.key("Return")
        self.assertTrue(warning.wait_gone())
        w.control("选择安装位置")

        w.click(wd.PATH_BOX)
        w.type("C:\\PasswordApp")
        for typed in ("wrong", "secret"):
            w.click(wd.NEXT, settle=0)
            dialog = wd.Window(self.wine, "请输入安装程序的密码才可继续安装")
            dialog.type(typed)
            if typed == "wrong":
                dialog.shot("password-dialog")
            dialog.key("Return")
            self.assertTrue(dialog.wait_gone())
            if typed == "wrong":
                time.sleep(2)
                self.assertFalse(self.installed("C:\\PasswordApp").exists(), "a wrong password installs nothing")
                w.control("选择安装位置")
        w.control("完成(F)", timeout=180)
        # The payload is encrypted with the password: the files prove it.
        self.assertEqual((self.installed("C:\\PasswordApp") / "演示程序.cmd").read_bytes(), PROGRAM.encode())

    def test_direct_mode_with_and_without_finish_page(self):
        product = "直接模式"
        setup = self.package(product)
        w = self.start(setup, product, "-jp")
        w.control("完成(F)", timeout=180)
        w.shot("direct-finish")
        self.assertIsNone(self.process.poll(), "the finish page stays")
        self.assertTrue((self.installed(f"C:\\Program Files\\{product}") / "说明.txt").exists())
        self.wine.kill()
        shutil.rmtree(self.installed(f"C:\\Program Files\\{product}"))

        self.assertEqual(self.wine.run(setup, "-jp", "-hideend", timeout=180), 0)
        self.assertTrue((self.installed(f"C:\\Program Files\\{product}") / "说明.txt").exists())

    def test_background_mode_from_the_package(self):
        product = "后台模式"
        setup = self.package(product, {"安装模式": "后台安装"})
        self.process = self.wine.start(setup)
        shown = False
        deadline = time.time() + 180
        while self.process.poll() is None and time.time() < deadline:
            shown = shown or bool(harness.xdotool("search", "--onlyvisible", "--name", " - 安装向导$"))
            time.sleep(0.2)
        self.assertEqual(self.wait_exit(), 0)
        self.assertFalse(shown, "the window stays hidden")
        self.assertTrue((self.installed(f"C:\\Program Files\\{product}") / "说明.txt").exists())

    def test_uninstall_page_clicked_through(self):
        product = "卸载页面"
        setup = self.package(product)
        self.assertEqual(self.wine.run(setup, "-hp", timeout=180), 0)
        folder = self.installed(f"C:\\Program Files\\{product}")
        self.assertTrue((folder / "uninst.exe").exists())
        self.assertTrue(self.start_menu(product))

        self.assertEqual(self.wine.run(folder / "uninst.exe", timeout=120), 0, "the first stage hands over")
        w = wd.Window(self.wine, f"{product}1.0.0 - 卸载向导")
        w.control(f"卸载 “{product}1.0.0”")
        self.assertIn(f"C:\\Program Files\\{product}", [c["value"] for c in w.controls() if c["role"] == "2a"])
        w.shot("uninstall-page")
        w.click(wd.NEXT)
        w.control("完成", timeout=180)
        w.control("已完成卸载！")
        w.shot("uninstall-done")
        self.assertFalse(folder.exists(), "the install folder is gone")
        self.assertIsNone(self.wine.reg_query(UNINSTALL_KEY + product, "DisplayName"))
        self.assertFalse(self.start_menu(product))
        w.click(wd.NEXT, settle=0)
        self.assertTrue(w.wait_gone())
        self.wine.wait_idle()
        # 完成 empties the folder the first stage made for the copy; the copy
        # that ran cannot go.
        left = [sorted(p.name for p in copy.parent.iterdir())
                for copy in self.wine.temp_folder().glob(f"*.tmp/{product}.exe")]
        self.assertEqual(left, [[f"{product}.exe"]])

    def test_test_mode_ends_on_the_install_button(self):
        folder = self.wine.host("C:\\testmode")
        folder.mkdir(parents=True, exist_ok=True)
        harness.write_setup(folder / "setup.exe", None)
        harness.write_ini(folder / "data.ini", {
            "禾弋软件安装配置": {"禾弋软件名称": "测试模式", "软件版本": "1.0.0", "安装位置": "C:\\TestModeApp"},
            "界面_可视": {"浏览目录可视": "真"}})
        self.process = self.wine.start(folder / "setup.exe", "test")
        w = wd.Window(self.wine, "测试模式1.0.0 - 安装向导")
        w.click(wd.NEXT)
        w.control("选择安装位置")
        w.click(wd.NEXT, settle=0)
        self.assertEqual(self.wait_exit(), 0)
        self.assertFalse(self.installed("C:\\TestModeApp").exists())
        self.assertTrue((folder / "data.ini").exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
