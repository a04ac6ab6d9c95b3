// A rectangle outline, optionally filled, with an optional caption set into
// its top edge.
#pragma once

#include <optional>

#include "toolkit/control.h"
#include "toolkit/text_format.h"

namespace zul::toolkit {

struct FrameOptions {
  Colour captionColour = kDefaultTextColour;
  Font font;
  Colour borderColour = kDefaultFrameColour;
  std::optional<Colour> fill;  // a filled panel
  ControlOptions base;
};

class Frame : public Control {
 public:
  Frame(Host& host, const Rect& rect, const Text& caption, FrameOptions options = {});

  void setBorderColour(Colour c);
  void setCaptionColour(Colour c);
  void setFill(std::optional<Colour> fill);

  AccessibleRole accessibleRole() const override { return AccessibleRole::kGrouping; }

 protected:
  void paint(Surface& s) override;

 private:
  FrameOptions options_;
};

}  // namespace zul::toolkit
