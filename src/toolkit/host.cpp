/*
 * Implements the host's control lifetime, focus, hit testing, timers and repaint requests.
 * Controls live in a tree of owning vectors rooted at controls_. create reaches adopt, which links
 * a control in and sends it kCreated and kRedraw; destroy sends kDestroying deepest first, clears
 * the host's pointers through forget and parks the unlinked subtree in graveyard_ until the
 * outermost Dispatch ends. Entry points that deliver events open a Dispatch, so a handler may
 * destroy controls without freeing memory a caller still points at. Repaint requests go through
 * repaints_, which calls back into compose.
 */
#include "toolkit/host.h"

#include <algorithm>

namespace zul::toolkit {
namespace {

// A control's address is its timer id and the address plus one its transition timer id; timer()
// maps ids back with the same conversion.
uintptr_t handleOf(const Control* c) { return reinterpret_cast<uintptr_t>(c); }

// A blue that suits white captions, for hosts with neither a theme colour
// nor a background image.
constexpr Colour kFallbackTheme = Colour::fromArgb(254, 0x2E, 0x7C, 0xD1);

// Pre-order: each control is visited before its children, siblings in list (drawing) order.
template <typename F>
void forEachInTree(const std::vector<std::unique_ptr<Control>>& list, F&& f) {
  for (const auto& c : list) {
    f(*c);
    forEachInTree(c->children(), f);
  }
}

// Pre-order search that stops at the first control for which f is true; an empty list gives false.
template <typename F>
bool anyInTree(const std::vector<std::unique_ptr<Control>>& list, F&& f) {
  for (const auto& c : list) {
    if (f(*c) || anyInTree(c->children(), f)) return true;
  }
  return false;
}

}  // namespace

// The background is rendered at once at the window image's size, but nothing reaches the window
// before attached(), because requestCompose drops areas until then.
Host::Host(Port& port, const BuiltinImages* images, HostLook look)
    : port_(port), images_(images), look_(std::move(look)), repaints_([this](const Rect& r) { compose(r); }) {
  windowImage_ = port_.windowImage();
  client_ = {windowImage_.width, windowImage_.height};
  windowSurface_ = port_.surfaceFor(windowImage_);
  renderBackground();
}

// closing_ is set first so that destroy and any handler it runs request no composition; destroy
// unlinks the front control each pass, so the loop ends with controls_ empty, and the Dispatch
// frees the graveyard as it goes out of scope.
Host::~Host() {
  closing_ = true;
  Dispatch dispatch(*this);
  while (!controls_.empty()) destroy(*controls_.front());
}

void Host::attached() {
  attached_ = true;
  requestCompose({0, 0, client_.width, client_.height}, RepaintPriority::kUrgent);
}

void Host::resized() {
  // The surface was made for the old window image, so it is released before that image is
  // replaced.
  windowSurface_.reset();
  windowImage_ = port_.windowImage();
  client_ = {windowImage_.width, windowImage_.height};
  windowSurface_ = port_.surfaceFor(windowImage_);
  renderBackground();
  if (layoutHook_) layoutHook_(client_);
  if (sizeCallback_) sizeCallback_(client_);
  requestCompose({0, 0, client_.width, client_.height});
}

void Host::setBackgroundImage(Image image) {
  background_ = std::move(image);
  renderBackground();
  redrawAll();
  requestCompose({0, 0, client_.width, client_.height});
}

void Host::setDrawCallback(DrawCallback callback) {
  drawCallback_ = std::move(callback);
  redrawAll();
  requestCompose({0, 0, client_.width, client_.height});
}

// Pointers are collected first because a kRedraw handler may create or destroy controls while the
// vectors are being walked; alive() skips any control destroyed in the meantime.
void Host::redrawAll() {
  Dispatch dispatch(*this);
  std::vector<Control*> all;
  forEachInTree(controls_, [&](Control& c) { all.push_back(&c); });
  for (Control* c : all) {
    if (alive(c)) c->deliver(EventCode::kRedraw);
  }
}

// A zero client size gives an empty bitmap and nothing is drawn; otherwise the background colour
// is filled first and the nine-grid image is drawn over it.
void Host::renderBackground() {
  backgroundPixels_ = Bitmap(client_.width, client_.height);
  if (backgroundPixels_.empty()) return;
  if (look_.backgroundColour) fillPixels(backgroundPixels_.view(), backgroundPixels_.bounds(), look_.backgroundColour->premultiplied());
  if (background_.empty()) return;
  const std::unique_ptr<Surface> s = port_.surfaceFor(backgroundPixels_.view());
  drawNineGrid(*s, background_.frame(0).view(), backgroundPixels_.bounds(), look_.backgroundMargins);
}

// Precedence: the explicit theme colour, then the background image's average colour, then the
// background colour, then the fixed fallback.
Colour Host::themeColour() const {
  if (look_.themeColour) return *look_.themeColour;
  if (!background_.empty()) return fromWindowsColour(AverageColour(background_));
  if (look_.backgroundColour) return look_.backgroundColour->withAlpha(254);
  return kFallbackTheme;
}

// The control is linked into its siblings before makeBitmap and kCreated, so its handlers already
// find it alive and in the tree.
void Host::adopt(Control* parent, std::unique_ptr<Control> owned) {
  Dispatch dispatch(*this);
  Control& c = *owned;
  c.parent_ = parent;
  siblingsOf(parent).push_back(std::move(owned));
  c.makeBitmap();
  c.deliver(EventCode::kCreated);
  c.deliver(EventCode::kRedraw);
}

// Precondition: the control is in its parent's children, or in the top level when parent_ is null;
// destroy checks alive() before calling this.
std::unique_ptr<Control> Host::unlink(Control& control) {
  auto& siblings = siblingsOf(control.parent_);
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &control; });
  std::unique_ptr<Control> owned = std::move(*it);
  siblings.erase(it);
  return owned;
}

