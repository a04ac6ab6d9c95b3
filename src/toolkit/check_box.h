// The check box: a box from the built-in check-box cells and the caption
// from 24 pixels in; a click toggles it. It reacts to the mouse and focus
// like a button but draws no button face; while focused, a dashed rectangle
// surrounds its caption.
#pragma once

#include "toolkit/button_base.h"

namespace zul::toolkit {

enum class Checked : uint8_t { kNo, kYes };

class CheckBox : public ButtonBase {
 public:
  // The kind/tag of every check box.
  static constexpr int32_t kKind = 10;

  CheckBox(Host& host, const Rect& rect, const Text& caption, Checked checked = Checked::kNo,
           ButtonOptions options = {});

  bool checked() const { return checked_; }
  // Redraws on a change; no click is delivered.
  void setChecked(bool checked);

  AccessibleRole accessibleRole() const override { return AccessibleRole::kCheckBox; }
  uint32_t accessibleStates() const override;
  Text accessibleDefaultAction() const override;

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override;
  void paint(Surface& s) override;

 private:
  bool checked_;
};

}  // namespace zul::toolkit
