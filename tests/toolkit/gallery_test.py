"""The toolkit gallery under Wine on a private X display: every control kind
in its states, checked where the rules fix pixels, driven with the mouse and
keys, and read back through accessibility from another process.

Screenshots are kept in ZUL_ARTEFACTS for a person to look at.
"""
import os
import shutil
import time
import unittest
from pathlib import Path

import harness
import screen
from harness import Wine, find_windows

ROOT = Path(os.environ["ZUL_WINE_ROOT"])
ARTEFACTS = Path(os.environ["ZUL_ARTEFACTS"])
GALLERY = Path(os.environ["ZUL_GALLERY"])
PROBE = Path(os.environ["ZUL_PROBE"])
TITLE = "控件一览 - Toolkit gallery"


def is_red(p):
    return p[0] > 180 and p[1] < 110 and p[2] < 110


class GalleryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = Wine(ROOT / "toolkit-gallery")
        cls.work = ROOT / "toolkit-gallery-work"
        shutil.rmtree(cls.work, ignore_errors=True)
        cls.work.mkdir(parents=True)
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        cls.log = screen.Log(cls.work / "gallery.log")
        cls.process = cls.wine.start(GALLERY, "Z:" + str(cls.log.path).replace("/", "\\"))
        ids = find_windows("^" + TITLE + "$", 120)
        assert ids, "the gallery window did not appear"
        cls.window = ids[0]
        assert cls.log.wait("ready", 60), "the gallery did not start"
        cls.x, cls.y, cls.width, cls.height = screen.geometry(cls.window)
        cls.rects = cls.log.rects()
        # Park the pointer on an empty spot of the window; let fades finish.
        screen.move(cls.x + 700, cls.y + 530)
        time.sleep(2)

    @classmethod
    def tearDownClass(cls):
        cls.wine.kill()

    def at(self, name, dx=0, dy=0):
        """Screen point of a logged control's corner plus (dx, dy)."""
        left, top, _, _ = self.rects[name]
        return self.x + left + dx, self.y + top + dy

    def test_1_pixels_the_rules_fix(self):
        shot = screen.Shot(ARTEFACTS / "gallery-screen.png")
        shot.crop(ARTEFACTS / "gallery.png", self.x, self.y, self.width, self.height)

        # 50 % of a 455-pixel bar: 226 of its 451 inner pixels are filled.
        x, y = self.at("progress50", 2, 8)
        bar = lambda p: p[2] > p[0] + 60
        self.assertTrue(bar(shot.pixel(x, y)), shot.pixel(x, y))
        filled = next(i for i in range(451) if not bar(shot.pixel(x + i, y)))
        self.assertEqual(filled, 226)

        # A disabled control shows at half its opacity over white.
        on = shot.pixel(*self.at("enabled-red", 20, 10))
        off = shot.pixel(*self.at("disabled-red", 20, 10))
        for channel in range(3):
            expected = (on[channel] * 127 + 255 * 128) / 255
            self.assertAlmostEqual(off[channel], expected, delta=3, msg=(on, off))

        # The red child runs 20 pixels past its parent's right edge and is cut there.
        self.assertTrue(is_red(shot.pixel(*self.at("clip-parent", 58, 12))))
        self.assertFalse(is_red(shot.pixel(*self.at("clip-parent", 61, 12))))
        self.assertFalse(is_red(shot.pixel(*self.at("clip-parent", 75, 12))))

        # Chinese text is drawn: the labels' areas are not blank.
        for name in ("chinese-label", "heiti-label", "arial-label"):
            left, top, w, h = self.rects[name]
            background = shot.pixel(self.x + left + w - 1, self.y + top + h - 1)
            ink = sum(1 for yy in range(h) for xx in range(w)
                      if sum(abs(a - b) for a, b in zip(shot.pixel(self.x + left + xx, self.y + top + yy), background)) > 90)
            self.assertGreater(ink, 40, name)

    def test_2_close_button_ends_12_pixels_from_the_right_edge(self):
        screen.move(self.x + self.width - 30, self.y + 15)
        time.sleep(0.8)
        shot = screen.Shot(ARTEFACTS / "gallery-close-hot-screen.png")
        shot.crop(ARTEFACTS / "gallery-close-hot.png", self.x, self.y, self.width, self.height)
        right = self.x + self.width - 12  # first column right of the button
        row = self.y + 16
        self.assertTrue(is_red(shot.pixel(right - 2, row)), shot.pixel(right - 2, row))
        self.assertFalse(is_red(shot.pixel(right + 1, row)), shot.pixel(right + 1, row))
        self.assertTrue(is_red(shot.pixel(right - 38, row)))
        self.assertFalse(is_red(shot.pixel(right - 42, row)))
        screen.move(self.x + 700, self.y + 530)

    def test_3_hover_tab_and_alt_n(self):
        # The pointer over the first button lights it up.
        screen.move(self.x + 60, self.y + 80)
        time.sleep(0.8)
        shot = screen.Shot(ARTEFACTS / "gallery-hover-screen.png")
        shot.crop(ARTEFACTS / "gallery-hover.png", self.x, self.y, self.width, self.height)
        screen.move(self.x + 700, self.y + 530)
        # Tab from the focused button skips the disabled one: the square
        # button, then Next.
        time.sleep(0.5)
        screen.key("Tab")
        screen.key("Tab")
        time.sleep(0.5)
        shot = screen.Shot(ARTEFACTS / "gallery-tab-screen.png")
        shot.crop(ARTEFACTS / "gallery-tab.png", self.x, self.y, self.width, self.height)
        tree = screen.probe(self.wine, PROBE, self.work / "probe-tab.txt", TITLE)
        focused = [c["name"] for c in tree["children"] if int(c["state"], 16) & 0x4]
        self.assertEqual(focused, ["下一步(N)"])
        # On to the first check box: its caption gets the dashed cue.
        screen.key("Tab")
        time.sleep(0.5)
        shot = screen.Shot(ARTEFACTS / "gallery-tab-check-screen.png")
        shot.crop(ARTEFACTS / "gallery-tab-check.png", self.x, self.y, self.width, self.height)
        before = self.log.count("click next")
        screen.key("alt+n")
        self.assertTrue(screen.wait_for(lambda: self.log.count("click next") == before + 1, 10))

    def test_4_accessibility_from_another_process(self):
        tree = screen.probe(self.wine, PROBE, self.work / "probe.txt", TITLE)
        self.assertEqual(tree["self"]["role"], "a")  # client
        self.assertEqual(tree["self"]["name"], TITLE)
        children = {c["name"]: c for c in tree["children"]}
        next_button = children["下一步(N)"]
        self.assertEqual(next_button["role"], "2b")  # push button
        self.assertEqual(next_button["action"], "按下")
        left, top, w, h = self.rects["next"]
        self.assertEqual(next_button["loc"], f"{self.x + left},{self.y + top},{w},{h}")
        self.assertTrue(int(children["已选中"]["state"], 16) & 0x10)  # checked
        self.assertEqual(children["已选中"]["role"], "2c")
        self.assertTrue(int(children["禁用"]["state"], 16) & 0x1)  # unavailable
        self.assertEqual(children["默认字体的中文"]["role"], "29")  # static text
        self.assertEqual(children["关闭"]["role"], "2b")
        self.assertEqual(children["目标文件夹"]["role"], "14")  # grouping
        self.assertIn("50%", [c["value"] for c in tree["children"] if c["role"] == "30"])  # progress bars
        before = self.log.count("click next")
        done = screen.probe(self.wine, PROBE, self.work / "probe-do.txt", TITLE, do="下一步(N)")
        self.assertEqual(done.get("did"), "00000000")
        self.assertTrue(screen.wait_for(lambda: self.log.count("click next") == before + 1, 10))

    def test_9_a_hook_refusing_wm_close_keeps_the_window_open(self):
        close = (self.x + self.width - 30, self.y + 15)
        screen.click(*close)
        self.assertTrue(self.log.wait("close refused", 10))
        time.sleep(1)
        self.assertIn(self.window, harness.xdotool("search", "--onlyvisible", "--name", TITLE).split())
        screen.click(*close)
        self.assertEqual(self.process.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
