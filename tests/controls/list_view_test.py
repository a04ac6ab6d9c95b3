"""Lists under Wine: check boxes toggled by a click without touching the
selection, single and multiple selection with Ctrl and Shift, and a log of
five thousand items moved by the wheel and by dragging its thumb."""
from harness import xdotool

from gallery import Failure, centre, rect, run


def check_boxes_toggle_without_selecting(g):
    s = g.state()
    g.click(*centre(s["components.checkbox.3"]))
    s = g.wait(lambda s: s["components.checked"] == "1,1,1,1", "item 3 ticked")
    if s["components.selection"] != "2":
        raise Failure("ticking a box changed the selection to " + s["components.selection"])
    if "check 3 1" not in s["events"].split("|"):
        raise Failure("the check-change handler did not hear of item 3: " + s["events"])
    g.click(*centre(s["components.checkbox.1"]))
    g.wait(lambda s: s["components.checked"] == "0,1,1,1", "item 1 unticked")
    g.shot("check-boxes")
    x, y, w, h = rect(s["components.item.4"])
    g.click(x + w - 30, y + h // 2)
    s = g.wait(lambda s: s["components.selection"] == "4", "a click on the text selecting item 4")
    if s["components.checked"] != "0,1,1,1":
        raise Failure("selecting an item changed the ticks: " + s["components.checked"])


def ctrl_and_shift_select_several(g):
    s = g.state()
    item = lambda n: centre(s["several.item." + str(n)])
    g.click(*item(1))
    g.wait(lambda s: s["several.selection"] == "1", "item 1 selected")
    g.move(*item(3))
    xdotool("keydown", "shift")
    g.click(*item(3))
    xdotool("keyup", "shift")
    g.wait(lambda s: s["several.selection"] == "1,2,3", "Shift+click selecting 1 to 3")
    xdotool("keydown", "ctrl")
    g.click(*item(2))
    xdotool("keyup", "ctrl")
    g.wait(lambda s: s["several.selection"] == "1,3", "Ctrl+click taking 2 out")
    g.shot("several-selected")


def log_scrolls_by_wheel_and_thumb(g):
    s = g.state()
    first, last = (int(v) for v in s["log.visible"].split(","))
    if last != 5000 or s["log.selection"] != "5000":
        raise Failure(f"the log does not end with its newest item: visible {s['log.visible']}")
    g.click(*centre(s["log.item." + str(first)]))
    g.click(*centre(s["log.item." + str(first)]), button=4, repeat=3)
    s = g.wait(lambda s: int(s["log.visible"].split(",")[0]) < first - 5, "the wheel scrolling up")
    g.shot("log-wheel")
    bar = rect(s["log.bar"])
    thumb = centre(s["log.thumb"])
    g.drag(thumb, (thumb[0], bar[1] - 40))
    g.wait(lambda s: s["log.visible"].startswith("1,"), "the thumb dragged to the top")
    g.shot("log-top")
    s = g.state()
    g.drag(centre(s["log.thumb"]), (thumb[0], bar[1] + bar[3] + 60))
    g.wait(lambda s: s["log.visible"].endswith(",5000"), "the thumb dragged past the bottom")


if __name__ == "__main__":
    run("list_view", check_boxes_toggle_without_selecting, ctrl_and_shift_select_several,
        log_scrolls_by_wheel_and_thumb)
