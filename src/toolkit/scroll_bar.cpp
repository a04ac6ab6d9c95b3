/*
 * Drives the scroll bar: ScrollBarModel holds position, range and geometry and decides what a
 * press, drag, release or timer tick does, while this control turns events into model calls,
 * starts and stops its own repeat timer, redraws and calls the change handler. Hovering switches
 * between a thumb-only look and the full look with track and arrows, faded in five 60 ms
 * transition steps when hover fade is on.
 */
#include "toolkit/scroll_bar.h"

#include "toolkit/control_timer.h"
#include "toolkit/host.h"

namespace zul::toolkit {
namespace {

constexpr uint32_t kRepeatMs = 100;
constexpr uint32_t kFadeStepMs = 60;
constexpr int kFadeSteps = 5;
constexpr int kCorner = 6;       // corner arcs of track and thumb
constexpr int kArrowCorner = 4;  // of the outline around a hot arrow

constexpr Colour black(uint8_t alpha) { return Colour::fromArgb(alpha, 0, 0, 0); }

// The caller's transition interval is overwritten so that the fade always steps every 60 ms.
ControlOptions withFade(ControlOptions base) {
  base.transitionIntervalMs = kFadeStepMs;
  return base;
}

// A triangle 7 pixels across the bar and 3 deep, pointing out of the bar
// through the side of `r` the arrow sits on, centred in `r`. Built of whole
// pixel columns (3, 5 and 7 long) so that it stays crisp at a faint alpha.
void drawArrow(Surface& s, const Rect& r, ScrollOrientation o, bool first, Colour c) {
  const bool horizontal = o == ScrollOrientation::kHorizontal;
  const int start = horizontal ? r.left : r.top, length = horizontal ? r.width : r.height;
  // Example: a first arrow 17 pixels long starts its columns at start + 7 and grows to 8 and 9; a
  // second arrow's tip is at start + 9 and grows back to 8 and 7. The tip column is the shortest,
  // 3 long.
  const int tip = first ? start + (length - 3) / 2 : start + (length + 3) / 2 - 1;
  const int middle = horizontal ? r.top + r.height / 2 : r.left + r.width / 2;
  for (int i = 0; i < 3; ++i) {
    const int along = first ? tip + i : tip - i, half = 1 + i;
    s.fillRect(horizontal ? Rect{along, middle - half, 1, 2 * half + 1} : Rect{middle - half, along, 2 * half + 1, 1}, c);
  }
}

}  // namespace

ScrollBar::ScrollBar(Host& host, const Rect& rect, const ScrollBarOptions& options)
    : Control(host, rect, withFade(options.base)), model_(options.orientation), hoverFade_(options.hoverFade) {
  model_.resize(rect.width, rect.height);
  model_.setMinimum(options.minimum);
  model_.setMaximum(options.maximum);
  model_.setPosition(options.position);
  model_.setPage(options.page);
  model_.setStep(options.step);
  model_.setNotify(options.notify);
}

void ScrollBar::setPosition(int position) {
  model_.setPosition(position);
  redraw();
}

void ScrollBar::setMinimum(int minimum) {
  model_.setMinimum(minimum);
  redraw();
}

void ScrollBar::setMaximum(int maximum) {
  model_.setMaximum(maximum);
  redraw();
}

void ScrollBar::setPage(int page) {
  model_.setPage(page);
  redraw();
}

void ScrollBar::setStep(int step) {
  model_.setStep(step);
  redraw();
}

void ScrollBar::setNotify(ScrollNotify notify) {
  model_.setNotify(notify);
  redraw();
}

void ScrollBar::setHoverFade(HoverFade fade) {
  hoverFade_ = fade;
  redraw();
}

Text ScrollBar::accessibleName() const {
  return model_.orientation() == ScrollOrientation::kVertical ? "\xB4\xB9\xD6\xB1\xB9\xF6\xB6\xAF\xCC\xF5"  // 垂直滚动条
                                                               : "\xCB\xAE\xC6\xBD\xB9\xF6\xB6\xAF\xCC\xF5";  // 水平滚动条
}

void ScrollBar::changed() {
  // The parent goes first, as the handler type declares.
  if (onChange_) onChange_(parent(), *this, model_.position());
}

void ScrollBar::fadeTo(bool hovered) {
  // Repeated enter or leave messages do nothing. With fade off no transition steps are set and the
  // bar just redraws.
  if (hovered == hovered_) return;
  hovered_ = hovered;
  if (hoverFade_ == HoverFade::kOn) setTransitionSteps(kFadeSteps);
  redraw();
}

int32_t ScrollBar::onEvent(EventCode code, WParam w, LParam l) {
  Port& port = host().port();
  switch (code) {
    case EventCode::kCapturesPress:
      return 1;
    case EventCode::kResized:
      // For a resize, w and l carry the new width and height.
      model_.resize(static_cast<int>(w), static_cast<int>(l));
      return 0;
    case EventCode::kMouseEntered:
      fadeTo(true);
      return 0;
    case EventCode::kMouseLeft:
      hotPart_ = ScrollPart::kNone;
      fadeTo(false);
      return 0;
    case EventCode::kTransitionFinished:
      // Ends the fade so that later redraws happen at once.
      setTransitionSteps(0);
      return 0;
    case EventCode::kLeftDown: {
      const Point p = localPoint(*this, l);
      model_.press(p.x, p.y);
      // The timer starts on any press; the model's tick decides whether it repeats or asks for it
      // to stop.
      port.startTimer(ownTimerId(*this), kRepeatMs);
      redraw();
      return 0;
    }
    case EventCode::kMouseMove: {
      const Point p = localPoint(*this, l);
      // While the thumb is held, only drags that move it redraw; live notification reports every
      // move, otherwise the release reports it.
      if (model_.pressed() == ScrollPart::kThumb) {
        if (model_.drag(p.x, p.y)) {
          redraw();
          if (model_.notify() == ScrollNotify::kLive) changed();
        }
      } else if (const ScrollPart part = model_.partAt(p.x, p.y); part != hotPart_) {
        hotPart_ = part;
        // The hot part shows only in the full look, so the thumb-only look skips the redraw.
        if (fullLook()) redraw();
      }
      return 0;
    }
    case EventCode::kLeftUp: {
      // The timer stops before the release, and the handler runs after the redraw.
      port.stopTimer(ownTimerId(*this));
      const bool notify = model_.release();
      redraw();
      if (notify) changed();
      return 0;
    }
    case EventCode::kTimer: {
      const ScrollBarModel::Tick tick = model_.tick();
      if (tick.stopTimer) port.stopTimer(ownTimerId(*this));
      if (tick.moved) {
        redraw();
        changed();
      }
      return 0;
    }
    default:
      return Control::onEvent(code, w, l);
  }
}

void ScrollBar::paint(Surface& s) {
  const Rect thumb = model_.thumb();
  // Thumb-only look: a fainter thumb, no track and no arrows.
  if (!fullLook()) {
    if (!thumb.empty()) {
      s.fillRoundRect(thumb, kCorner, black(40));
      s.outlineRoundRect(thumb, kCorner, black(30));
    }
    return;
  }
  s.fillRoundRect(model_.track(), kCorner, black(40));
  s.outlineRoundRect(model_.track(), kCorner, black(30));
  if (!thumb.empty()) {
    s.fillRoundRect(thumb, kCorner, black(110));
    s.outlineRoundRect(thumb, kCorner, black(80));
  }
  const ScrollPart pressed = model_.pressed();
  for (const ScrollPart arrow : {ScrollPart::kFirstArrow, ScrollPart::kSecondArrow}) {
    const Rect r = arrow == ScrollPart::kFirstArrow ? model_.firstArrow() : model_.secondArrow();
    // A pressed arrow stays hot even when the mouse leaves it; while any other part is pressed,
    // hovering highlights no arrow.
    const bool hot = pressed == arrow || (pressed == ScrollPart::kNone && hotPart_ == arrow);
    drawArrow(s, r, model_.orientation(), arrow == ScrollPart::kFirstArrow, black(hot ? 140 : 60));
    if (hot) s.outlineRoundRect(r, kArrowCorner, black(160));
  }
}

}  // namespace zul::toolkit
