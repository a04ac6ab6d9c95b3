// Composition of the window image from the controls' bitmaps, with
// opacity, the disabled look, clipping to parents and transitions.
#include <algorithm>

#include "toolkit/host.h"

namespace zul::toolkit {

void Host::compose(const Rect& area) {
  const Rect r = area.intersection({0, 0, client_.width, client_.height});
  if (r.empty() || closing_) return;
  composeArea(r);
  port_.present(r);
}

void Host::composeArea(const Rect& area) {
  Dispatch dispatch(*this);
  const PixelView target = windowImage_;
  copyPixels(target, area.origin(), backgroundPixels_.view(), area, area);
  if (drawCallback_ && windowSurface_) {
    ClipScope clip(*windowSurface_, area);
    drawCallback_(*windowSurface_, client_);
  }
  stopped_ = false;
  for (size_t i = 0; i < controls_.size() && !stopped_; ++i) composeControl(*controls_[i], {0, 0}, area, target);
}

void Host::composeControl(Control& c, Point parentOrigin, const Rect& clip, const PixelView& target) {
  if (&c == stopAt_) {
    stopped_ = true;
    return;
  }
  if (!c.visible_) return;
  const Rect r = c.rect_.translated(parentOrigin);
  const Rect visible = r.intersection(clip);
  if (visible.empty()) return;
  uint8_t opacity = c.opacity_;
  if (c.disabled_ && c.deliver(EventCode::kDisabledLook) == kNotHandled) opacity /= 2;
  Composition self{target, r, visible, opacity};
  if (c.deliver(EventCode::kComposeSelf, 0, reinterpret_cast<LParam>(&self)) >= 1) {
    // The control drew itself.
  } else if (c.inTransition() && c.transitionCounter_ < c.transitionSteps_) {
    composeTransition(c, r, visible, opacity, target);
  } else {
    blendPixels(target, r.origin(), c.bitmap_.view(), c.bitmap_.bounds(), visible, opacity);
  }
  for (size_t i = 0; i < c.children_.size() && !stopped_; ++i) composeControl(*c.children_[i], r.origin(), visible, target);
}

void Host::composeTransition(Control& c, const Rect& r, const Rect& clip, uint8_t opacity, const PixelView& target) {
  const int n = c.transitionSteps_, k = c.transitionCounter_;
  const PixelView before = c.transitionImage_.view(), after = c.bitmap_.view();
  const Rect all = c.bitmap_.bounds();
  Point old = r.origin(), now = r.origin();
  switch (c.transitionStyle_) {
    case TransitionStyle::kFromTop:
      old.y += k * (r.height / n);
      now.y = old.y - r.height;
      break;
    case TransitionStyle::kFromBottom:
      old.y -= k * (r.height / n);
      now.y = old.y + r.height;
      break;
    case TransitionStyle::kFromLeft:
      old.x += k * (r.width / n);
      now.x = old.x - r.width;
      break;
    case TransitionStyle::kFromRight:
      old.x -= k * (r.width / n);
      now.x = old.x + r.width;
      break;
    case TransitionStyle::kCrossFade:
    default:
      // The new look over what lies beneath, then the old look mixed in by
      // the part of the way still to go.
      blendPixels(target, r.origin(), after, all, clip, opacity);
      mixPixels(target, r.origin(), before, all, clip, static_cast<uint8_t>(255 * (n - k) / n));
      return;
  }
  // The snapshot is the area as it was shown, so it replaces what it covers.
  copyPixels(target, old, before, all, clip);
  blendPixels(target, now, after, all, clip, opacity);
}

void Host::snapshot(Control& c, Bitmap* out) {
  const Rect r = c.windowRect();
  const Rect area = r.intersection({0, 0, client_.width, client_.height});
  if (area.empty()) return;
  // During a composition the window image is already being brought up to
  // date; composing again would nest.
  if (!repaints_.working()) composeArea(area);
  *out = Bitmap(r.width, r.height);
  copyPixels(out->view(), {area.left - r.left, area.top - r.top}, windowImage_, area, out->bounds());
}

void Host::pixelsBehind(const Control& control, const Point* points, size_t count, uint32_t* out) {
  const Rect client{0, 0, client_.width, client_.height};
  Rect area;
  for (size_t i = 0; i < count; ++i) area = area.united(Rect{points[i].x, points[i].y, 1, 1});
  area = area.intersection(client);
  const bool compose = !area.empty() && !repaints_.working();
  if (compose) {
    stopAt_ = &control;
    composeArea(area);
    stopAt_ = nullptr;
  }
  for (size_t i = 0; i < count; ++i) out[i] = client.contains(points[i]) ? windowImage_.at(points[i].x, points[i].y) : 0;
  // Put the window image back as composition leaves it.
  if (compose) composeArea(area);
}

}  // namespace zul::toolkit
