// Colours of the toolkit: 32-bit ARGB with straight (not premultiplied)
// alpha, as controls store them. Pixels in bitmaps are premultiplied
// (bitmap.h); `premultiplied()` converts.
#pragma once

#include <cstdint>

namespace zul::toolkit {

struct Colour {
  uint32_t argb = 0;  // 0xAARRGGBB; 0 is fully transparent

  constexpr Colour() = default;
  constexpr explicit Colour(uint32_t value) : argb(value) {}
  static constexpr Colour fromArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return Colour((uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
  }

  constexpr uint8_t alpha() const { return static_cast<uint8_t>(argb >> 24); }
  constexpr uint8_t red() const { return static_cast<uint8_t>(argb >> 16); }
  constexpr uint8_t green() const { return static_cast<uint8_t>(argb >> 8); }
  constexpr uint8_t blue() const { return static_cast<uint8_t>(argb); }
  constexpr Colour withAlpha(uint8_t a) const { return Colour((argb & 0x00FFFFFFu) | (uint32_t{a} << 24)); }

  // The premultiplied pixel value of this colour.
  uint32_t premultiplied() const;

  friend constexpr bool operator==(Colour, Colour) = default;
};

// From a Windows colour value (0x00BBGGRR) and an alpha: red and blue swap
// places. An alpha of 255 is stored as 254, so that no colour made this way
// reads as the all-ones value -1 that means "not given" in look settings.
Colour fromWindowsColour(uint32_t bgr, uint8_t alpha = 255);
// Back to 0x00BBGGRR; the alpha is dropped.
uint32_t toWindowsColour(Colour c);

// True when 0.299 red + 0.587 green + 0.114 blue is below 192 (alpha ignored).
bool isDark(Colour c);

// Colours the toolkit uses as defaults.
inline constexpr Colour kDefaultTextColour = Colour::fromArgb(210, 0, 0, 0);
inline constexpr Colour kDefaultFrameColour = Colour::fromArgb(80, 0, 0, 0);
inline constexpr Colour kWhite = Colour::fromArgb(255, 255, 255, 255);
inline constexpr Colour kTransparent = Colour(0);

}  // namespace zul::toolkit
