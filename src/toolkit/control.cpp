/*
 * Implements the base control's state changes, event delivery and drawing. Setters store the new
 * value, tell the control through deliver, and ask the host to recompose the window rectangle.
 * deliver runs the class's onEvent inside a Host::Dispatch and then the first matching binding.
 * Drawing runs from redraw through deliver(kRedraw) and onEvent to repaint, which clears the
 * bitmap and calls paint. When both steps and interval are set, repaint first snapshots the shown
 * look and starts a timer whose ticks advance transitionCounter_ until endTransition; tasks sent
 * or posted from other threads check host.alive(this) first.
 */
#include "toolkit/control.h"

#include <algorithm>
#include <cstring>

#include "toolkit/caption_text.h"
#include "toolkit/host.h"

namespace zul::toolkit {
namespace {

// The control's address as an integer; repaint, transitionTick and endTransition add 1 to it for
// the transition timer's id.
uintptr_t handleOf(const Control* c) { return reinterpret_cast<uintptr_t>(c); }

}  // namespace

// A negative width or height is stored as 0, and previousRect_ starts equal to the rectangle.
Control::Control(Host& host, const Rect& rect, const ControlOptions& options)
    : host_(host),
      rect_{rect.left, rect.top, std::max(0, rect.width), std::max(0, rect.height)},
      previousRect_(rect_),
      visible_(options.visible),
      cursor_(options.cursor),
      kind_(options.kind),
      transitionIntervalMs_(options.transitionIntervalMs),
      transitionSteps_(std::max(0, options.transitionSteps)),
      transitionStyle_(options.transitionStyle) {}

Control::~Control() = default;

void Control::makeBitmap() {
  // The surface was made over the old bitmap's pixels, so it goes before the bitmap is replaced; a
  // zero-size bitmap gets no surface, and repaint and setText's drawing are then skipped.
  surface_.reset();
  bitmap_ = Bitmap(rect_.width, rect_.height);
  if (!bitmap_.empty()) surface_ = host_.port().surfaceFor(bitmap_.view());
}

Rect Control::windowRect() const {
  Rect r = rect_;
  // Adds each ancestor's offset: a child at 10, 10 under a top-level parent at 40, 0 is at 50, 10
  // in the window.
  for (const Control* p = parent_; p; p = p->parent_) r = r.translated(p->rect_.left, p->rect_.top);
  return r;
}

bool Control::shown() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

bool Control::enabledInTree() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (c->disabled_) return false;
  }
  return true;
}

void Control::setParent(Control* parent) {
  // Walks up from the new parent; finding this control there would make a cycle.
  for (const Control* p = parent; p; p = p->parent_) {
    if (p == this) return;
  }
  if (parent && &parent->host_ != &host_) return;
  // Taken before unlinking, so the area the control leaves is recomposed.
  const Rect before = windowRect();
  std::unique_ptr<Control> self = host_.unlink(*this);
  parent_ = parent;
  host_.siblingsOf(parent).push_back(std::move(self));
  host_.requestCompose(before);
  recompose();
}

void Control::setRect(const Rect& requested) {
  const Rect r{requested.left, requested.top, std::max(0, requested.width), std::max(0, requested.height)};
  if (r == rect_) return;
  const Rect before = windowRect();
  // A pure move keeps the bitmap and its pixels.
  const bool resized = r.size() != rect_.size();
  previousRect_ = rect_;
  rect_ = r;
  if (resized) {
    makeBitmap();
    deliver(EventCode::kResized, static_cast<WParam>(r.width), r.height);
    // The redraw's own recomposition is covered by the two below.
    const bool wasOn = updatesOn_;
    // With updates off, repaint also skips the snapshot, so a resize never starts a transition.
    updatesOn_ = false;
    deliver(EventCode::kRedraw);
    updatesOn_ = wasOn;
  }
  if (!tooltip_.empty()) host_.port().setTooltip(*this, windowRect(), tooltip_);
  // The old area is requested first, then the new one, and only when the control can be seen.
  if (updatesOn_ && shown()) {
    host_.requestCompose(before);
    host_.requestCompose(windowRect());
  }
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  deliver(visible ? EventCode::kShown : EventCode::kHidden);
  host_.port().accessibilityEvent(visible ? AccessibilityEvent::kShow : AccessibilityEvent::kHide, *this);
  // visible_ has already changed, so the parent is checked instead of shown(); hiding then still
  // recomposes the area, which erases the control.
  if (parent_ == nullptr || parent_->shown()) host_.requestCompose(windowRect());
}

void Control::setDisabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  Host& host = host_;
  if (host.focused_ == this) {
    host.focused_ = nullptr;
    // Posted, and checked with alive, because the control may be destroyed before the task runs.
    host.port().post([&host, this] {
      if (host.alive(this)) deliver(EventCode::kFocusLost);
    });
  }
  if (host.captured_ == this) {
    host.captured_ = nullptr;
    host.port().releaseMouse();
  }
  // Posted on every change, whether the control is being disabled or enabled.
  host.port().post([&host, this] {
    if (host.alive(this)) deliver(EventCode::kMouseLeft);
  });
  host.port().accessibilityEvent(AccessibilityEvent::kStateChange, *this);
  recompose();
}

bool Control::hasFocus() {
  const int32_t answer = deliver(EventCode::kHasFocus);
  // kNotHandled means the control did not answer, so the host's focus record decides.
  if (answer == kNotHandled) return host_.focused_ == this;
  return answer != 0;
}

void Control::redraw() { deliver(EventCode::kRedraw); }

