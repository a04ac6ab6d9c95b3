"""The text boxes' context menu under Wine: opened by a right click with
its entries enabled by the box's mode (read back through the menu window's
IAccessible), closed by Esc and by a click outside, and 复制(&C) copying,
by the mouse and by its mnemonic letter."""
from gallery import Failure, centre, rect, run
from harness import xdotool

READ_ONLY = "只读：可以选择和复制，不能修改"
PATH = "C:\\Program Files\\禾弋软件"
# Entry names as assistive technology reads them ("&" dropped); the
# separator has none; ":off" marks an unavailable entry.
ALL_ON = "剪切(T)|复制(C)|粘贴(P)||全部选择(A)"
READ_ONLY_ENTRIES = "剪切(T):off|复制(C)|粘贴(P):off||全部选择(A)"


def open_menu(g, box):
    s = g.state()
    x, y, w, h = rect(s[box + ".area"])
    g.click(x + 40, y + h // 2)
    g.key("ctrl+a")
    g.click(x + 40, y + h // 2, button=3)
    return g.wait(lambda s: s["menu.rect"] != "", "the menu to open")


def park_on_menu(g, s):
    """Keys go to the window under the pointer (no window manager)."""
    x, y, w, h = rect(s["menu.rect"])
    g.move_screen(x + w // 2, y + 4)


def read_only_box_disables_cut_and_paste(g):
    g.set_clipboard("something to paste")
    s = open_menu(g, "readonly")
    if s["menu.entries"] != READ_ONLY_ENTRIES:
        raise Failure("read-only menu entries: " + s["menu.entries"])
    x, y, w, h = rect(s["menu.rect"])
    if h != 107:
        raise Failure(f"the menu is {h} pixels high, not 107")
    # Hovering an entry draws it hot.
    g.move_screen(x + w // 2, y + 8 + 22 + 11)
    g.settle()
    g.shot("read-only-menu")


def escape_closes(g):
    s = g.state()
    park_on_menu(g, s)
    g.key("Escape")
    g.wait(lambda s: s["menu.rect"] == "", "Esc to close the menu")


def click_outside_closes(g):
    open_menu(g, "path")
    s = g.state()
    if s["menu.entries"] != ALL_ON:
        raise Failure("normal box menu entries: " + s["menu.entries"])
    g.shot("normal-menu")
    g.click(*centre(s["log.item." + s["log.visible"].split(",")[0]]))
    g.wait(lambda s: s["menu.rect"] == "", "a click outside to close the menu")


def choosing_copy_copies(g):
    g.set_clipboard("old")
    s = open_menu(g, "readonly")
    x, y, w, h = rect(s["menu.rect"])
    g.move_screen(x + w // 2, y + 8 + 22 + 11)  # 复制(&C), the second entry
    xdotool("click", "1")
    g.wait(lambda s: s["menu.rect"] == "", "the menu to close after the choice")
    g.settle()
    if g.clipboard() != READ_ONLY:
        raise Failure("复制 did not copy the read-only box's selection")


def mnemonic_letter_chooses(g):
    g.set_clipboard("old")
    s = open_menu(g, "path")
    park_on_menu(g, s)
    g.key("c")
    g.wait(lambda s: s["menu.rect"] == "", "the letter C to choose 复制")
    g.settle()
    if g.clipboard() != PATH:
        raise Failure("the mnemonic C did not copy the path")


def submenu_opens_and_runs_a_handler(g):
    s = g.state()
    g.click(*centre(s["grid.item.1"]), button=3)
    s = g.wait(lambda s: s["menu.rect"] != "", "the grid's menu")
    # The hidden entry takes no place; the submenu entry opens after 500 ms.
    if s["menu.entries"] != "打开(O)||最近使用(R)|属性(P)":
        raise Failure("grid menu entries: " + s["menu.entries"])
    x, y, w, h = rect(s["menu.rect"])
    if h != 16 + 22 + 3 + 22 + 22:
        raise Failure(f"the grid's menu is {h} pixels high")
    g.move_screen(x + w // 2, y + 8 + 22 + 3 + 11)
    s = g.wait(lambda s: s["submenu.rect"] != "", "the submenu", timeout=10)
    if s["submenu.entries"] != "文件一(1)|文件二(2)|已禁用的文件:off":
        raise Failure("submenu entries: " + s["submenu.entries"])
    sx, sy, sw, sh = rect(s["submenu.rect"])
    if not (sx >= x + w - 10 - 1 and abs(sy - (y + 8 + 22 + 3 - 7)) <= 1):
        raise Failure(f"the submenu at {s['submenu.rect']} is not beside its entry (menu at {s['menu.rect']})")
    g.move_screen(sx + sw // 2, sy + 8 + 11)
    g.settle()
    g.shot("submenu")
    xdotool("click", "1")
    s = g.wait(lambda s: s["menu.rect"] == "" and s["submenu.rect"] == "" and "menu file1" in s["events"].split("|"),
               "the submenu's entry to run its handler and close the chain")
    events = s["events"].split("|")
    if "opened menu" not in events or "opened submenu" not in events:
        raise Failure("the open handler did not hear of both windows: " + s["events"])


if __name__ == "__main__":
    run("popup_menu", read_only_box_disables_cut_and_paste, escape_closes, click_outside_closes,
        choosing_copy_copies, mnemonic_letter_chooses, submenu_opens_and_runs_a_handler)
