/*
 * Draws into an in-memory pixel buffer with a fake font in which every character is a plain block,
 * so pixel positions can be predicted exactly: a 12-pixel font gives 6-pixel ASCII advances,
 * 12-pixel double-byte advances and 15-pixel lines. Text first goes through shape, which turns
 * bytes into glyphs, then through layout, which breaks them into lines; drawText places and trims
 * those lines, and measureText only sizes them. Every drawing call clips against a stack of
 * rectangles kept by pushClip and popClip. clipRect_ is the intersection of all of them, and
 * roundedClips_ counts the ones with rounded corners, so the per-pixel corner test runs only while
 * one exists.
 */
#include "toolkit/memory_surface.h"

#include <algorithm>
#include <cmath>

namespace zul::toolkit {
namespace {

// One character of the fake font.
struct Glyph {
  int advance = 0;
  bool ink = false;        // drawn as a block (not a space)
  bool underline = false;  // the hotkey character
  bool breakAfter = false; // a line may end after it (space, CJK character)
  bool newline = false;    // the text's own line break
};

// A run of glyphs [begin, end) and the width it takes; trimming in drawText can move end and width
// inward.
struct Line {
  size_t begin = 0, end = 0;  // glyph indices
  int width = 0;
};

// Both metrics are at least 1, so a font of size 0 still advances and still has lines.
int asciiAdvance(const Font& f) { return std::max(1, f.sizePx / 2); }
int fakeLineHeight(const Font& f) { return std::max(1, f.sizePx + f.sizePx / 4); }

// Turns bytes into one glyph per visible character, per line break or per double-byte pair; a
// hotkey '&' produces no glyph of its own.
std::vector<Glyph> shape(const Text& text, const Font& font, Hotkey hotkey) {
  std::vector<Glyph> glyphs;
  bool underlineNext = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // An '&' just after a marker is taken literally, so "&&" and "&&&" never mark twice in a row.
    if (b == '&' && hotkey != Hotkey::kNone && !underlineNext) {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        ++i;  // "&&" is one "&"
      } else {
        // A lone '&' is always dropped; only kShow underlines the glyph after it, and the other
        // hotkey modes just hide the marker.
        underlineNext = hotkey == Hotkey::kShow;
        continue;
      }
    }
    Glyph g;
    // "\r\n" becomes one newline glyph, not two.
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (b == '\r' || b == '\n') {
      g.newline = true;
    } else if (isGbkLeadByte(b) && i + 1 < text.size()) {
      ++i;
      g.advance = font.sizePx;
      g.ink = true;
      g.breakAfter = true;
    } else {
      g.advance = asciiAdvance(font);
      g.ink = b != ' ' && b != '\t';
      g.breakAfter = !g.ink;
    }
    // The underline goes to the next non-newline glyph only; the flag is cleared after any glyph.
    g.underline = underlineNext && !g.newline;
    underlineNext = false;
    glyphs.push_back(g);
  }
  return glyphs;
}

// Greedy line breaking; `maxWidth` <= 0 breaks only at the text's own breaks.
std::vector<Line> layout(const std::vector<Glyph>& glyphs, int maxWidth, Wrapping wrapping) {
  std::vector<Line> lines;
  Line line;
  size_t lastBreak = 0;  // glyph index after which the current line may end; 0 = none
  int widthAtBreak = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    if (g.newline) {
      line.end = i;
      lines.push_back(line);
      line = {i + 1, i + 1, 0};
      lastBreak = 0;
      continue;
    }
    const bool wraps = wrapping == Wrapping::kWords && maxWidth > 0;
    // A break needs a glyph already on the line and an inked glyph to overflow, so spaces hang
    // past the width and never start a line.
    if (wraps && line.width + g.advance > maxWidth && i > line.begin && g.ink) {
      if (lastBreak > line.begin) {
        // Back to the last break opportunity; the glyphs after it move on.
        line.end = lastBreak;
        // Example at width 30 with 6-pixel glyphs, "ab cde": 'e' would reach 36, so the line "ab"
        // of width 12 is cut (the space is excluded), and "cd" moves on with width 12.
        line.width = widthAtBreak;
        lines.push_back(line);
        int carried = 0;
        for (size_t k = lastBreak; k < i; ++k) carried += glyphs[k].advance;
        line = {lastBreak, lastBreak, carried};
      } else {
        // No break opportunity on the line: the word is cut just before the overflowing glyph.
        line.end = i;
        lines.push_back(line);
        line = {i, i, 0};
      }
      lastBreak = 0;
    }
    line.width += g.advance;
    line.end = i + 1;
    if (g.breakAfter) {
      lastBreak = i + 1;
      widthAtBreak = line.width;
      // Trailing spaces do not count towards the line's width.
      if (!g.ink) widthAtBreak -= g.advance;
    }
  }
  // The last line is always pushed, so an empty text still gives one line of width 0.
  line.end = glyphs.size();
  lines.push_back(line);
  return lines;
}

}  // namespace

