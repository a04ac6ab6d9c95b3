/*
 * Picks black or white for text by sampling the window pixels behind the control at nine grid
 * centres and counting how many are dark.
 */
#include "toolkit/auto_contrast.h"

#include "toolkit/control.h"
#include "toolkit/host.h"

namespace zul::toolkit {

Colour contrastingColour(Control& control, Colour text) {
  const Rect r = control.windowRect();
  Point points[9];
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The centres of the thirds: for width 60 the x values are left+10, left+30 and left+50.
      points[row * 3 + col] = {r.left + (2 * col + 1) * r.width / 6, r.top + (2 * row + 1) * r.height / 6};
    }
  }
  uint32_t behind[9];
  control.host().pixelsBehind(control, points, 9, behind);
  int dark = 0;
  // Pixels are un-premultiplied first, so isDark judges the colour and not its scaled form.
  for (uint32_t p : behind) dark += isDark(Colour(unpremultiply(p))) ? 1 : 0;
  return dark > 4 ? kWhite.withAlpha(text.alpha()) : Colour(0).withAlpha(text.alpha());
}

}  // namespace zul::toolkit
