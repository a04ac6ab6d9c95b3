// Border styles shared by several controls.
//
// A border value is a style or a colour: 0 nothing; 1 sunken (top and left
// edges black α160 at the pen width, bottom and right white α245 at half of
// it); 2 raised (top and left white α245 at half the pen width, bottom and
// right black α168 at the pen width); 3 a solid outline in the given colour
// (default 0x646464 opaque); 4 a dashed outline in the given colour (default
// black α120), the focus cue; any other value is itself an ARGB colour of a
// solid outline (0x50000000: black at alpha 80).
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/colour.h"
#include "toolkit/geometry.h"
#include "toolkit/surface.h"

namespace zul::toolkit {

enum BorderStyle : uint32_t {
  kBorderNone = 0,
  kBorderSunken = 1,
  kBorderRaised = 2,
  kBorderSolid = 3,
  kBorderDashed = 4,
};

// Draws `border` on the outermost pixels of `r`; `colour` is used by the
// solid and dashed styles in place of their defaults.
void drawBorder(Surface& s, const Rect& r, uint32_t border, float penWidth = 1,
                std::optional<Colour> colour = std::nullopt);

}  // namespace zul::toolkit