namespace {

// The columns [*x0, *x1) of row y whose pixel centres lie inside `r` with
// corners rounded by `diameter` (pixel
// centres inside the shape count).
void roundRectRow(const Rect& r, int diameter, int y, int* x0, int* x1) {
  *x0 = r.left;
  *x1 = r.right();
  // Rows outside the rectangle give an empty span (x1 == x0).
  if (y < r.top || y >= r.bottom()) {
    *x1 = *x0;
    return;
  }
  if (diameter <= 1) return;
  // The corner radius is capped at half the width and half the height, so a large diameter gives a
  // pill shape.
  const double rad = std::min({diameter / 2.0, r.width / 2.0, r.height / 2.0});
  const double py = y + 0.5;
  double dy = 0;
  // dy is how far the row's pixel centre lies inside a corner band; rows between the two bands
  // keep the full width.
  if (py < r.top + rad) dy = r.top + rad - py;
  if (py > r.bottom() - rad) dy = py - (r.bottom() - rad);
  if (dy == 0) return;
  if (dy > rad) {
    *x1 = *x0;
    return;
  }
  // Example: a 10 × 10 rectangle at x 0 with diameter 10 and row 0: dy 4.5, dx ≈ 2.18, giving
  // columns 3 to 6.
  const double dx = std::sqrt(rad * rad - dy * dy);
  *x0 = std::max(r.left, static_cast<int>(std::ceil(r.left + rad - dx - 0.5)));
  *x1 = std::min(r.right(), static_cast<int>(std::floor(r.right() - rad + dx - 0.5)) + 1);
}

bool insideRoundRect(const Rect& r, int diameter, int x, int y) {
  int x0 = 0, x1 = 0;
  roundRectRow(r, diameter, y, &x0, &x1);
  return x >= x0 && x < x1;
}

}  // namespace

MemorySurface::MemorySurface(const PixelView& target) : target_(target), clipRect_(target.bounds()) {}

// Rounded clips are tested pixel by pixel; square ones are already covered by clipRect_.
bool MemorySurface::inClip(int x, int y) const {
  if (!clipRect_.contains(Point{x, y})) return false;
  if (roundedClips_ == 0) return true;
  for (const Clip& c : clips_) {
    if (c.diameter > 1 && !insideRoundRect(c.rect, c.diameter, x, y)) return false;
  }
  return true;
}

void MemorySurface::plot(int x, int y, uint32_t pixel) {
  // Blends at full opacity, so the pixel's own alpha decides the coverage.
  if (inClip(x, y)) target_.at(x, y) = blendPixel(target_.at(x, y), pixel, 255);
}

void MemorySurface::clear(Colour c) {
  const uint32_t p = c.premultiplied();
  const Rect area = clipRect_;
  for (int y = area.top; y < area.bottom(); ++y) {
    for (int x = area.left; x < area.right(); ++x) {
      // Unlike the fills, this overwrites the pixels instead of blending.
      if (inClip(x, y)) target_.at(x, y) = p;
    }
  }
}

void MemorySurface::fillRect(const Rect& r, Colour c) { fillRoundRect(r, 0, c); }