void Host::destroy(Control& control) {
  if (!alive(&control)) return;
  Dispatch dispatch(*this);
  // Read before the control leaves the tree, since the area and the shown state are needed for the
  // repaint afterwards.
  const Rect area = control.windowRect();
  const bool wasShown = control.shown();
  // Descendants first: a parent's resources may still be in use by them.
  std::vector<Control*> order;
  forEachInTree(control.children(), [&](Control& c) { order.push_back(&c); });
  // A reversed pre-order puts every child before its parent: children X (with child Y) and Z give
  // X, Y, Z, reversed to Z, Y, X, and the control itself comes last.
  std::reverse(order.begin(), order.end());
  order.push_back(&control);
  for (Control* c : order) c->deliver(EventCode::kDestroying);
  // Forgetting runs after every kDestroying delivery, so focus, hover or capture that a handler
  // sets on a dying control is still cleared.
  for (Control* c : order) forget(*c);
  // The subtree stays allocated until the outermost Dispatch ends; with no delivery under way,
  // that is this call's own Dispatch, when destroy returns.
  graveyard_.push_back(unlink(control));
  if (wasShown && !closing_) requestCompose(area);
}

// Both of the control's timer ids are stopped: its own and its transition timer.
void Host::forget(Control& c) {
  port_.stopTimer(handleOf(&c));
  port_.stopTimer(handleOf(&c) + 1);
  if (!c.tooltip_.empty()) port_.setTooltip(c, {}, {});
  if (focused_ == &c) focused_ = nullptr;
  if (hovered_ == &c) hovered_ = nullptr;
  if (captured_ == &c) {
    captured_ = nullptr;
    port_.releaseMouse();
  }
}

bool Host::alive(const Control* control) const {
  // A full walk of the tree; null, or a control already moved to the graveyard, gives false.
  return control && anyInTree(controls_, [&](const Control& c) { return &c == control; });
}

void Host::setFocus(Control* control) {
  if (control == focused_) return;
  Dispatch dispatch(*this);
  Control* old = focused_;
  focused_ = control;
  if (old) {
    old->deliver(EventCode::kFocusLost);
    notice(HostNotice::kLostFocus, *old, 0, 0);
  }
  // A kFocusLost handler may already have moved the focus elsewhere; the re-check keeps
  // kFocusGained from reaching a control that no longer holds it.
  if (control && focused_ == control) {
    control->deliver(EventCode::kFocusGained);
    notice(HostNotice::kGotFocus, *control, 0, 0);
    port_.accessibilityEvent(AccessibilityEvent::kFocus, *control);
  }
}

void Host::notice(HostNotice n, Control& c, WParam w, LParam l) {
  if (noticeHook_) noticeHook_(n, c, w, l, c.kind());
}

void Host::controlClicked(Control& control) {
  if (clickCallback_) clickCallback_(control);
}

Control* Host::controlAt(Point at) const {
  struct Finder {
    static Control* in(const std::vector<std::unique_ptr<Control>>& list, Point origin, Point at) {
      // Later siblings are drawn on top, so they are tested first; a hidden or disabled control is
      // skipped together with its subtree.
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Control& c = **it;
        if (!c.visible_ || c.disabled_) continue;
        // Child rectangles are relative to their parent's origin, and children are only searched
        // inside the parent's rectangle, so a child's part that sticks out of its parent is never
        // hit.
        const Rect r = c.rect_.translated(origin);
        if (!r.contains(at)) continue;
        Control* deeper = in(c.children_, r.origin(), at);
        return deeper ? deeper : &c;
      }
      return nullptr;
    }
  };
  return Finder::in(controls_, {0, 0}, at);
}

std::vector<Control*> Host::shownControls() const {
  std::vector<Control*> out;
  struct Walker {
    static void walk(const std::vector<std::unique_ptr<Control>>& list, std::vector<Control*>& out) {
      for (const auto& c : list) {
        // A hidden control hides its whole subtree, even children that are themselves visible.
        if (!c->visible()) continue;
        out.push_back(c.get());
        walk(c->children(), out);
      }
    }
  };
  Walker::walk(controls_, out);
  return out;
}

void Host::timer(uintptr_t id) {
  Dispatch dispatch(*this);
  Control* found = nullptr;
  bool transition = false;
  anyInTree(controls_, [&](Control& c) {
    if (handleOf(&c) == id || handleOf(&c) + 1 == id) {
      found = &c;
      transition = handleOf(&c) + 1 == id;
      return true;
    }
    return false;
  });
  // An id that matches no live control is stopped, so a timer whose control is gone stops firing.
  if (!found) {
    port_.stopTimer(id);
  } else if (transition) {
    found->transitionTick();
  } else {
    found->deliver(EventCode::kTimer, id);
  }
}

void Host::requestCompose(const Rect& area, RepaintPriority priority) {
  if (closing_) return;
  // Calls from other threads are re-posted to the window thread and run there through the same
  // checks.
  if (!port_.onWindowThread()) {
    port_.post([this, area, priority] { requestCompose(area, priority); });
    return;
  }
  if (!attached_) return;
  // The area is clipped to the client: {-10, -10, 30, 30} on a 200×100 client becomes {0, 0, 20,
  // 20}.
  repaints_.request(area.intersection({0, 0, client_.width, client_.height}), priority);
}

}  // namespace zul::toolkit
