// A rectangle of whole pixels: the unit of the controls' layout rules, which
// truncate every value to an integer.
#pragma once

namespace zul::toolkit {

struct IntRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  // Half-open: the right and bottom edges are outside.
  bool contains(int x, int y) const { return x >= left && x < right() && y >= top && y < bottom(); }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

}  // namespace zul::toolkit
