// What push buttons and check boxes share: the caption with its "&"
// hotkey, text colour, font, optional image, face style, and the visual
// state that follows the mouse and the focus.
//
// State changes: a left press on a focusable button shows kPressed, the
// release kHot, gaining the focus kFocused; the mouse entering fades to
// kHot and leaving (or the focus leaving) fades to kNormal, each fade four
// steps of the transition interval (60 ms); presses and focus show at once.
#pragma once

#include <optional>

#include "toolkit/control.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/text_format.h"

namespace zul::toolkit {

enum class ButtonState : uint8_t { kNormal = 0, kHot = 1, kPressed = 2, kFocused = 3 };

// How a button's face is drawn: 0 square corners, anything else rounded.
inline constexpr int kSquareFace = 0;

struct ButtonOptions {
  Colour textColour = kDefaultTextColour;
  Font font;
  Image image;                    // drawn left of the caption; optional
  std::optional<int> faceStyle;   // default: the host's button face style
  AutoContrast autoContrast = AutoContrast::kOff;
  ControlOptions base = defaultBase();

  // Buttons fade with a 60-millisecond interval.
  static ControlOptions defaultBase() {
    ControlOptions o;
    o.transitionIntervalMs = 60;
    return o;
  }
};

class ButtonBase : public Control {
 public:
  ButtonState state() const { return state_; }
  const ButtonOptions& options() const { return options_; }
  // Each setter redraws.
  void setCaption(const Text& caption) { setText(caption); }
  void setTextColour(Colour c);
  void setFont(const Font& font);
  void setImage(Image image);
  void setFaceStyle(int faceStyle);
  void setAutoContrast(AutoContrast a);
  // Whether the face is drawn with rounded corners.
  bool rounded() const;

  Text accessibleDefaultAction() const override;
  uint32_t accessibleStates() const override;

 protected:
  ButtonBase(Host& host, const Rect& rect, const Text& caption, ButtonOptions options);

  int32_t onEvent(EventCode code, WParam w, LParam l) override;

  // The caption's colour: the text colour, or black or white by what lies
  // behind with automatic contrast on.
  Colour captionColour();
  // The caption's format: one line, centred, "&" underlining.
  static TextFormat captionFormat();

 private:
  void show(ButtonState state);
  void fadeTo(ButtonState state);

  ButtonOptions options_;
  ButtonState state_ = ButtonState::kNormal;
};

}  // namespace zul::toolkit
