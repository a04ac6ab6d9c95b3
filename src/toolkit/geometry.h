// Points, sizes and rectangles of the toolkit, in whole pixels.
//
// A rectangle covers the pixels x in [left, left + width) and y in
// [top, top + height); a width or height of 0 or less is empty.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zul::toolkit {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Distances in from the four edges (nine-grid margins, insets).
struct Insets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }    // first column outside
  int bottom() const { return top + height; }  // first row outside
  bool empty() const { return width <= 0 || height <= 0; }
  Size size() const { return {width, height}; }
  Point origin() const { return {left, top}; }

  bool contains(Point p) const { return p.x >= left && p.x < right() && p.y >= top && p.y < bottom(); }
  bool contains(const Rect& r) const {
    return r.empty() || (!empty() && r.left >= left && r.top >= top && r.right() <= right() && r.bottom() <= bottom());
  }
  bool intersects(const Rect& r) const { return !intersection(r).empty(); }

  // The common part; empty (width or height 0) when there is none.
  Rect intersection(const Rect& r) const {
    const int l = std::max(left, r.left), t = std::max(top, r.top);
    const int rr = std::min(right(), r.right()), b = std::min(bottom(), r.bottom());
    if (rr <= l || b <= t) return {l, t, 0, 0};
    return {l, t, rr - l, b - t};
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  Rect united(const Rect& r) const {
    if (r.empty()) return *this;
    if (empty()) return r;
    const int l = std::min(left, r.left), t = std::min(top, r.top);
    return {l, t, std::max(right(), r.right()) - l, std::max(bottom(), r.bottom()) - t};
  }
  Rect translated(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
  Rect translated(Point p) const { return translated(p.x, p.y); }
  // Shrunk by `d` on every side (grown when negative).
  Rect inset(int d) const { return {left + d, top + d, width - 2 * d, height - 2 * d}; }
  Rect inset(const Insets& i) const {
    return {left + i.left, top + i.top, width - i.left - i.right, height - i.top - i.bottom};
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace zul::toolkit
