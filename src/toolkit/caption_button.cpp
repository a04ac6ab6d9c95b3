/*
 * A caption-bar control that keeps its own normal, hot or pressed cell state from mouse events. It
 * paints the matching sprite cell from the host's built-in images and turns clicks into window
 * commands on the host's port. The zoom kind reads the port's zoomed flag, so its sprite and
 * accessible name switch to restore.
 */
#include "toolkit/caption_button.h"

#include "toolkit/host.h"

namespace zul::toolkit {

CaptionButton::CaptionButton(Host& host, const Rect& rect, CaptionButtonKind kind, ControlOptions options)
    : Control(host, rect, options), kind_(kind) {}

CaptionButtonKind CaptionButton::shownKind() const {
  if (kind_ == CaptionButtonKind::kZoom && host().port().windowZoomed()) return CaptionButtonKind::kRestore;
  return kind_;
}

int32_t CaptionButton::onEvent(EventCode code, WParam w, LParam l) {
  auto show = [&](CellState s) {
    state_ = s;
    redraw();
  };
  switch (code) {
    case EventCode::kCapturesPress:
      // Answers 1 to this query; the events handled below return 0 and skip Control::onEvent.
      return 1;
    case EventCode::kMouseEntered:
    case EventCode::kLeftUp:
      show(CellState::kHot);
      return 0;
    case EventCode::kMouseLeft:
      show(CellState::kNormal);
      return 0;
    case EventCode::kLeftDown:
      show(CellState::kPressed);
      return 0;
    case EventCode::kClick:
      // The command follows kind_, not shownKind(), so a zoom button sends kZoomOrRestore in both
      // looks; the extra kinds send no command here.
      switch (kind_) {
        case CaptionButtonKind::kClose:
          host().port().windowCommand(WindowCommand::kClose);
          break;
        case CaptionButtonKind::kZoom:
        case CaptionButtonKind::kRestore:
          host().port().windowCommand(WindowCommand::kZoomOrRestore);
          break;
        case CaptionButtonKind::kMinimise:
          host().port().windowCommand(WindowCommand::kMinimise);
          break;
        default:
          break;
      }
      return 0;
    default:
      return Control::onEvent(code, w, l);
  }
}

void CaptionButton::paint(Surface& s) {
  const BuiltinImages* images = host().images();
  // Nothing is drawn without the built-in images.
  if (!images || images->captionButtons.empty()) return;
  const Rect cell = captionButtonCell(shownKind(), state_);
  // The cell is drawn at its own size at the control's top-left, whatever the control's size.
  s.drawImage(images->captionButtons.frame(0).view(), {0, 0, cell.width, cell.height}, cell);
}

Text CaptionButton::accessibleName() const {
  switch (shownKind()) {
    case CaptionButtonKind::kClose:
      return "\xB9\xD8\xB1\xD5";  // 关闭
    case CaptionButtonKind::kZoom:
      return "\xD7\xEE\xB4\xF3\xBB\xAF";  // 最大化
    case CaptionButtonKind::kRestore:
      return "\xBB\xB9\xD4\xAD";  // 还原
    case CaptionButtonKind::kMinimise:
      return "\xD7\xEE\xD0\xA1\xBB\xAF";  // 最小化
    default:
      // The extra kinds fall back to the control's text.
      return text();
  }
}

Text CaptionButton::accessibleDefaultAction() const { return "\xB0\xB4\xCF\xC2"; }  // 按下

}  // namespace zul::toolkit
