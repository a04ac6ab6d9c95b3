#include "toolkit/surface.h"

namespace zul::toolkit {

void drawNineGrid(Surface& s, const PixelView& image, const Rect& to, const Insets& m, uint8_t opacity) {
  if (m == Insets{}) {
    s.drawImage(image, to, image.bounds(), opacity);
    return;
  }
  // Columns and rows of the source and of the target: margin, middle, margin.
  const int sx[4] = {0, m.left, image.width - m.right, image.width};
  const int sy[4] = {0, m.top, image.height - m.bottom, image.height};
  const int tx[4] = {to.left, to.left + m.left, to.right() - m.right, to.right()};
  const int ty[4] = {to.top, to.top + m.top, to.bottom() - m.bottom, to.bottom()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect from{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      const Rect target{tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]};
      if (!from.empty() && !target.empty()) s.drawImage(image, target, from, opacity);
    }
  }
}

}  // namespace zul::toolkit
