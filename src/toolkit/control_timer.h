// The id of a control's own window timer: the control's handle, which the
// host matches when the timer expires (Host::timer delivers kTimer to it).
#pragma once

#include <cstdint>

#include "toolkit/control.h"

namespace zul::toolkit {

inline uintptr_t ownTimerId(const Control& control) { return reinterpret_cast<uintptr_t>(&control); }

// A mouse event's point (window pixels in lParam) relative to `control`.
inline Point localPoint(const Control& control, LParam l) {
  const Rect r = control.windowRect();
  return {pointX(l) - r.left, pointY(l) - r.top};
}

}  // namespace zul::toolkit
