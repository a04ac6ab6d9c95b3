// A decoded picture: one frame or several with their display times.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/bitmap.h"

namespace zul::toolkit {

struct Image {
  std::vector<Bitmap> frames;        // all the same size; empty: no picture
  std::vector<uint32_t> delaysMs;    // one per frame when there are several

  bool empty() const { return frames.empty() || frames.front().empty(); }
  int width() const { return empty() ? 0 : frames.front().width(); }
  int height() const { return empty() ? 0 : frames.front().height(); }
  const Bitmap& frame(size_t i) const { return frames[i < frames.size() ? i : 0]; }
};

// The per-channel mean over every pixel of the first frame, as a Windows
// colour value (0x00BBGGRR). Pixels count as composed over black, which is
// what converting the picture to a plain bitmap gives; 0 for no picture.
uint32_t AverageColour(const Image& image);

}  // namespace zul::toolkit
