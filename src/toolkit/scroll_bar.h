// The scroll bar control that lists and text boxes own: thin, drawn only as
// a thumb until the mouse comes near (hover fade), with arrows that repeat
// every 100 ms while held.
#pragma once

#include <functional>
#include <string>

#include "toolkit/control.h"
#include "toolkit/scroll_bar_model.h"

namespace zul::toolkit {

// How the bar looks when the mouse is elsewhere.
enum class HoverFade : uint8_t { kOff, kOn };

struct ScrollBarOptions {
  int position = 0;
  int minimum = 0;
  int maximum = 100;
  int page = 10;
  int step = 1;
  ScrollNotify notify = ScrollNotify::kLive;
  ScrollOrientation orientation = ScrollOrientation::kHorizontal;
  HoverFade hoverFade = HoverFade::kOn;
  ControlOptions base;  // the bar fades in and out over 60 ms steps of its own
};

class ScrollBar : public Control {
 public:
  // Called with the new position; `parent` first, as bound handlers are.
  using ChangeHandler = std::function<void(Control* parent, ScrollBar& bar, int position)>;

  ScrollBar(Host& host, const Rect& rect, const ScrollBarOptions& options);

  int position() const { return model_.position(); }
  int minimum() const { return model_.minimum(); }
  int maximum() const { return model_.maximum(); }
  int page() const { return model_.page(); }
  int step() const { return model_.step(); }
  ScrollNotify notify() const { return model_.notify(); }
  HoverFade hoverFade() const { return hoverFade_; }
  const ScrollBarModel& model() const { return model_; }

  // Each setter redraws the bar; none calls the change handler.
  void setPosition(int position);
  void setMinimum(int minimum);
  void setMaximum(int maximum);
  void setPage(int page);
  void setStep(int step);
  void setNotify(ScrollNotify notify);
  void setHoverFade(HoverFade fade);
  void setChangeHandler(ChangeHandler handler) { onChange_ = std::move(handler); }

  AccessibleRole accessibleRole() const override { return AccessibleRole::kScrollBar; }
  Text accessibleName() const override;
  Text accessibleValue() const override { return std::to_string(model_.position()); }

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override;
  void paint(Surface& s) override;

 private:
  void changed();
  // The full look (track, arrows) rather than the thumb alone.
  bool fullLook() const { return hoverFade_ == HoverFade::kOff || hovered_ || model_.pressed() != ScrollPart::kNone; }
  void fadeTo(bool hovered);

  ScrollBarModel model_;
  HoverFade hoverFade_;
  bool hovered_ = false;
  ScrollPart hotPart_ = ScrollPart::kNone;
  ChangeHandler onChange_;
};

}  // namespace zul::toolkit
