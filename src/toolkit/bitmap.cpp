/*
 * Pixel operations on 32-bit ARGB values stored with premultiplied alpha. Every drawing function
 * first cuts the source rectangle to the source, moves the target point by the same amount, and
 * lets clipSpan bound the result by the clip and the destination. Only then do they blend, copy,
 * mix or fill row by row. scalePixel is the shared arithmetic: it scales two 8-bit channels per
 * multiply.
 */
#include "toolkit/bitmap.h"

#include <cstring>

namespace zul::toolkit {
namespace {

// x × a / 255, rounded, for x and a in 0..255.
inline uint32_t mul255(uint32_t x, uint32_t a) {
  const uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

// The two channel pairs (alpha, green) and (red, blue) of a pixel scaled by
// a / 255 at once.
inline uint32_t scalePixel(uint32_t p, uint32_t a) {
  uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
  // Adding the high byte before the shift divides by 255 with rounding. For channel 255 and a 128:
  // 32768 + 128 = 32896, and 32896 >> 8 = 128.
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  // Green and alpha were multiplied one byte lower, so masking with 0xFF00FF00 puts the quotients
  // back in their own bytes without a final shift.
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// The pixels of `from` (in src) that land inside both clip and dst when
// drawn at `at`; the result is the destination area, `srcAt` its source.
bool clipSpan(const PixelView& dst, Point at, const PixelView& src, Rect from, Rect clip, Rect* area, Point* srcAt) {
  from = from.intersection(src.bounds());
  const Rect target = Rect{at.x, at.y, from.width, from.height}.intersection(clip).intersection(dst.bounds());
  if (target.empty() || !src.pixels || !dst.pixels) return false;
  *area = target;
  *srcAt = {from.left + (target.left - at.x), from.top + (target.top - at.y)};
  // `from` was cut to src above, so the offset of `at` follows it.
  return true;
}

}  // namespace

uint32_t premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  // scalePixel scales alpha as well, so it is masked off and the original alpha put back.
  return (a << 24) | (scalePixel(argb, a) & 0x00FFFFFFu);
}

uint32_t unpremultiply(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  if (a == 255 || a == 0) return a == 0 ? 0 : pixel;
  auto channel = [&](int shift) {
    const uint32_t c = (pixel >> shift) & 0xFF;
    // Rounded division. For c 64 and a 128: (16320 + 64) / 128 = 128. A channel above alpha would
    // exceed 255 and is clamped.
    const uint32_t v = (c * 255 + a / 2) / a;
    return (v > 255 ? 255 : v) << shift;
  };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}

uint32_t blendPixel(uint32_t dst, uint32_t src, uint8_t opacity) {
  if (opacity != 255) src = scalePixel(src, opacity);
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  // Source over destination in premultiplied form: the destination keeps only the share the
  // source's alpha leaves uncovered.
  return src + scalePixel(dst, 255 - sa);
}

Bitmap::Bitmap(int width, int height)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * height_, 0u) {}

void blendPixels(const PixelView& dst, Point at, const PixelView& src, Rect from, Rect clip, uint8_t opacity) {
  // Pixels of `from` left of or above the source's edge move the target too.
  const Rect cut = from.intersection(src.bounds());
  // For from.left -3 and a source starting at 0, the cut starts at 0 and `at` moves 3 to the
  // right, so the remaining pixels keep their place.
  at = {at.x + (cut.left - from.left), at.y + (cut.top - from.top)};
  Rect area;
  Point s;
  if (opacity == 0 || !clipSpan(dst, at, src, cut, clip, &area, &s)) return;
  for (int y = 0; y < area.height; ++y) {
    uint32_t* d = dst.row(area.top + y) + area.left;
    const uint32_t* p = src.row(s.y + y) + s.x;
    // Same result as blendPixel at full opacity, with the fully transparent pixels skipped.
    if (opacity == 255) {
      for (int x = 0; x < area.width; ++x) {
        const uint32_t sp = p[x];
        const uint32_t sa = sp >> 24;
        if (sa == 255) {
          d[x] = sp;
        } else if (sa != 0) {
          d[x] = sp + scalePixel(d[x], 255 - sa);
        }
      }
    } else {
      for (int x = 0; x < area.width; ++x) d[x] = blendPixel(d[x], p[x], opacity);
    }
  }
}

void copyPixels(const PixelView& dst, Point at, const PixelView& src, Rect from, Rect clip) {
  const Rect cut = from.intersection(src.bounds());
  at = {at.x + (cut.left - from.left), at.y + (cut.top - from.top)};
  Rect area;
  Point s;
  if (!clipSpan(dst, at, src, cut, clip, &area, &s)) return;
  for (int y = 0; y < area.height; ++y) {
    std::memmove(dst.row(area.top + y) + area.left, src.row(s.y + y) + s.x, sizeof(uint32_t) * area.width);
  }
}

void mixPixels(const PixelView& dst, Point at, const PixelView& src, Rect from, Rect clip, uint8_t weight) {
  const Rect cut = from.intersection(src.bounds());
  at = {at.x + (cut.left - from.left), at.y + (cut.top - from.top)};
  Rect area;
  Point s;
  if (weight == 0 || !clipSpan(dst, at, src, cut, clip, &area, &s)) return;
  for (int y = 0; y < area.height; ++y) {
    uint32_t* d = dst.row(area.top + y) + area.left;
    const uint32_t* p = src.row(s.y + y) + s.x;
    // Each term is at most its weight's share of 255, so the two add to at most 255 per channel
    // and never carry into the next byte.
    for (int x = 0; x < area.width; ++x) d[x] = scalePixel(d[x], 255 - weight) + scalePixel(p[x], weight);
  }
}

void fillPixels(const PixelView& dst, Rect area, uint32_t pixel) {
  area = area.intersection(dst.bounds());
  if (area.empty() || !dst.pixels) return;
  const uint32_t sa = pixel >> 24;
  for (int y = 0; y < area.height; ++y) {
    uint32_t* d = dst.row(area.top + y) + area.left;
    // `pixel` is treated as premultiplied: opaque overwrites, fully transparent changes nothing,
    // anything else is drawn over the existing pixels.
    if (sa == 255) {
      for (int x = 0; x < area.width; ++x) d[x] = pixel;
    } else if (sa != 0) {
      for (int x = 0; x < area.width; ++x) d[x] = pixel + scalePixel(d[x], 255 - sa);
    }
  }
}

}  // namespace zul::toolkit
