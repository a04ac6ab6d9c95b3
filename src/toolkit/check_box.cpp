/*
 * Paints the check box from the built-in check-box cells plus its caption, and toggles on click.
 * setChecked notifies accessibility before redrawing. The click is consumed here rather than
 * passed to ButtonBase.
 */
#include "toolkit/check_box.h"

#include <algorithm>

#include "toolkit/border.h"
#include "toolkit/builtin_images.h"
#include "toolkit/host.h"

namespace zul::toolkit {
namespace {

constexpr int kCaptionLeft = 24;

}  // namespace

CheckBox::CheckBox(Host& host, const Rect& rect, const Text& caption, Checked checked, ButtonOptions options)
    : ButtonBase(host, rect, caption, std::move(options)), checked_(checked == Checked::kYes) {
  setKind(kKind);
}

void CheckBox::setChecked(bool checked) {
  // Setting the current value does nothing: no event and no redraw.
  if (checked == checked_) return;
  checked_ = checked;
  host().port().accessibilityEvent(AccessibilityEvent::kStateChange, *this);
  redraw();
}

int32_t CheckBox::onEvent(EventCode code, WParam w, LParam l) {
  if (code == EventCode::kClick) {
    setChecked(!checked_);
    return 0;
  }
  return ButtonBase::onEvent(code, w, l);
}

uint32_t CheckBox::accessibleStates() const { return ButtonBase::accessibleStates() | (checked_ ? uint32_t{kAccessibleChecked} : 0u); }

Text CheckBox::accessibleDefaultAction() const {
  return checked_ ? "\xC7\xE5\xB3\xFD" : "\xD1\xA1\xD6\xD0";  // 清除 / 选中
}

void CheckBox::paint(Surface& s) {
  const BuiltinImages* images = host().images();
  if (images && !images->checkBoxes.empty()) {
    // Hot and pressed both use the hot cell; focused shows the normal cell.
    const CellState cell = state() == ButtonState::kHot || state() == ButtonState::kPressed ? CellState::kHot
                                                                                             : CellState::kNormal;
    const Rect from = checkBoxCell(checked_, cell);
    // The 17 × 17 cell is centred in a 20-wide strip at x 4, and integer division puts it at x 5.
    const Rect area{4, 4, 20, height() - 8};
    s.drawImage(images->checkBoxes.frame(0).view(),
                {area.left + (area.width - from.width) / 2, area.top + (area.height - from.height) / 2, from.width,
                 from.height},
                from);
  }
  TextFormat format = captionFormat();
  format.horizontal = Alignment::kNear;
  // The caption width clamps to 0 when the control is narrower than 24.
  const Rect caption{kCaptionLeft, 0, std::max(0, width() - kCaptionLeft), height()};
  s.drawText(text(), caption, options().font, captionColour(), format);
  if (host().focused() != this || text().empty()) return;
  // The focus cue hugs the caption's text.
  const Size measured = s.measureText(text(), options().font, caption.width, format);
  const int textTop = (height() - measured.height) / 2;
  // The cue starts 2 pixels left of and above the text and is 3 pixels larger than it each way.
  Rect cue{kCaptionLeft - 2, textTop - 2, std::min(measured.width, caption.width) + 3, measured.height + 3};
  // Keeps the cue off the right edge. A width of 100 and 80-pixel text give a cue 83 wide ending
  // at 105, past 92, so it shrinks to 76 and ends at 98.
  if (cue.right() > width() - 8) cue.width = width() - 2 - cue.left;
  drawBorder(s, cue, kBorderDashed);
}

}  // namespace zul::toolkit
