/*
 * Draws a border value onto a surface. The four style values pick fixed colour and width pairs,
 * and any other non-zero value is drawn as a solid outline in that ARGB colour.
 */
#include "toolkit/border.h"

namespace zul::toolkit {

void drawBorder(Surface& s, const Rect& r, uint32_t border, float penWidth, std::optional<Colour> colour) {
  if (border == kBorderNone || r.empty()) return;
  // Corners are the last pixels inside r, hence right() - 1 and bottom() - 1: a 10-wide rect has
  // its right edge at left + 9.
  const Point topLeft{r.left, r.top}, topRight{r.right() - 1, r.top};
  const Point bottomLeft{r.left, r.bottom() - 1}, bottomRight{r.right() - 1, r.bottom() - 1};
  // Top and left take the first colour and width, bottom and right the second.
  auto edges = [&](Colour lightOrDark1, float w1, Colour c2, float w2) {
    s.line(topLeft, topRight, lightOrDark1, w1);
    s.line(topLeft, bottomLeft, lightOrDark1, w1);
    s.line(bottomLeft, bottomRight, c2, w2);
    s.line(topRight, bottomRight, c2, w2);
  };
  const Colour white245 = Colour::fromArgb(245, 255, 255, 255);
  switch (border) {
    case kBorderSunken:
      edges(Colour::fromArgb(160, 0, 0, 0), penWidth, white245, penWidth / 2);
      return;
    case kBorderRaised:
      edges(white245, penWidth / 2, Colour::fromArgb(168, 0, 0, 0), penWidth);
      return;
    case kBorderSolid:
      s.outlineRect(r, colour.value_or(Colour::fromArgb(255, 0x64, 0x64, 0x64)), penWidth);
      return;
    case kBorderDashed:
      // Only this style ignores penWidth.
      s.dashedRect(r, colour.value_or(Colour::fromArgb(120, 0, 0, 0)));
      return;
    default:
      s.outlineRect(r, Colour(border), penWidth);
      return;
  }
}

}  // namespace zul::toolkit
