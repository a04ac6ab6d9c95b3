"""The controls gallery under Wine on a private X display, driven with
xdotool as a user would, and read back through the state file it writes.

Environment (from CTest): ZUL_GALLERY (controls_gallery.exe),
ZUL_CLIPBOARD_TOOL (clipboard_tool.exe), ZUL_WINE_ROOT (this test's prefix),
ZUL_SCREENSHOTS (where screenshots go).
"""
import os
import subprocess
import time
from pathlib import Path

from harness import Wine, find_windows, screenshot, xdotool

GALLERY = Path(os.environ["ZUL_GALLERY"])
CLIPBOARD_TOOL = Path(os.environ["ZUL_CLIPBOARD_TOOL"])
# Reads a window through accessibility from another process (tests/toolkit).
PROBE = Path(os.environ["ZUL_PROBE"])
SCREENSHOTS = Path(os.environ["ZUL_SCREENSHOTS"])
TITLE = "zul controls gallery"


class Failure(AssertionError):
    pass


def rect(value):
    """'x,y,w,h' → (x, y, w, h) of ints."""
    return tuple(int(v) for v in value.split(","))


def centre(value):
    x, y, w, h = rect(value)
    return x + w // 2, y + h // 2


class Gallery:
    def __init__(self, test_name):
        self.name = test_name
        self.wine = Wine(os.environ["ZUL_WINE_ROOT"])
        self.state_file = self.wine.root / "state.txt"
        self.wine.start(GALLERY, "--state", "Z:" + str(self.state_file))
        if not find_windows("^" + TITLE + "$", timeout=90):
            raise Failure("the gallery window did not appear")
        self.wait(lambda s: "window" in s, "the first state")
        self.origin = tuple(int(v) for v in self.state()["window"].split(","))
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        self.shots = []

    def close(self):
        self.wine.kill()

    # ----- reading back

    def state(self):
        try:
            text = self.state_file.read_text(encoding="utf-8")
        except OSError:
            return {}
        return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)

    def wait(self, predicate, what, timeout=20):
        """The state once `predicate` holds for it; fails after `timeout` s."""
        deadline = time.time() + timeout
        state = {}
        while time.time() < deadline:
            state = self.state()
            try:
                if state and predicate(state):
                    return state
            except (KeyError, ValueError):
                pass
            time.sleep(0.1)
        self.shot("failed-" + what.replace(" ", "-")[:40])
        raise Failure(f"timed out waiting for {what}; state: " +
                      "; ".join(f"{k}={v}" for k, v in state.items() if not k.startswith(("log.item", "several.item"))))

    def settle(self, seconds=0.6):
        """Lets the window handle what was sent and write its state again."""
        time.sleep(seconds)
        return self.state()

    # ----- input, in client pixels

    def screen(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def move(self, x, y):
        sx, sy = self.screen(x, y)
        xdotool("mousemove", str(sx), str(sy))
        time.sleep(0.15)

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        xdotool("click", "--repeat", str(repeat), "--delay", "80", str(button))
        time.sleep(0.2)

    def drag(self, start, end, steps=8):
        self.move(*start)
        xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        xdotool("mouseup", "1")
        time.sleep(0.2)

    def key(self, *keys):
        xdotool("key", "--delay", "60", *keys)
        time.sleep(0.2)

    def type(self, text):
        xdotool("type", "--delay", "60", text)
        time.sleep(0.2)

    def move_screen(self, x, y):
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.15)

    # ----- the clipboard, as another program sees it

    def clipboard(self):
        out = self.wine.root / "clipboard-out.txt"
        if out.exists():
            out.unlink()
        self.wine.run(CLIPBOARD_TOOL, "get", "Z:" + str(out))
        return out.read_text(encoding="utf-8") if out.exists() else None

    def set_clipboard(self, text):
        source = self.wine.root / "clipboard-in.txt"
        source.write_text(text, encoding="utf-8")
        if self.wine.run(CLIPBOARD_TOOL, "set", "Z:" + str(source)) != 0:
            raise Failure("the clipboard tool could not set the clipboard")

    # ----- assistive technology's view, from another process

    def accessible_children(self, act_on=None):
        """The window's accessible children as dicts (id, role, state as
        ints; name, value, action); with `act_on`, the default action of
        the child of that name runs."""
        out = self.wine.root / "probe.txt"
        if out.exists():
            out.unlink()
        self.wine.run(PROBE, "Z:" + str(out), TITLE, *([act_on] if act_on else []), timeout=300)
        # A multi-line value (the licence) continues on the following lines.
        records = []
        for line in out.read_text(encoding="utf-8").splitlines() if out.exists() else []:
            if line.startswith(("child ", "self ", "did ")):
                records.append(line)
            elif records:
                records[-1] += "\n" + line
        children = []
        for line in records:
            if not line.startswith("child "):
                continue
            head, name = line.split(" name=", 1)
            head, value = head.split(" value=", 1)
            head, action = head.split(" action=", 1)
            fields = dict(f.split("=", 1) for f in head.split()[2:])
            children.append({"id": int(head.split()[1]), "role": int(fields["role"], 16),
                             "state": int(fields["state"], 16), "name": name, "value": value, "action": action})
        if not children:
            raise Failure("the accessibility probe read nothing")
        return children

    # ----- looking

    def shot(self, label):
        path = SCREENSHOTS / f"{self.name}-{label}.png"
        screenshot(path)
        self.shots.append(path)
        return path

    def pixel(self, path, x, y):
        """(r, g, b) of a screenshot's pixel at client (x, y)."""
        sx, sy = self.screen(x, y)
        out = subprocess.run(["convert", str(path), "-crop", f"1x1+{sx}+{sy}", "-depth", "8", "txt:-"],
                             capture_output=True, text=True).stdout
        rgb = out.split("(")[1].split(")")[0].split(",")[:3] if "(" in out else ["0", "0", "0"]
        return tuple(int(float(v)) for v in rgb)


def run(name, *steps):
    """Runs the steps (functions of a Gallery) in order; exits non-zero on
    the first failure, naming it."""
    gallery = Gallery(name)
    failed = False
    try:
        for step in steps:
            print("--", step.__name__, flush=True)
            step(gallery)
    except Failure as e:
        print("FAILED:", e, flush=True)
        failed = True
    finally:
        gallery.close()
    print("screenshots:", *[str(p) for p in gallery.shots], sep="\n  ")
    raise SystemExit(1 if failed else 0)
