"""The demo's walk through the wizard: installs the example setup file by
clicking through its pages, uninstalls it from the uninstall page, keeps a
screenshot of every page and puts them on one contact sheet.

usage: drive_wizard.py SETUP OUT   (inside with-xvfb, WINEPREFIX and HOME set;
ZUL_BUILD_DIR names the Windows tree that holds the accessibility probe)
"""
import subprocess
import sys
import time
from pathlib import Path

import harness
import wizard_driver as wd

SETUP, OUT = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
PRODUCT = "演示软件1.0"
wd.ARTEFACTS = OUT / "pages"


class Prefix:
    """The prefix the demo script made, as the harness's Wine uses it."""

    def __init__(self):
        import os
        self.env = dict(os.environ)

    def run(self, exe, *args, timeout=120):
        return subprocess.run([harness.WINE, str(exe), *args], env=self.env, timeout=timeout,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    def start(self, exe, *args):
        return subprocess.Popen([harness.WINE, str(exe), *args], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    wine = Prefix()
    shots = []
    process = wine.start(SETUP)
    w = wd.Window(wine, PRODUCT + " - 安装向导", timeout=120)
    pages = [("welcome", "欢迎使用 演示软件 1.0-安装向导"), ("licence", "许可证协议"), ("components", "选择组件"),
             ("location", "选择安装位置")]
    for i, (name, control) in enumerate(pages):
        if i:
            w.click(wd.NEXT)
        w.control(control)
        shots.append(w.shot(f"{i}-{name}"))
        print(f"page {i}: {name}")
    w.click(wd.NEXT, settle=0.3)
    # The example is small: its installing page may be gone before a
    # screenshot; it is kept only when the page was still there after it.
    installing = w.shot("4-installing")
    if "正在安装" in {c["name"] for c in w.controls()}:
        shots.append(installing)
        print("page 4: installing")
    else:
        installing.unlink()
    w.control("完成(F)", timeout=180)
    shots.append(w.shot("5-finish"))
    print("page 5: finish")
    # Leave the readme unopened: untick the option, then 完成.
    w.click(wd.finish_box(1))
    w.click(wd.NEXT, settle=0)
    process.wait(timeout=60)
    print(f"the wizard ended with exit code {process.returncode}")

    folder = Path(wine.env["WINEPREFIX"]) / "drive_c" / "Program Files" / "演示软件"
    wine.run(folder / "uninst.exe")
    u = wd.Window(wine, PRODUCT + " - 卸载向导", timeout=120)
    u.control("卸载 “演示软件1.0”")
    shots.append(u.shot("6-uninstall"))
    u.click(wd.NEXT)
    u.control("已完成卸载！", timeout=180)
    shots.append(u.shot("7-uninstalled"))
    u.click(wd.NEXT, settle=0)
    u.wait_gone()
    print("uninstalled from its page;", "the install folder is gone" if not folder.exists() else "files are left")

    sheet = OUT / "contact-sheet.png"
    subprocess.run(["montage", *map(str, shots), "-tile", "4x", "-geometry", "+8+8", "-background", "#e8e8e8",
                    str(sheet)], check=True)
    print(f"contact sheet: {sheet}")


if __name__ == "__main__":
    main()
