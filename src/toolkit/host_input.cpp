// The host's mouse and keyboard handling: hit testing, capture and clicks,
// hover, focus, Tab, Enter and Space, Alt mnemonics.
#include <algorithm>

#include "toolkit/caption_text.h"
#include "toolkit/host.h"

namespace zul::toolkit {
namespace {

constexpr uint32_t kMouseMove = 512, kLeftDown = 513, kLeftUp = 514, kLeftDoubleClick = 515, kRightDown = 516,
                   kRightUp = 517;
constexpr uint32_t kKeyDownMessage = 256;
constexpr WParam kTab = 9, kEnter = 13, kSpace = 32;
constexpr int kShiftKey = 16;
// Double clicks on the background this close to the top zoom the window.
constexpr int kCaptionBandHeight = 30;

}  // namespace

// The Dispatch keeps controls destroyed by handlers allocated until this call returns, so
// comparing their pointers with alive() and controlAt() stays meaningful.
void Host::mouseMessage(uint32_t message, WParam w, Point at) {
  Dispatch dispatch(*this);
  // A double click is delivered as a left press with kDoubleClickMark in wParam; only the notice
  // tells the two apart.
  if (message == kLeftDoubleClick) {
    message = kLeftDown;
    w = kDoubleClickMark;
  }
  const LParam l = packPoint(at.x, at.y);
  const auto code = static_cast<EventCode>(message);

  // While a control holds the capture, every message goes to it wherever the pointer is, and only
  // a left release ends the capture.
  if (captured_) {
    Control* holder = captured_;
    holder->deliver(code, w, l);
    if (message != kLeftUp) return;
    notice(HostNotice::kButtonUp, *holder, w, l);
    // A handler may already have released or moved the capture, in which case the port is not
    // released a second time.
    if (captured_ == holder) {
      captured_ = nullptr;
      port_.releaseMouse();
    }
    if (!alive(holder)) return;
    Control* target = controlAt(at);
    // A click needs the release to hit-test to the holder: A pressed at 20,20 and released at
    // 80,80 over B gets no click, A gets kMouseLeft and B kMouseEntered.
    if (target == holder) {
      holder->deliver(EventCode::kClick, w, l);
      notice(HostNotice::kClick, *holder, w, l);
      if (alive(holder)) controlClicked(*holder);
      return;
    }
    if (holder->visible()) {
      holder->deliver(EventCode::kMouseLeft);
      notice(HostNotice::kMouseLeft, *holder, w, l);
    }
    if (target) {
      target->deliver(EventCode::kMouseEntered);
      notice(HostNotice::kMouseEntered, *target, w, l);
    }
    hovered_ = target;
    port_.setCursor(target ? target->cursor() : 0);
    return;
  }

  Control* target = controlAt(at);
  // hovered_ is cleared here and set again at the end, after the deliveries, so a handler that
  // destroys the target leaves nothing stale behind.
  if (target != hovered_) {
    if (hovered_ && hovered_->visible()) {
      Control* left = hovered_;
      left->deliver(EventCode::kMouseLeft);
      notice(HostNotice::kMouseLeft, *left, w, l);
    }
    hovered_ = nullptr;
    if (target && alive(target)) {
      target->deliver(EventCode::kMouseEntered);
      notice(HostNotice::kMouseEntered, *target, w, l);
    }
  }
  // A kMouseLeft or kMouseEntered handler may have destroyed the target.
  if (target && !alive(target)) target = nullptr;
  if (message == kLeftDown && target) {
    // A press is captured when the control answers kCapturesPress with anything other than
    // kNotHandled, or when it is focusable; focusable controls also take the focus on the press.
    const bool takesPress = target->deliver(EventCode::kCapturesPress) != kNotHandled || target->focusable();
    if (takesPress && alive(target)) {
      captured_ = target;
      port_.captureMouse();
    }
    if (target->focusable() && focused_ != target) setFocus(target);
  }
  if (target && alive(target)) {
    target->deliver(code, w, l);
    switch (message) {
      case kLeftDown:
        notice(w == kDoubleClickMark ? HostNotice::kDoubleClick : HostNotice::kButtonDown, *target, w, l);
        break;
      case kLeftUp:
        notice(HostNotice::kButtonUp, *target, w, l);
        break;
      case kRightDown:
        notice(HostNotice::kRightDown, *target, w, l);
        break;
      case kRightUp:
        notice(HostNotice::kRightUp, *target, w, l);
        break;
      default:
        break;
    }
  }
  hovered_ = target && alive(target) ? target : nullptr;
  if (message == kMouseMove) port_.setCursor(hovered_ ? hovered_->cursor() : 0);

  // A press on no control starts a window move; a double click within kCaptionBandHeight of the
  // top with the zoom bit set zooms the window first, and the move still begins.
  if (!target && message == kLeftDown && look_.dragByBackground) {
    if (w == kDoubleClickMark && at.y < kCaptionBandHeight && (look_.styleBits & kCaptionZoom)) {
      port_.windowCommand(WindowCommand::kZoomOrRestore);
    }
    port_.windowCommand(WindowCommand::kBeginMove);
  }
}

void Host::mouseLeftWindow() {
  // While a control holds the capture, hover is handled by the capture path, so leaving the window
  // changes nothing.
  if (captured_ || !hovered_) return;
  Dispatch dispatch(*this);
  Control* left = hovered_;
  hovered_ = nullptr;
  if (left->visible()) {
    left->deliver(EventCode::kMouseLeft);
    notice(HostNotice::kMouseLeft, *left, 0, 0);
  }
}

void Host::captureLost() {
  if (!captured_) return;
  Dispatch dispatch(*this);
  Control* holder = captured_;
  // Both pointers are cleared before the delivery, so the handler sees no capture, and no click
  // follows.
  captured_ = nullptr;
  hovered_ = nullptr;
  holder->deliver(EventCode::kMouseLeft);
  notice(HostNotice::kMouseLeft, *holder, 0, 0);
}

bool Host::keyMessage(uint32_t message, WParam w, LParam l) {
  Dispatch dispatch(*this);
  int32_t answer = kNotHandled;
  // The focused control sees every message first; Tab, Enter and Space are only acted on for a
  // key-down it left unhandled.
  if (focused_) answer = focused_->deliver(static_cast<EventCode>(message), w, l);
  if (message != kKeyDownMessage || answer != kNotHandled) return answer != kNotHandled;
  if (w == kTab) {
    moveFocusByTab(port_.keyHeld(kShiftKey));
    return true;
  }
  // The focused control must be shown and enabled up its tree; otherwise Enter and Space fall
  // through unhandled.
  if ((w == kEnter || w == kSpace) && focused_ && focused_->shown() && focused_->enabledInTree()) {
    clickFromKeyboard(*focused_);
    return true;
  }
  return false;
}

void Host::moveFocusByTab(bool backwards) {
  if (controls_.empty()) return;
  const auto count = static_cast<ptrdiff_t>(controls_.size());
  // The focused control's top-level ancestor; -1 (before the first) when
  // nothing has the focus.
  ptrdiff_t start = backwards ? count : -1;
  // The start is the index of the focused control's top-level ancestor, so Tab never descends into
  // children.
  if (focused_) {
    const Control* top = focused_;
    while (top->parent()) top = top->parent();
    for (ptrdiff_t i = 0; i < count; ++i) {
      if (controls_[i].get() == top) start = i;
    }
  }
  const ptrdiff_t step = backwards ? -1 : 1;
  for (ptrdiff_t n = 1; n <= count; ++n) {
    // C++ remainders keep the sign of the dividend, hence the second modulo: with count 6, start
    // 2, going backwards with n 3 gives (-1 % 6 + 6) % 6 = 5. The walk wraps and may end back at
    // the start itself.
    const ptrdiff_t i = ((start + step * n) % count + count) % count;
    Control& c = *controls_[i];
    // Controls of kind 1 are never given the focus by Tab.
    if (!c.visible() || !c.focusable() || c.disabled() || c.kind() == 1) continue;
    setFocus(&c);
    return;
  }
}

void Host::clickFromKeyboard(Control& c) {
  c.deliver(EventCode::kClick);
  notice(HostNotice::kClick, c, 0, 0);
  // The kClick handler may have destroyed the control, in which case the callback is skipped.
  if (alive(&c)) controlClicked(c);
}

bool Host::mnemonic(const Text& gbkCharacter) {
  Dispatch dispatch(*this);
  // shownControls gives drawing order with parents first, so the earliest match wins and hidden
  // subtrees are never searched.
  for (Control* c : shownControls()) {
    if (!c->enabledInTree() || !sameMnemonic(c->mnemonic(), gbkCharacter)) continue;
    clickFromKeyboard(*c);
    return true;
  }
  return false;
}

}  // namespace zul::toolkit