void MemorySurface::fillSpan(int y, int x0, int x1, uint32_t pixel) {
  // Narrows the span to clipRect_ and to the row span of each rounded clip on the stack.
  if (y < clipRect_.top || y >= clipRect_.bottom()) return;
  x0 = std::max(x0, clipRect_.left);
  x1 = std::min(x1, clipRect_.right());
  for (const Clip& clip : clips_) {
    if (clip.diameter <= 1) continue;
    int c0 = 0, c1 = 0;
    roundRectRow(clip.rect, clip.diameter, y, &c0, &c1);
    x0 = std::max(x0, c0);
    x1 = std::min(x1, c1);
  }
  if (x1 > x0) fillPixels(target_, {x0, y, x1 - x0, 1}, pixel);
}

void MemorySurface::fillRoundRect(const Rect& r, int diameter, Colour c) {
  const Rect area = r.intersection(clipRect_);
  if (area.empty()) return;
  const uint32_t p = c.premultiplied();
  // Fast path: a square fill under square clips is one clipped rectangle.
  if (roundedClips_ == 0 && diameter <= 1) {
    fillPixels(target_, area, p);
    return;
  }
  for (int y = area.top; y < area.bottom(); ++y) {
    int x0 = 0, x1 = 0;
    // Rows are taken from the intersection with the clip, but the spans come from the whole
    // rectangle, so its corners stay where they belong.
    roundRectRow(r, diameter, y, &x0, &x1);
    fillSpan(y, x0, x1, p);
  }
}

void MemorySurface::fillGradient(const Rect& r, Colour from, Colour to, GradientDirection direction) {
  const bool vertical = direction == GradientDirection::kTopToBottom;
  const int steps = (vertical ? r.height : r.width) - 1;
  auto channel = [&](int shift, int i) {
    const int a = (from.argb >> shift) & 0xFF, b = (to.argb >> shift) & 0xFF;
    // Adding ±steps/2 before the division rounds to the nearest value; for example 0 to 255 over 9
    // steps gives 28 at i = 1, and i = steps gives the end colour exactly.
    return static_cast<uint32_t>(steps <= 0 ? a : a + ((b - a) * i + (b > a ? steps / 2 : -steps / 2)) / steps);
  };
  // A length of 1 gives one band in the start colour; a length of 0 draws nothing.
  for (int i = 0; i <= steps; ++i) {
    const uint32_t argb = channel(24, i) << 24 | channel(16, i) << 16 | channel(8, i) << 8 | channel(0, i);
    const Rect band = vertical ? Rect{r.left, r.top + i, r.width, 1} : Rect{r.left + i, r.top, 1, r.height};
    fillRect(band, Colour(argb));
  }
}

void MemorySurface::fillPolygon(const Point* points, size_t count, Colour c) {
  if (count < 3) return;
  int top = points[0].y, bottom = points[0].y;
  for (size_t i = 1; i < count; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  const uint32_t p = c.premultiplied();
  // Even-odd rule at pixel centres, with the vertices at pixel centres too.
  for (int y = top; y <= bottom; ++y) {
    std::vector<double> xs;
    const double sy = y;
    for (size_t i = 0; i < count; ++i) {
      const Point a = points[i], b = points[(i + 1) % count];
      // Edges are half-open in y, so a vertex shared by two edges counts once and horizontal edges
      // never count.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
        xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
      }
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Pixels whose centres lie between each pair of crossings are filled, the ends included.
      for (int x = static_cast<int>(std::ceil(xs[k])); x <= static_cast<int>(std::floor(xs[k + 1])); ++x) plot(x, y, p);
    }
  }
}

void MemorySurface::outlineRect(const Rect& r, Colour c, float penWidth) {
  // A pen thinner than 1 fades the colour instead, for example α200 at 0.5 becomes α100.
  if (penWidth < 1) c = c.withAlpha(static_cast<uint8_t>(std::lround(c.alpha() * std::max(0.0f, penWidth))));
  for (const Rect& band : outlineBands(r, static_cast<int>(std::lround(penWidth)))) fillRect(band, c);
}

