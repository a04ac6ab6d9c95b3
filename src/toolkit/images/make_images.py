#!/usr/bin/env python3
"""Draws the toolkit's built-in pictures and writes them as PNG files.

    make_images.py OUTPUT_FOLDER

Writes caption_buttons.bin (PNG without its 8-byte signature), check_boxes.png,
msgbox_strip.png and msgbox_icons.png. Every shape is anti-aliased by 4 x 4
supersampling of exact shape tests, so the output depends on nothing but this
file. The pictures share one palette: the theme blue, white glyphs with a soft
dark edge, rounded corners.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

BLUE = (0x2E, 0x7C, 0xD1)
BLUE_LIGHT = (0x4A, 0x93, 0xE0)
BLUE_DARK = (0x23, 0x63, 0xAD)
RED = (0xD9, 0x45, 0x3B)
RED_DARK = (0xB0, 0x2E, 0x27)
AMBER = (0xEE, 0xA2, 0x2A)
GREEN = (0x3D, 0xA3, 0x5D)
WHITE = (0xFF, 0xFF, 0xFF)
GREY = (0x8A, 0x8A, 0x8A)
SAMPLES = 4


class Canvas:
    """Straight-alpha RGBA pixels; shapes are painted source-over."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def paint(self, inside, colour, alpha=1.0, box=None):
        """Paints `colour` where inside(x, y) holds, x and y in pixels (pixel
        centres at .5). `colour` may be a function of (x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for py in range(max(0, y0), min(self.height, y1)):
            for px in range(max(0, x0), min(self.width, x1)):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits:
                    c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                    self._over(px, py, c, alpha * hits / (SAMPLES * SAMPLES))

    def _over(self, x, y, colour, a):
        r, g, b, da = self.pixels[y][x]
        out = a + da * (1 - a)
        if out <= 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a)) / out
        self.pixels[y][x] = (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), out)

    def png(self):
        raw = b""
        for row in self.pixels:
            raw += b"\x00" + b"".join(
                struct.pack("4B", *(min(255, int(round(v))) for v in (r, g, b, a * 255))) for r, g, b, a in row)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


# Shape tests.
def rounded_rect(x, y, w, h, r):
    def inside(px, py):
        if not (x <= px <= x + w and y <= py <= y + h):
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def ring(x, y, w, h, r, thickness):
    outer, inner = rounded_rect(x, y, w, h, r), rounded_rect(x + thickness, y + thickness, w - 2 * thickness,
                                                             h - 2 * thickness, max(0, r - thickness))
    return lambda px, py: outer(px, py) and not inner(px, py)


def circle(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def segment(ax, ay, bx, by, half):
    """A stroke from a to b with round ends, `half` its half width."""
    def inside(px, py):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
        return (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2 <= half * half
    return inside


def arc(cx, cy, r, half, start, end):
    """A stroke along a circle from angle `start` to `end` (degrees, clockwise
    from the right, y downwards)."""
    def inside(px, py):
        d = math.hypot(px - cx, py - cy)
        if abs(d - r) > half:
            return False
        a = math.degrees(math.atan2(py - cy, px - cx)) % 360
        return (a - start) % 360 <= (end - start) % 360
    return inside


def union(*shapes):
    return lambda px, py: any(s(px, py) for s in shapes)


def polygon(points):
    def inside(px, py):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def shifted(shape, dx, dy):
    return lambda px, py: shape(px - dx, py - dy)


def grown(shape, d):
    """The shape widened by about `d` pixels (for soft edges behind glyphs)."""
    offsets = [(d * math.cos(a), d * math.sin(a)) for a in (i * math.pi / 4 for i in range(8))]
    return lambda px, py: shape(px, py) or any(shape(px + ox, py + oy) for ox, oy in offsets)


def vertical(top, bottom, y0, y1):
    def colour(px, py):
        t = min(1.0, max(0.0, (py - y0) / max(1.0, y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


def lighter(c, amount):
    return tuple(v + (255 - v) * amount for v in c)


def glyph(canvas, shape, box):
    """A white glyph with a soft dark edge, readable on light and dark."""
    canvas.paint(grown(shape, 1.0), (0, 0, 0), 0.5, box)
    canvas.paint(shape, WHITE, 0.96, box)


# The caption-button sprites: 729 x 20, close cells 39 x 19 at 0, 40, 80;
# kind k (0 zoom, 1 restore, 2 minimise, 3..6 further) at 120 + 87k + 29s.
def caption_buttons():
    c = Canvas(729, 20)
    for state in range(3):
        x = 40 * state
        box = (x, 0, x + 39, 19)
        if state:
            c.paint(rounded_rect(x + 0.5, 0.5, 38, 18, 3), RED if state == 1 else RED_DARK, 0.92, box)
        cx, cy = x + 19.5, 9.5
        glyph(c, union(segment(cx - 4, cy - 4, cx + 4, cy + 4, 0.8), segment(cx - 4, cy + 4, cx + 4, cy - 4, 0.8)), box)
    for kind in range(7):
        for state in range(3):
            x = 120 + 87 * kind + 29 * state
            box = (x, 0, x + 28, 19)
            if state == 1:
                c.paint(rounded_rect(x + 0.5, 0.5, 27, 18, 3), WHITE, 0.30, box)
            elif state == 2:
                c.paint(rounded_rect(x + 0.5, 0.5, 27, 18, 3), (0, 0, 0), 0.25, box)
            cx, cy = x + 14, 9.5
            if kind == 0:    # zoom: a window
                shape = union(ring(cx - 5, cy - 4.5, 10, 9, 1, 1.2), rounded_rect(cx - 5, cy - 4.5, 10, 2.5, 1))
            elif kind == 1:  # restore: two windows
                shape = union(ring(cx - 2.5, cy - 5.5, 8, 7, 1, 1.2), ring(cx - 5.5, cy - 2.5, 8, 7.5, 1, 1.2))
            elif kind == 2:  # minimise: a bar
                shape = rounded_rect(cx - 5, cy + 1.5, 10, 1.8, 0.8)
            elif kind == 3:  # menu: three bars
                shape = union(*(rounded_rect(cx - 5, cy - 4 + 3.5 * i, 10, 1.6, 0.8) for i in range(3)))
            elif kind == 4:  # down chevron
                shape = union(segment(cx - 4.5, cy - 2, cx, cy + 2.5, 0.8), segment(cx, cy + 2.5, cx + 4.5, cy - 2, 0.8))
            elif kind == 5:  # settings: a ring with a dot
                shape = union(arc(cx, cy, 4.2, 0.8, 0, 359.9), circle(cx, cy, 1.4))
            else:            # skin: a diamond
                shape = polygon([(cx, cy - 5), (cx + 5, cy), (cx, cy + 5), (cx - 5, cy)])
            glyph(c, shape, box)
    return c


# Check boxes: 68 x 17, cells of 17 x 17: unchecked, unchecked hot, checked,
# checked hot.
def check_boxes():
    c = Canvas(68, 17)
    for cell in range(4):
        x = 17 * cell
        box = (x, 0, x + 17, 17)
        checked, hot = cell >= 2, cell % 2 == 1
        outer = rounded_rect(x + 1.5, 1.5, 14, 14, 2.5)
        if checked:
            fill = BLUE_LIGHT if hot else BLUE
            c.paint(outer, vertical(lighter(fill, 0.15), fill, 1.5, 15.5), 1.0, box)
            c.paint(ring(x + 1.5, 1.5, 14, 14, 2.5, 1), BLUE_DARK, 0.9, box)
            mark = union(segment(x + 5, 8.8, x + 7.5, 11.3, 0.95), segment(x + 7.5, 11.3, x + 12.2, 5.6, 0.95))
            c.paint(mark, WHITE, 1.0, box)
        else:
            c.paint(outer, vertical(WHITE, (0xEE, 0xF3, 0xF9) if hot else (0xF2, 0xF2, 0xF2), 1.5, 15.5), 0.97, box)
            c.paint(ring(x + 1.5, 1.5, 14, 14, 2.5, 1), BLUE if hot else GREY, 1.0, box)
    return c


# The message box's background strip, 2 x 160: rows 0-95 the top band (a
# theme-blue caption band over white), rows 76-96 the middle (white), rows
# 129-159 the button bar.
def msgbox_strip():
    c = Canvas(2, 160)
    c.paint(lambda px, py: py < 28, vertical(BLUE_LIGHT, BLUE, 0, 28))
    c.paint(lambda px, py: 28 <= py < 29, BLUE_DARK, 0.6)
    c.paint(lambda px, py: 29 <= py < 129, WHITE)
    c.paint(lambda px, py: 129 <= py < 130, (0xD6, 0xDC, 0xE4))
    c.paint(lambda px, py: 130 <= py, vertical((0xF4, 0xF6, 0xF9), (0xEA, 0xEE, 0xF3), 130, 160))
    return c


# Message-box icons, 200 x 40: error, warning, question, information,
# success, each in a 40 x 40 cell.
def msgbox_icons():
    c = Canvas(200, 40)
    cy = 20
    for cell, colour in enumerate((RED, AMBER, BLUE, BLUE, GREEN)):
        x = 40 * cell
        box = (x, 0, x + 40, 40)
        cx = x + 20
        if cell == 1:
            body = polygon([(cx, 3.5), (x + 37, 35), (x + 3, 35)])
            rim = polygon([(cx, 2), (x + 38.5, 36), (x + 1.5, 36)])
        else:
            body, rim = circle(cx, cy, 16.5), circle(cx, cy, 17.5)
        c.paint(rim, tuple(v * 0.78 for v in colour), 1.0, box)
        c.paint(body, vertical(lighter(colour, 0.25), colour, 3, 37), 1.0, box)
        if cell == 0:    # x
            mark = union(segment(cx - 6.5, cy - 6.5, cx + 6.5, cy + 6.5, 2.2), segment(cx - 6.5, cy + 6.5, cx + 6.5, cy - 6.5, 2.2))
        elif cell == 1:  # !
            mark = union(segment(cx, 14, cx, 24.5, 2.1), circle(cx, 30, 2.2))
        elif cell == 2:  # ?
            mark = union(arc(cx, 15.5, 5.5, 2.0, 180, 90), segment(cx, 21, cx, 23.5, 2.0), circle(cx, 29.5, 2.2))
        elif cell == 3:  # i
            mark = union(circle(cx, 11.5, 2.4), segment(cx, 17.5, cx, 29, 2.2))
        else:            # check mark
            mark = union(segment(cx - 7.5, cy + 0.5, cx - 2.5, cy + 5.5, 2.3), segment(cx - 2.5, cy + 5.5, cx + 8, cy - 6, 2.3))
        c.paint(mark, WHITE, 1.0, box)
    return c


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "caption_buttons.bin").write_bytes(caption_buttons().png()[8:])
    (out / "check_boxes.png").write_bytes(check_boxes().png())
    (out / "msgbox_strip.png").write_bytes(msgbox_strip().png())
    (out / "msgbox_icons.png").write_bytes(msgbox_icons().png())


if __name__ == "__main__":
    main()
