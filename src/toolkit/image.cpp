/*
 * Averages each channel over the first frame only, reading red from bits 16–23 and blue from bits
 * 0–7 of each pixel, then packs them reversed with red lowest.
 */
#include "toolkit/image.h"

namespace zul::toolkit {

uint32_t AverageColour(const Image& image) {
  if (image.empty()) return 0;
  const Bitmap& b = image.frames.front();
  uint64_t r = 0, g = 0, bl = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      const uint32_t p = b.pixel(x, y);
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      bl += p & 0xFF;
    }
  }
  const uint64_t n = static_cast<uint64_t>(b.width()) * b.height();
  return static_cast<uint32_t>(r / n) | static_cast<uint32_t>(g / n) << 8 | static_cast<uint32_t>(bl / n) << 16;
}

}  // namespace zul::toolkit
