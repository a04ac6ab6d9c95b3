// Text that stays readable over any picture: white over a dark
// background, black over a light one.
#pragma once

#include "toolkit/colour.h"

namespace zul::toolkit {

class Control;

// `text` made white or black (keeping its alpha) by what lies behind
// `control` in the window: white when more than 4 of 9 points, the centres
// of a 3 × 3 grid across the control, are dark.
Colour contrastingColour(Control& control, Colour text);

}  // namespace zul::toolkit
