"""Text boxes under Wine: typing, selecting with Shift and the mouse, the
real clipboard in both directions with a Chinese path, the input modes, and
the wheel on a long licence text."""
from gallery import Failure, centre, rect, run

PATH = "C:\\Program Files\\禾弋软件"


def at(state, box, column=0):
    """A point on a single-line box's text row, `column` pixels in."""
    x, y, w, h = rect(state[box + ".area"])
    return x + column, y + h // 2


def typing_reads_back(g):
    s = g.state()
    g.click(*at(s, "paste", 5))
    g.type("abc 123")
    g.wait(lambda s: s["paste.text"] == "abc 123", "typed text")
    g.wait(lambda s: s["focused"] == "paste", "the focus")
    g.shot("typed")


def shift_selects(g):
    g.key("shift+Home")
    g.wait(lambda s: s["paste.selection"] == "abc 123", "Shift+Home selection")
    g.key("End", "shift+Left", "shift+Left", "shift+Left")
    g.wait(lambda s: s["paste.selection"] == "123", "Shift+Left selection")
    g.shot("shift-selection")


def mouse_selects(g):
    s = g.state()
    g.drag(at(s, "path", 1), at(s, "path", 60))
    s = g.wait(lambda s: len(s["path.selection"]) >= 4, "a selection made with the mouse")
    if not PATH.startswith(s["path.selection"]):
        raise Failure("the mouse selected " + repr(s["path.selection"]))
    g.shot("mouse-selection")


def copy_goes_to_the_clipboard(g):
    s = g.state()
    g.click(*at(s, "path", 30))
    g.key("ctrl+a", "ctrl+c")
    g.settle()
    got = g.clipboard()
    if got != PATH:
        raise Failure(f"Ctrl+C put {got!r} on the clipboard, not {PATH!r}")


def paste_from_another_program(g):
    path = "D:\\软件\\安装目录\\新建文件夹"
    g.set_clipboard(path + "\r\nsecond line")
    s = g.state()
    g.click(*at(s, "paste", 20))
    g.key("ctrl+a", "ctrl+v")
    g.wait(lambda s: s["paste.text"] == path, "the pasted Chinese path (first line only)")
    g.shot("pasted")


def modes_filter_input(g):
    s = g.state()
    g.click(*at(s, "integer", 20))
    g.key("ctrl+a")
    g.type("1a-2")
    g.wait(lambda s: s["integer.text"] == "1-2", "integer filter")
    g.click(*at(s, "decimal", 20))
    g.key("ctrl+a")
    g.type("1.2.3")
    g.wait(lambda s: s["decimal.text"] == "1.23", "decimal filter")
    before = s["readonly.text"]
    g.click(*at(s, "readonly", 20))
    g.key("ctrl+a")
    g.type("x")
    g.key("BackSpace", "ctrl+x", "ctrl+v", "Delete")
    s = g.settle()
    if s["readonly.text"] != before:
        raise Failure("the read-only box changed to " + s["readonly.text"])
    g.key("ctrl+c")
    g.settle()
    if g.clipboard() != before:
        raise Failure("Ctrl+C in the read-only box did not copy")
    g.click(*at(s, "password", 20))
    g.key("ctrl+a", "ctrl+c")
    g.settle()
    if g.clipboard() != before:
        raise Failure("Ctrl+C in the password box changed the clipboard")
    g.shot("modes")


def wheel_scrolls_the_licence(g):
    s = g.state()
    x, y = centre(s["licence.area"])
    g.click(x, y)
    g.click(x, y, button=5, repeat=3)
    s = g.wait(lambda s: int(s["licence.offset"]) < 0, "the licence scrolled by the wheel")
    g.shot("licence-scrolled")
    g.click(x, y, button=4, repeat=10)
    g.wait(lambda s: int(s["licence.offset"]) == 0, "the licence back at the top")


ROLE_TEXT = 0x2A
READ_ONLY_STATE, PROTECTED = 0x40, 0x20000000


def boxes_read_through_accessibility(g):
    s = g.state()
    texts = [c for c in g.accessible_children() if c["role"] == ROLE_TEXT]
    values = [c["value"] for c in texts]
    if s["path.text"] not in values:
        raise Failure("the path box's value is not readable: " + repr(values))
    protected = [c for c in texts if c["state"] & PROTECTED]
    if len(protected) != 1 or protected[0]["value"] != "":
        raise Failure("the password box is not a protected text that hides its value")
    read_only = [c for c in texts if c["state"] & READ_ONLY_STATE]
    if not any(c["value"] == s["readonly.text"] for c in read_only):
        raise Failure("the read-only box is not reported read-only")


if __name__ == "__main__":
    run("text_box", typing_reads_back, shift_selects, mouse_selects, copy_goes_to_the_clipboard,
        paste_from_another_program, modes_filter_input, wheel_scrolls_the_licence, boxes_read_through_accessibility)
