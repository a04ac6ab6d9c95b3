"""The owner-drawn message box under Wine on a private X display, answered
with the keyboard and the mouse over an owner window that must get no input
meanwhile but keep repainting.

Screenshots are kept in ZUL_ARTEFACTS for a person to look at.
"""
import os
import shutil
import time
import unittest
from pathlib import Path

import screen
from harness import Wine, find_windows

ROOT = Path(os.environ["ZUL_WINE_ROOT"])
ARTEFACTS = Path(os.environ["ZUL_ARTEFACTS"])
DRIVER = Path(os.environ["ZUL_DRIVER"])
PROBE = Path(os.environ["ZUL_PROBE"])
BOX = "确认退出"
OWNER = "消息框主窗口"
CANCEL, YES = 1, 5


class MessageBoxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = Wine(ROOT / "toolkit-msgbox")
        cls.work = ROOT / "toolkit-msgbox-work"
        shutil.rmtree(cls.work, ignore_errors=True)
        cls.work.mkdir(parents=True)
        ARTEFACTS.mkdir(parents=True, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.wine.kill()

    def open_box(self, button_set, icon, text="short", *more):
        """Starts the driver and waits for its box; (box geometry, log)."""
        log = screen.Log(self.work / f"{self._testMethodName}.log")
        self.process = self.wine.start(DRIVER, "Z:" + str(log.path).replace("/", "\\"), str(button_set), str(icon),
                                       text, *more)
        self.assertTrue(log.wait("ready", 120), "the owner window did not come up")
        ids = find_windows("^" + BOX + "$", 60)
        self.assertTrue(ids, "no message box")
        box = screen.geometry(ids[0])
        # Keys go to the window under the pointer: park it on the box's text.
        screen.move(box[0] + 120, box[1] + 60)
        time.sleep(0.7)
        return box, log

    def result(self, log):
        self.assertEqual(self.process.wait(timeout=60), 0)
        return next(int(l.split()[1]) for l in log.lines() if l.startswith("result "))

    def shoot(self, name, box):
        shot = screen.Shot(ARTEFACTS / f"{name}-screen.png")
        shot.crop(ARTEFACTS / f"{name}.png", *box)
        return shot

    def test_escape_returns_cancel_for_yes_no(self):
        box, log = self.open_box(4, 48)
        self.shoot("msgbox-yes-no", box)
        screen.key("Escape")
        self.assertEqual(self.result(log), CANCEL)

    def test_clicking_yes_returns_yes(self):
        box, log = self.open_box(4, 48)
        x, y, w, h = box
        # Button 2 ("是(&Y)") sits at width - 2 × 75 - 8, height - 35.
        screen.click(x + w - 150 - 8 + 35, y + h - 35 + 12)
        self.assertEqual(self.result(log), YES)

    def test_alt_y_returns_yes(self):
        _, log = self.open_box(4, 48)
        screen.key("alt+y")
        self.assertEqual(self.result(log), YES)

    def test_owner_gets_no_clicks_but_keeps_repainting(self):
        box, log = self.open_box(0, 16)
        owner = screen.geometry(find_windows("^" + OWNER + "$", 10)[0])
        left, top, w, h = log.rects()["owner-button"]
        screen.click(owner[0] + left + w // 2, owner[1] + top + h // 2)
        time.sleep(1)
        self.assertEqual(log.count("owner click"), 0)
        ticker = log.rects()["ticker"]
        area = (owner[0] + ticker[0], owner[1] + ticker[1], ticker[2], ticker[3])
        first = self.shoot("msgbox-owner-1", owner)
        time.sleep(0.7)
        second = self.shoot("msgbox-owner-2", owner)
        changed = sum(1 for yy in range(area[3]) for xx in range(area[2])
                      if first.pixel(area[0] + xx, area[1] + yy) != second.pixel(area[0] + xx, area[1] + yy))
        self.assertGreater(changed, 0, "the owner stopped repainting")
        screen.move(box[0] + 120, box[1] + 60)
        time.sleep(0.3)
        screen.key("Escape")
        self.assertEqual(self.result(log), CANCEL)
        self.assertEqual(log.count("owner click"), 0)

    def test_a_long_text_widens_the_box_and_it_reads_as_a_dialog(self):
        box, log = self.open_box(1, 0, "long")
        x, y, w, h = box
        self.shoot("msgbox-long", box)
        self.assertGreater(w, 320)
        tree = screen.probe(self.wine, PROBE, self.work / "probe.txt", BOX)
        self.assertEqual(tree["self"]["role"], "12")  # dialog
        self.assertEqual(tree["self"]["name"], BOX)
        children = {c["name"]: c for c in tree["children"]}
        self.assertIn("这是一段很长的单行提示文字，它比消息框原来的文字区域宽得多，所以消息框会变宽以容纳它。", children)
        cancel = [int(v) for v in children["取消"]["loc"].split(",")]
        ok = [int(v) for v in children["确认"]["loc"].split(",")]
        self.assertEqual(cancel, [x + w - 75 - 8, y + h - 35, 70, 24])
        self.assertEqual(ok[0], cancel[0] - 75)
        screen.key("Escape")
        self.assertEqual(self.result(log), CANCEL)

    def test_a_box_without_a_toolkit_parent_has_its_own_look(self):
        box, log = self.open_box(3, 32, "short", "alone")
        x, y, w, h = box
        shot = self.shoot("msgbox-alone", box)
        # The 7-pixel frame in the toolkit's blue, the three buttons of set 3.
        frame = shot.pixel(x + 3, y + h // 2)
        self.assertGreater(frame[2], frame[0] + 80, frame)
        tree = screen.probe(self.wine, PROBE, self.work / "probe-alone.txt", BOX)
        self.assertEqual([c["name"] for c in tree["children"] if c["role"] == "2b" and c["name"] != "关闭"],
                         ["取消", "否(N)", "是(Y)"])
        screen.key("Escape")
        self.assertEqual(self.result(log), CANCEL)


if __name__ == "__main__":
    unittest.main(verbosity=2)
