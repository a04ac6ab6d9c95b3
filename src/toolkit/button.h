// The push button: a face from the face table by state (fill, a gradient
// of the host's theme colour, two outlines, a bottom line), square or
// rounded by the face style, the caption (and image) moved 1 pixel right
// and down while pressed, and a dashed focus rectangle while it has the
// focus.
#pragma once

#include "toolkit/button_base.h"

namespace zul::toolkit {

// Whether a derived class drew the face (and content) itself.
enum class FaceDrawn : uint8_t { kNo, kYes };

class Button : public ButtonBase {
 public:
  Button(Host& host, const Rect& rect, const Text& caption, ButtonOptions options = {});

  AccessibleRole accessibleRole() const override { return AccessibleRole::kPushButton; }

 protected:
  void paint(Surface& s) override;
  // A derived class that draws its own face returns kYes: the standard
  // face, caption and focus rectangle are then left out.
  virtual FaceDrawn paintFace(Surface&, ButtonState) { return FaceDrawn::kNo; }

 private:
  void paintStandardFace(Surface& s, ButtonState state);
  void paintContent(Surface& s, ButtonState state);
};

// The colours of one face-table row, in drawing order: fill, gradient top,
// gradient bottom, outer outline, inner outline, bottom line.
struct FaceColours {
  Colour fill, gradientTop, gradientBottom, outer, inner, bottomLine;
};
FaceColours faceColours(ButtonState state, Colour theme);

}  // namespace zul::toolkit