void Control::recompose() {
  if (shown()) host_.requestCompose(windowRect());
}

void Control::setText(const Text& text, AlsoTooltip tooltip) {
  text_ = text;
  if (tooltip == AlsoTooltip::kYes) setTooltip(text);
  if (!surface_) return;  // still being created: the first drawing follows
  host_.port().accessibilityEvent(AccessibilityEvent::kNameChange, *this);
  redraw();
}

void Control::setTooltip(const Text& text) {
  tooltip_ = text;
  host_.port().setTooltip(*this, windowRect(), text);
}

Text Control::mnemonic() const { return mnemonicOf(text_); }

Text Control::accessibleName() const { return withoutPrefixes(text_); }

void Control::bind(EventCode code, EventHandler handler) {
  // A replacement keeps the binding's place in the list.
  for (Binding& b : bindings_) {
    if (b.code == code) {
      b.handler = std::move(handler);
      return;
    }
  }
  bindings_.push_back({code, std::move(handler)});
}

void Control::setOpacity(uint8_t opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  deliver(EventCode::kOpacityChanged, opacity);
  recompose();
}

int32_t Control::sendEvent(EventCode code, WParam w, LParam l) {
  if (host_.port().onWindowThread()) return deliver(code, w, l);
  int32_t result = kNotHandled;
  Host& host = host_;
  // Capturing by reference relies on send waiting for the task; result stays kNotHandled if the
  // control is gone.
  host.port().send([&] {
    if (host.alive(this)) result = deliver(code, w, l);
  });
  return result;
}

void Control::postEvent(EventCode code, WParam w, LParam l) {
  Host& host = host_;
  // Captured by value, since post returns before the task runs.
  host.port().post([&host, this, code, w, l] {
    if (host.alive(this)) deliver(code, w, l);
  });
}

void Control::toFront() {
  auto& siblings = host_.siblingsOf(parent_);
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == this; });
  // Rotation moves the control to the end, on top, and keeps the others in order.
  std::rotate(it, it + 1, siblings.end());
  recompose();
}

void Control::toBack() {
  auto& siblings = host_.siblingsOf(parent_);
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == this; });
  // Rotation moves the control to the start, at the bottom.
  std::rotate(siblings.begin(), it, it + 1);
  recompose();
}

void Control::updatesOn() {
  updatesOn_ = true;
  redraw();
}

int32_t Control::deliver(EventCode code, WParam w, LParam l) {
  Host::Dispatch dispatch(host_);
  const int32_t result = onEvent(code, w, l);
  // A double click arrives as kLeftDown with kDoubleClickMark; only the first binding that matches
  // either code runs.
  const bool doubleClick = code == EventCode::kLeftDown && w == kDoubleClickMark;
  for (const Binding& b : bindings_) {
    if (b.code == code || (doubleClick && b.code == EventCode::kDoubleClick)) {
      // A copy: the handler may bind the code anew while it runs.
      const EventHandler handler = b.handler;
      if (handler) handler(EventArgs{parent_, *this, code, w, l});
      break;
    }
  }
  return result;
}

void Control::doDefaultAction() {
  if (accessibleDefaultAction().empty() || !shown() || !enabledInTree()) return;
  deliver(EventCode::kClick);
  host_.controlClicked(*this);
}

int32_t Control::onEvent(EventCode code, WParam, LParam) {
  if (code == EventCode::kRedraw) {
    repaint();
    return 0;
  }
  return kNotHandled;
}

void Control::repaint() {
  if (!surface_) return;
  Port& port = host_.port();
  // A transition needs both a step count and an interval above 0.
  const bool transition = transitionSteps_ > 0 && transitionIntervalMs_ > 0;
  if (transition) {
    port.stopTimer(handleOf(this) + 1);
    transitionImage_ = Bitmap();
    // With the counter at the step count, composition draws the bitmap itself, so the snapshot
    // holds the current look rather than a slide in progress.
    transitionCounter_ = transitionSteps_;
    if (updatesOn_ && shown() && host_.isAttached()) host_.snapshot(*this, &transitionImage_);
  }
  PixelView pixels = bitmap_.view();
  // Clears to transparent, as paint expects.
  std::memset(pixels.pixels, 0, sizeof(uint32_t) * static_cast<size_t>(pixels.width) * pixels.height);
  paint(*surface_);
  // A control that cannot be seen drops the snapshot, so no transition starts.
  if (!updatesOn_ || !shown()) {
    transitionImage_ = Bitmap();
    transitionCounter_ = 0;
    return;
  }
  // Without a snapshot the new look is recomposed at once.
  if (transitionImage_.empty()) {
    recompose();
    return;
  }
  // Composition now shows step 0; the first tick moves it to step 1.
  transitionCounter_ = 0;
  deliver(EventCode::kTransitionStarted);
  port.startTimer(handleOf(this) + 1, transitionIntervalMs_);
}

void Control::transitionTick() {
  // A tick without a snapshot only stops the timer.
  if (transitionImage_.empty()) {
    host_.port().stopTimer(handleOf(this) + 1);
    return;
  }
  ++transitionCounter_;
  recompose();
  // The last recompose runs with the counter equal to the steps, so composition shows the plain
  // bitmap before the transition ends.
  if (transitionCounter_ >= transitionSteps_) endTransition();
}

void Control::endTransition() {
  host_.port().stopTimer(handleOf(this) + 1);
  transitionImage_ = Bitmap();
  transitionCounter_ = 0;
  deliver(EventCode::kTransitionFinished);
}

}  // namespace zul::toolkit
