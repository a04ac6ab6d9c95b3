// The caption bar a host shows from its style bits: the window's small icon
// at 11, 11 (16 × 16), the title at top 9 (18 high, white α250 with a glow,
// black or white by contrast, trimmed with an ellipsis), and one caption
// button per set bit 4, 8, 16, 32, 64, 128, 256, placed right to left: the
// first ends 12 pixels from the right edge, close buttons are 39 wide and
// the others 28, all at top 7, 19 high. The buttons follow the right edge
// when the window is resized.
#pragma once

#include <vector>

#include "base/text.h"
#include "toolkit/image.h"

namespace zul::toolkit {

class Host;
class Label;
class Picture;
class CaptionButton;

struct CaptionBar {
  Picture* icon = nullptr;
  Label* title = nullptr;
  std::vector<CaptionButton*> buttons;  // right to left
};

// Creates the caption controls for the host's style bits (as top-level
// controls) and keeps them laid out.
CaptionBar buildCaptionBar(Host& host, const Text& title, Image smallIcon);

}  // namespace zul::toolkit
