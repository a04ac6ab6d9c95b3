/*
 * Converts colours between the toolkit's straight-alpha ARGB and the Windows 0x00BBGGRR layout,
 * premultiplies them for bitmaps, and tests darkness by weighted brightness.
 */
#include "toolkit/colour.h"

#include "toolkit/bitmap.h"

namespace zul::toolkit {

uint32_t Colour::premultiplied() const { return premultiply(argb); }

Colour fromWindowsColour(uint32_t bgr, uint8_t alpha) {
  const uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  const uint32_t a = alpha == 255 ? 254 : alpha;
  return Colour((a << 24) | (r << 16) | (g << 8) | b);
}

uint32_t toWindowsColour(Colour c) { return uint32_t{c.red()} | (uint32_t{c.green()} << 8) | (uint32_t{c.blue()} << 16); }

// The weights are per thousand, so 192000 is the threshold of 192 scaled by 1000.
bool isDark(Colour c) { return 299u * c.red() + 587u * c.green() + 114u * c.blue() < 192000u; }

}  // namespace zul::toolkit
