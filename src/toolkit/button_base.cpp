/*
 * Holds the options and visual state shared by buttons and check boxes, and turns mouse and focus
 * events into state changes. Each change stores the state and redraws. Fading changes first set
 * the control's transition steps so the redraw is animated. Derived classes read state(),
 * captionColour() and captionFormat() when they paint.
 */
#include "toolkit/button_base.h"

#include "toolkit/auto_contrast.h"
#include "toolkit/host.h"

namespace zul::toolkit {
namespace {

constexpr int kFadeSteps = 4;

}  // namespace

ButtonBase::ButtonBase(Host& host, const Rect& rect, const Text& caption, ButtonOptions options)
    : Control(host, rect, options.base), options_(std::move(options)) {
  // Every button starts focusable, and press and release handling depends on it.
  setFocusable(true);
  setText(caption);
}

void ButtonBase::setTextColour(Colour c) {
  options_.textColour = c;
  redraw();
}
void ButtonBase::setFont(const Font& font) {
  options_.font = font;
  redraw();
}
void ButtonBase::setImage(Image image) {
  options_.image = std::move(image);
  redraw();
}
void ButtonBase::setFaceStyle(int faceStyle) {
  options_.faceStyle = faceStyle;
  redraw();
}
void ButtonBase::setAutoContrast(AutoContrast a) {
  options_.autoContrast = a;
  redraw();
}

// An explicit face style wins over the host look; only the value kSquareFace gives square corners.
bool ButtonBase::rounded() const { return options_.faceStyle.value_or(host().look().buttonFaceStyle) != kSquareFace; }

Colour ButtonBase::captionColour() {
  return options_.autoContrast == AutoContrast::kOn ? contrastingColour(*this, options_.textColour) : options_.textColour;
}

TextFormat ButtonBase::captionFormat() {
  TextFormat f;
  f.horizontal = Alignment::kCentre;
  f.vertical = Alignment::kCentre;
  f.wrapping = Wrapping::kSingleLine;
  f.hotkey = Hotkey::kShow;
  return f;
}

void ButtonBase::show(ButtonState state) {
  state_ = state;
  redraw();
}

void ButtonBase::fadeTo(ButtonState state) {
  // The steps are set before the redraw so that it fades. kTransitionFinished resets them to 0, so
  // later presses and focus changes show at once.
  setTransitionSteps(kFadeSteps);
  show(state);
}

int32_t ButtonBase::onEvent(EventCode code, WParam w, LParam l) {
  switch (code) {
    case EventCode::kLeftDown:
      // Focus gain is shown whether or not the control is focusable; press and release are shown
      // only when it is.
      if (focusable()) show(ButtonState::kPressed);
      break;
    case EventCode::kLeftUp:
      if (focusable()) show(ButtonState::kHot);
      break;
    case EventCode::kFocusGained:
      show(ButtonState::kFocused);
      break;
    case EventCode::kMouseEntered:
      fadeTo(ButtonState::kHot);
      break;
    case EventCode::kMouseLeft:
    case EventCode::kFocusLost:
      fadeTo(ButtonState::kNormal);
      break;
    case EventCode::kTransitionFinished:
      setTransitionSteps(0);
      break;
    default:
      // Handled events return 0 without reaching Control::onEvent.
      return Control::onEvent(code, w, l);
  }
  return 0;
}

Text ButtonBase::accessibleDefaultAction() const { return "\xB0\xB4\xCF\xC2"; }  // 按下

uint32_t ButtonBase::accessibleStates() const {
  switch (state_) {
    case ButtonState::kPressed:
      return kAccessiblePressed;
    case ButtonState::kHot:
      return kAccessibleHot;
    default:
      // kNormal and kFocused report no state bits.
      return 0;
  }
}

}  // namespace zul::toolkit
