"""Driving the setup wizard under Wine as a person would: the window found
by its title, clicks on its buttons at their places in the window, keys,
screenshots of the window, and the window read back through accessibility
from another process (tests/toolkit/accessibility_probe)."""
import os
import subprocess
import time
from pathlib import Path

import harness

BUILD = Path(os.environ.get("ZUL_BUILD_DIR", ""))
PROBE = BUILD / "tests" / "toolkit" / "accessibility_probe.exe"
ARTEFACTS = BUILD / "tests" / "e2e" / "artefacts"

# Client-area points of the wizard's controls (the window has no frame).
BACK, NEXT, CANCEL = (285, 351), (372, 351), (459, 351)
PATH_BOX, BROWSE = (211, 273), (433, 273)
CLOSE_BOX, MINIMISE_BOX = (496, 16), (463, 16)


def finish_box(i):
    """The check box of finish option i (from 1), at its box."""
    return (202, 160 + 26 * (i - 1) + 13)


class Window:
    """One visible window of the wizard, found by its exact title."""

    def __init__(self, wine, title, timeout=180, exclude=()):
        self.wine, self.title = wine, title
        deadline = time.time() + timeout
        ids = []
        while time.time() < deadline:
            ids = [i for i in harness.find_windows("^" + title + "$", 2) if i not in exclude]
            if ids:
                break
        if not ids:
            raise AssertionError(f"no window titled {title!r}")
        self.id = ids[0]
        self.x, self.y, self.width, self.height = self.geometry()
        self.park()

    def geometry(self):
        out = harness.xdotool("getwindowgeometry", "--shell", self.id)
        v = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def exists(self):
        return self.id in harness.xdotool("search", "--onlyvisible", "--name", ".").split()

    def wait_gone(self, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline and self.exists():
            time.sleep(0.3)
        return not self.exists()

    def park(self):
        """Keys go to the window under the pointer: an empty spot of it."""
        harness.xdotool("mousemove", str(self.x + 8), str(self.y + self.height - 8))
        time.sleep(0.3)

    def click(self, point, settle=1.0):
        harness.xdotool("mousemove", str(self.x + point[0]), str(self.y + point[1]))
        time.sleep(0.3)
        harness.xdotool("click", "1")
        time.sleep(settle)
        self.park()

    def key(self, *keys, settle=1.0):
        self.park()
        harness.xdotool("key", "--delay", "120", *keys)
        time.sleep(settle)

    def type(self, text):
        harness.xdotool("type", "--delay", "80", text)
        time.sleep(0.5)

    def shot(self, name):
        """The window as a PNG under the artefacts folder; its path."""
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        full, path = ARTEFACTS / f"{name}-screen.png", ARTEFACTS / f"{name}.png"
        harness.screenshot(full)
        subprocess.run(["convert", str(full), "-crop", f"{self.width}x{self.height}+{self.x}+{self.y}", "+repage",
                        str(path)], check=True)
        full.unlink(missing_ok=True)
        return path

    def controls(self):
        """The window's accessible children (shown controls and list
        items), read by another process: a list of dicts with role, state,
        action, value and name."""
        out = ARTEFACTS / f"probe-{os.getpid()}.txt"
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        out.unlink(missing_ok=True)
        self.wine.run(PROBE, "Z:" + str(out).replace("/", "\\"), self.title, timeout=120)
        found = []
        for line in out.read_text(encoding="utf-8").splitlines() if out.exists() else []:
            if not line.startswith("child "):
                continue
            # value= and name= are last and may hold blanks.
            head, _, name = line.partition(" name=")
            head, _, value = head.partition(" value=")
            fields = dict(part.partition("=")[::2] for part in head.split()[2:])
            fields.update(value=value, name=name)
            found.append(fields)
        return found

    def control(self, name, timeout=90):
        """Waits until a shown control named `name` is there; its fields."""
        deadline = time.time() + timeout
        while True:
            found = [c for c in self.controls() if c["name"] == name]
            if found:
                return found[0]
            if time.time() > deadline:
                raise AssertionError(f"{name!r} never showed in {self.title!r}")
            time.sleep(0.5)

    def act(self, name):
        """Runs the default action of the accessible child `name` (ticks a
        list item's box, presses a button)."""
        out = ARTEFACTS / f"probe-do-{os.getpid()}.txt"
        out.unlink(missing_ok=True)
        self.wine.run(PROBE, "Z:" + str(out).replace("/", "\\"), self.title, name, timeout=120)
        text = out.read_text(encoding="utf-8") if out.exists() else ""
        if f"did {name} hr=00000000" not in text:
            raise AssertionError(f"no default action for {name!r}: {text!r}")
        time.sleep(0.5)


CHECKED = 0x10


def checked(fields):
    return int(fields.get("state", "0"), 16) & CHECKED != 0
