"""Scroll bars under Wine: an arrow click steps once, a held arrow repeats,
the thumb dragged past the end gives the maximum, and a hover-fade bar shows
its track only while the mouse is over it."""
from harness import xdotool

from gallery import Failure, rect, run


def arrows_step_and_repeat(g):
    s = g.state()
    x, y, w, h = rect(s["barfull.rect"])
    start = int(s["barfull.position"])
    g.click(x + w - 4, y + h // 2)
    s = g.wait(lambda s: int(s["barfull.position"]) == start + 1, "one step from a short click")
    g.move(x + w - 4, y + h // 2)
    xdotool("mousedown", "1")
    g.settle(1.2)
    xdotool("mouseup", "1")
    s = g.wait(lambda s: int(s["barfull.position"]) >= start + 6, "the held arrow repeating")
    if f"full {start + 1}" not in s["events"].split("|"):
        raise Failure("the change handler missed the first step: " + s["events"])


def thumb_drag_stops_at_the_maximum(g):
    s = g.state()
    x, y, w, h = rect(s["barfull.rect"])
    position = int(s["barfull.position"])
    # The thumb of a 240-pixel bar with maximum 100 starts at 10 + position × room ÷ 100.
    thumb_x = x + 10 + position * (w - 20 - 30) // 100 + 5
    g.drag((thumb_x, y + h // 2), (x + w + 200, y + h // 2))
    s = g.wait(lambda s: s["barfull.position"] == "100", "the thumb at the maximum")
    g.shot("thumb-at-end")


def hover_shows_the_track(g):
    s = g.state()
    x, y, w, h = rect(s["barfaded.rect"])
    g.move(x + 20, y - 30)  # away
    g.settle(0.8)
    away = g.shot("faded-away")
    g.move(x + w - 20, y + h // 2)
    g.settle(0.8)
    near = g.shot("faded-hover")
    # Right of the thumb (position 60 of 100), only the track is drawn.
    probe = (x + w - 25, y + h // 2)
    if g.pixel(away, *probe) == g.pixel(near, *probe):
        raise Failure("the track looks the same with and without the mouse over the bar")


if __name__ == "__main__":
    run("scroll_bar", arrows_step_and_repeat, thumb_drag_stops_at_the_maximum, hover_shows_the_track)
