// Event codes delivered to controls, the double-click mark, and the shape
// of a bound handler.
//
// Codes below 1024 are the Windows message numbers they stand for, so the
// host forwards a message as the event of the same number.
#pragma once

#include <cstdint>
#include <functional>

namespace zul::toolkit {

class Control;

using WParam = uintptr_t;
using LParam = intptr_t;

enum class EventCode : int32_t {
  kCreated = 1,        // the bitmap exists; sent once
  kDestroying = 2,     // the class releases its own resources
  kRedraw = 15,        // draw the bitmap again
  kKeyDown = 256,
  kKeyUp = 257,
  kChar = 258,
  kSysKeyDown = 260,
  kSysKeyUp = 261,
  kImeComposition = 271,
  kCommand = 273,
  kTimer = 275,        // a window timer whose id is the control's handle
  kMouseMove = 512,    // wParam: Windows mouse-key state; lParam: window x | y << 16
  kLeftDown = 513,     // wParam kDoubleClickMark on the second press of a double click
  kLeftUp = 514,
  kDoubleClick = 515,  // never delivered: a binding for it fires on kLeftDown with the mark
  kRightDown = 516,
  kRightUp = 517,
  kMouseWheel = 522,
  kFocusGained = 10240,
  kFocusLost = 10241,
  kMouseEntered = 10242,
  kMouseLeft = 10243,
  kClick = 10244,
  kResized = 10245,          // wParam new width, lParam new height
  kHidden = 10246,
  kShown = 10247,
  kComposeSelf = 10248,      // question: an answer of 1 or more means the control composed itself
  kCapturesPress = 10250,    // question: anything but -1 means the control takes a left press
  kDisabledLook = 10254,     // question: -1 means draw the disabled control at half opacity
  kHasFocus = 10260,         // question: 1 yes, 0 no, -1 ask the host
  kOpacityChanged = 10261,
  kTransitionStarted = 10263,
  kTransitionFinished = 10264,
};

// The wParam of a kLeftDown that is the second press of a double click.
inline constexpr WParam kDoubleClickMark = 10086;
// The answer of an event procedure that did not handle the event.
inline constexpr int32_t kNotHandled = -1;

// What a bound handler receives. `parent` is null for a top-level control.
struct EventArgs {
  Control* parent;
  Control& control;
  EventCode code;
  WParam wParam;
  LParam lParam;
};
using EventHandler = std::function<void(const EventArgs&)>;

// Packs window coordinates the way mouse messages carry them.
inline LParam packPoint(int x, int y) {
  return static_cast<LParam>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
}
inline int pointX(LParam l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int pointY(LParam l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

}  // namespace zul::toolkit
