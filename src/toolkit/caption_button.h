// The buttons of a host's caption bar: close, zoom or restore, minimise
// and four further kinds, each drawn from its three sprite cells (normal,
// hot, pressed). A click asks the window to close, zoom or restore, or
// minimise; the further kinds only deliver the click to their bindings.
#pragma once

#include "toolkit/builtin_images.h"
#include "toolkit/control.h"

namespace zul::toolkit {

class CaptionButton : public Control {
 public:
  // The caption bar's style bit for each kind: kCaptionClose → kClose,
  // kCaptionZoom → kZoom (shown as kRestore while the window is zoomed),
  // kCaptionMinimise → kMinimise, kCaptionExtra1..4 → kExtra1..4.
  CaptionButton(Host& host, const Rect& rect, CaptionButtonKind kind, ControlOptions options = {});

  CaptionButtonKind kind() const { return kind_; }
  // The sprite kind shown now: kRestore for a zoom button of a zoomed window.
  CaptionButtonKind shownKind() const;

  AccessibleRole accessibleRole() const override { return AccessibleRole::kTitleBarButton; }
  Text accessibleName() const override;
  Text accessibleDefaultAction() const override;

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override;
  void paint(Surface& s) override;

 private:
  CaptionButtonKind kind_;
  CellState state_ = CellState::kNormal;
};

}  // namespace zul::toolkit