void MemorySurface::outlineRoundRect(const Rect& r, int diameter, Colour c) {
  // The ring is one pixel thick: each row fills the outer span minus the span of the rectangle
  // inset by one with diameter − 2.
  const Rect inner = r.inset(1);
  const int innerDiameter = std::max(0, diameter - 2);
  const uint32_t p = c.premultiplied();
  for (int y = r.top; y < r.bottom(); ++y) {
    int o0 = 0, o1 = 0, i0 = 0, i1 = 0;
    roundRectRow(r, diameter, y, &o0, &o1);
    roundRectRow(inner, innerDiameter, y, &i0, &i1);
    // The rows at the top and bottom have no inner span, so they are filled across.
    if (i1 <= i0) {
      fillSpan(y, o0, o1, p);
    } else {
      fillSpan(y, o0, i0, p);
      fillSpan(y, i1, o1, p);
    }
  }
}

void MemorySurface::dashedRect(const Rect& r, Colour c) {
  for (const Rect& dash : dashRects(r)) fillRect(dash, c);
}

void MemorySurface::line(Point from, Point to, Colour c, float penWidth) {
  // The pen is at least one pixel wide; a width below 1 only lowers the alpha.
  const int t = std::max(1, static_cast<int>(std::lround(penWidth)));
  if (penWidth < 1) c = c.withAlpha(static_cast<uint8_t>(std::lround(c.alpha() * std::max(0.0f, penWidth))));
  const uint32_t p = c.premultiplied();
  const bool steep = std::abs(to.y - from.y) > std::abs(to.x - from.x);
  // Bresenham; a thick pen widens the line across its direction.
  int x0 = from.x, y0 = from.y;
  // Error-term Bresenham for every octant; both end points are drawn.
  const int dx = std::abs(to.x - x0), dy = -std::abs(to.y - y0);
  const int sx = x0 < to.x ? 1 : -1, sy = y0 < to.y ? 1 : -1;
  int err = dx + dy;
  while (true) {
    for (int k = 0; k < t; ++k) {
      // Offsets are centred on the line: a 3-pixel pen gives −1, 0 and 1, a 4-pixel pen −1 to 2.
      const int off = k - (t - 1) / 2;
      if (steep) {
        plot(x0 + off, y0, p);
      } else {
        plot(x0, y0 + off, p);
      }
    }
    if (x0 == to.x && y0 == to.y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void MemorySurface::drawImage(const PixelView& image, const Rect& to, const Rect& from, uint8_t opacity) {
  // A negative width or height in `from` reads the source mirrored.
  if (to.empty() || from.width == 0 || from.height == 0 || !image.pixels) return;
  const Rect area = to.intersection(clipRect_);
  // Nearest source pixel to the centre of each target pixel.
  auto source = [](int i, int length, int start, int extent) {
    const double f = (i + 0.5) / length;
    if (extent > 0) return start + static_cast<int>(f * extent);
    // Mirrored reading counts back from start − 1: with from.left 10 and width −10 into 10 pixels,
    // target 0 reads 9 and target 9 reads 0.
    return start - 1 - static_cast<int>(f * -extent);
  };
  for (int y = area.top; y < area.bottom(); ++y) {
    const int sy = source(y - to.top, to.height, from.top, from.height);
    if (sy < 0 || sy >= image.height) continue;
    for (int x = area.left; x < area.right(); ++x) {
      const int sx = source(x - to.left, to.width, from.left, from.width);
      if (sx < 0 || sx >= image.width || !inClip(x, y)) continue;
      target_.at(x, y) = blendPixel(target_.at(x, y), image.at(sx, sy), opacity);
    }
  }
}

void MemorySurface::drawText(const Text& text, const Rect& box, const Font& font, Colour c, const TextFormat& format) {
  std::vector<Glyph> glyphs = shape(text, font, format.hotkey);
  std::vector<Line> lines = layout(glyphs, box.width, format.wrapping);
  const int lh = fakeLineHeight(font);
  // Keeps as many lines as fit, but at least one: a box 40 high at 15 per line keeps 2.
  if (format.flags & kTextLineLimit) {
    const size_t fit = static_cast<size_t>(std::max(1, box.height / lh));
    if (lines.size() > fit) lines.resize(fit);
  }
  // Trimming with an ellipsis: glyphs are dropped from the end of a line
  // that is too wide until the line and "..." fit.
  const bool ellipsis = format.trimming == Trimming::kEllipsisCharacter ||
                        format.trimming == Trimming::kEllipsisWord || format.trimming == Trimming::kEllipsisPath;
  // The ellipsis takes three ASCII advances, 18 pixels at a 12-pixel font.
  const int dots = 3 * asciiAdvance(font);
  std::vector<bool> trimmed(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& l = lines[i];
    if (format.trimming == Trimming::kNone || l.width <= box.width) continue;
    // Glyphs come off the line until it fits beside the dots, or until it fits the box when the
    // trimming has no ellipsis.
    const int limit = ellipsis ? box.width - dots : box.width;
    while (l.end > l.begin && l.width > limit) l.width -= glyphs[--l.end].advance;
    if (ellipsis) {
      l.width += dots;
      trimmed[i] = true;
    }
  }
  const int total = static_cast<int>(lines.size()) * lh;
  int y = box.top;
  // Text taller than the box gives a negative offset and starts above it.
  if (format.vertical == Alignment::kCentre) y += (box.height - total) / 2;
  if (format.vertical == Alignment::kFar) y += box.height - total;
  const bool clip = !(format.flags & kTextNoClip);
  if (clip) pushClip(box, 0);
  // Each inked glyph is a block one pixel in from each side, 2 below the line top and lh − 5 high;
  // a 12-pixel font gives blocks 4 × 10.
  auto block = [&](int x, int top, int advance) { fillRect({x + 1, top + 2, advance - 2, lh - 5}, c); };
  for (size_t i = 0; i < lines.size(); ++i, y += lh) {
    const Line& l = lines[i];
    int x = box.left;
    if (format.horizontal == Alignment::kCentre) x += (box.width - l.width) / 2;
    if (format.horizontal == Alignment::kFar) x += box.width - l.width;
    for (size_t g = l.begin; g < l.end; ++g) {
      const Glyph& gl = glyphs[g];
      if (gl.ink) block(x, y, gl.advance);
      if (gl.underline) fillRect({x, y + lh - 2, gl.advance, 1}, c);
      x += gl.advance;
    }
    if (trimmed[i]) {
      // The ellipsis is three 2 × 2 dots, one advance apart, at the block's lower edge.
      for (int d = 0; d < 3; ++d) fillRect({x + d * asciiAdvance(font) + 1, y + lh - 5, 2, 2}, c);
    }
  }
  if (clip) popClip();
}

Size MemorySurface::measureText(const Text& text, const Font& font, int maxWidth, const TextFormat& format) {
  const std::vector<Glyph> glyphs = shape(text, font, format.hotkey);
  const std::vector<Line> lines = layout(glyphs, maxWidth, format.wrapping);
  int width = 0;
  // Empty text measures 0 wide and one line high.
  for (const Line& l : lines) width = std::max(width, l.width);
  return {width, static_cast<int>(lines.size()) * fakeLineHeight(font)};
}

int MemorySurface::lineHeight(const Font& font) { return fakeLineHeight(font); }

void MemorySurface::pushClip(const Rect& r, int cornerDiameter) {
  clips_.push_back({r, cornerDiameter});
  // Each push can only narrow the clip.
  clipRect_ = clipRect_.intersection(r);
  if (cornerDiameter > 1) ++roundedClips_;
}

void MemorySurface::popClip() {
  if (clips_.empty()) return;
  if (clips_.back().diameter > 1) --roundedClips_;
  clips_.pop_back();
  // The clip is rebuilt from the buffer bounds and the remaining stack, so popping restores any
  // area the popped clip had removed.
  clipRect_ = target_.bounds();
  for (const Clip& c : clips_) clipRect_ = clipRect_.intersection(c.rect);
}

}  // namespace zul::toolkit
