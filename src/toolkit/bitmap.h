// 32-bit premultiplied ARGB pixel buffers and the pixel operations that
// composition is made of.
//
// A pixel is 0xAARRGGBB with red, green and blue already multiplied by
// alpha / 255, rows top to bottom, which is also the memory layout of a
// top-down 32-bit DIB section and of GDI+'s PixelFormat32bppPARGB.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/geometry.h"

namespace zul::toolkit {

// Straight ARGB to a premultiplied pixel and back (rounded to nearest).
uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t pixel);

// Pixels someone else owns (a DIB section, a control's bitmap). `stride` is
// in pixels. A default view has no pixels.
struct PixelView {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  Rect bounds() const { return {0, 0, width, height}; }
  uint32_t* row(int y) const { return pixels + static_cast<intptr_t>(y) * stride; }
  uint32_t& at(int x, int y) const { return row(y)[x]; }
};

// An owned, zero-initialised (transparent) pixel buffer.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  PixelView view() { return {pixels_.data(), width_, height_, width_}; }
  PixelView view() const { return {const_cast<uint32_t*>(pixels_.data()), width_, height_, width_}; }
  uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  uint32_t* data() { return pixels_.data(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Source-over of `src`'s pixels `from` (a rectangle of src) drawn with its
// top-left corner at `at` in `dst`, scaled by the constant `opacity`
// (0-255), touching only pixels inside `clip` and `dst`.
void blendPixels(const PixelView& dst, Point at, const PixelView& src, Rect from, Rect clip, uint8_t opacity);

// The same pixels replaced instead of blended.
void copyPixels(const PixelView& dst, Point at, const PixelView& src, Rect from, Rect clip);

// dst = dst × (255 − weight) / 255 + src × weight / 255 for every channel:
// a cross-fade that reaches `src` exactly at weight 255.
void mixPixels(const PixelView& dst, Point at, const PixelView& src, Rect from, Rect clip, uint8_t weight);

// Source-over of one premultiplied pixel value over `area` ∩ dst.
void fillPixels(const PixelView& dst, Rect area, uint32_t pixel);

// Source-over of premultiplied `src` on premultiplied `dst`, scaled by `opacity`.
uint32_t blendPixel(uint32_t dst, uint32_t src, uint8_t opacity);

}  // namespace zul::toolkit
