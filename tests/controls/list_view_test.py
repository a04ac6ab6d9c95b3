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


ROLE_LIST_ITEM = 0x22
CHECKED, SELECTED, FOCUSED, OFFSCREEN = 0x10, 0x2, 0x4, 0x10000


def items_read_and_tick_through_accessibility(g):
    s = g.state()
    ticks = [v == "1" for v in s["components.checked"].split(",")]
    children = g.accessible_children()
    by_name = {c["name"]: c for c in children}
    for number, name in enumerate(["基本组件", "桌面快捷方式", "开始菜单组件", "快速启动栏"], 1):
        item = by_name.get(name)
        if not item or item["role"] != ROLE_LIST_ITEM:
            raise Failure(f"list item {name} not found as a list item")
        if bool(item["state"] & CHECKED) != ticks[number - 1]:
            raise Failure(f"{name}: state {item['state']:#x}, ticked {ticks[number - 1]}")
        if bool(item["state"] & SELECTED) != (s["components.selection"] == str(number)):
            raise Failure(f"{name}: selection state {item['state']:#x}")
    log_name = "解压：C:\\Program Files\\禾弋软件\\data\\file{}.dat".format
    selected = int(s["log.selection"])
    last = int(s["log.visible"].split(",")[1])
    chosen, first, newest = by_name.get(log_name(selected)), by_name.get(log_name(1)), by_name.get(log_name(last))
    if not chosen or not first or not newest:
        raise Failure("the log's items are not read by their texts")
    if not chosen["state"] & SELECTED or (selected != 1 and first["state"] & SELECTED):
        raise Failure("the log's items are not read with their selection")
    if not first["state"] & OFFSCREEN or newest["state"] & OFFSCREEN:
        raise Failure("the log's items do not tell which are scrolled out of view")
    # The default action ticks or unticks, as a click on the box would.
    g.accessible_children(act_on="开始菜单组件")
    g.wait(lambda s: s["components.checked"].split(",")[2] == ("0" if ticks[2] else "1"),
           "the default action to toggle 开始菜单组件")


if __name__ == "__main__":
    run("list_view", check_boxes_toggle_without_selecting, ctrl_and_shift_select_several,
        log_scrolls_by_wheel_and_thumb, items_read_and_tick_through_accessibility)
