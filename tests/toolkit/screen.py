"""Helpers of the toolkit's window tests: screenshots read back as pixels,
window geometry, the programs' log files, mouse and keys through xdotool."""
import subprocess
import time
from pathlib import Path

import harness


class Shot:
    """A screenshot of the whole screen, kept as a PNG file."""

    def __init__(self, path):
        self.path = Path(path)
        self.path.parent.mkdir(parents=True, exist_ok=True)
        harness.screenshot(self.path)
        ppm = subprocess.run(["convert", str(self.path), "-depth", "8", "ppm:-"], capture_output=True,
                             check=True).stdout
        # P6 header: magic, width, height, maximum, each ended by white space.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[at + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def crop(self, path, x, y, w, h):
        """Saves the part (x, y, w, h) of the screen as its own PNG."""
        subprocess.run(["convert", str(self.path), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(path)], check=True)


def geometry(window_id):
    """(x, y, width, height) of an X window on the screen."""
    out = harness.xdotool("getwindowgeometry", "--shell", window_id)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def wait_for(predicate, timeout=30, step=0.2):
    deadline = time.time() + timeout
    while time.time() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(step)
    return predicate()


class Log:
    """The lines a test program writes to its log file."""

    def __init__(self, path):
        self.path = Path(path)

    def lines(self):
        return self.path.read_text(encoding="ascii", errors="replace").splitlines() if self.path.exists() else []

    def rects(self):
        return {p[1]: tuple(int(v) for v in p[2:6]) for p in (l.split() for l in self.lines()) if p and p[0] == "rect"}

    def count(self, line):
        return sum(1 for l in self.lines() if l == line)

    def wait(self, line, timeout=30):
        return wait_for(lambda: line in self.lines(), timeout)


def move(x, y):
    harness.xdotool("mousemove", str(x), str(y))


def click(x, y):
    move(x, y)
    time.sleep(0.2)
    harness.xdotool("click", "1")


def key(*keys):
    harness.xdotool("key", *keys)


def probe(wine, exe, out, title, do=None):
    """Reads the window `title` back through accessibility from another
    process: {"self": {...}, "children": [{...}], "did": "hr"}."""
    out = Path(out)
    out.unlink(missing_ok=True)
    args = ["Z:" + str(out).replace("/", "\\"), title] + ([do] if do else [])
    wine.run(exe, *args, timeout=120)
    result = {"children": []}
    for line in out.read_text(encoding="utf-8").splitlines() if out.exists() else []:
        head, _, rest = line.partition(" ")
        fields = {}
        if head == "child":
            fields["id"], _, rest = rest.partition(" ")
        # name= is last and may hold blanks.
        before, _, name = rest.partition("name=")
        for part in before.split():
            k, _, v = part.partition("=")
            fields[k] = v
        fields["name"] = name
        if head == "self":
            result["self"] = fields
        elif head == "child":
            result["children"].append(fields)
        elif head == "did":
            result["did"] = rest.split("hr=")[-1]
    return result
