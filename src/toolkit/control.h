// The base of every window-less control: its place in the host's tree, its
// rectangle, visibility, focus, text, bound handlers, opacity, transitions
// and its own bitmap.
//
// A control is created by Host::create, which owns it, links it as the
// last child of its parent (or as the last top-level control), makes its
// bitmap, delivers kCreated and draws it. It lives until Host::destroy (or
// the host's end). Rectangles are relative to the parent's top-left corner;
// a top-level control's are window client pixels.
//
// Drawing: a control draws only into its own bitmap, in paint(), which runs
// on kRedraw (redraw()) and whenever a property that shows changes. The host
// then composes the window image from the bitmaps.
//
// Threads: every operation belongs to the window's thread. From another
// thread use sendEvent/postEvent, or Port::send/post to run a task there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/text.h"
#include "toolkit/bitmap.h"
#include "toolkit/events.h"
#include "toolkit/geometry.h"
#include "toolkit/surface.h"

namespace zul::toolkit {

class Host;

// How a transition brings in the new look (see Host composition).
enum class TransitionStyle : uint8_t {
  kCrossFade = 0,
  kFromTop = 1,     // the new look slides down over the old one from the top
  kFromBottom = 2,
  kFromLeft = 3,
  kFromRight = 4,
};

enum class AccessibleRole : uint8_t {
  kStaticText,
  kGraphic,
  kGrouping,
  kPushButton,
  kCheckBox,
  kProgressBar,
  kTitleBarButton,
  kList,
  kListItem,
  kScrollBar,
  kEditableText,
  kMenuItem,
  kSeparator,
};

// Accessible states a control reports beyond those the base knows
// (unavailable, focused, focusable, invisible).
enum AccessibleState : uint32_t {
  kAccessibleChecked = 1,
  kAccessiblePressed = 2,
  kAccessibleHot = 4,
  kAccessibleReadOnly = 8,
  kAccessibleProtected = 16,  // a password
  kAccessibleSelected = 32,   // an element (a list item) in the selection
  kAccessibleFocusedElement = 64,  // the element that has the focus within its control
  kAccessibleOffscreen = 128,      // an element scrolled out of view
};

// A part of a control that assistive technology reads as a child of its own
// (an item of a list).
struct AccessibleElement {
  AccessibleRole role = AccessibleRole::kListItem;
  Text name;
  uint32_t states = 0;  // AccessibleState bits
  Rect rect;            // window client pixels
  Text defaultAction;   // empty when there is none
};

// Creation settings common to every kind; each kind's options hold one.
struct ControlOptions {
  bool visible = true;
  uintptr_t cursor = 0;  // see Port::setCursor
  uint32_t transitionIntervalMs = 0;
  int transitionSteps = 0;
  TransitionStyle transitionStyle = TransitionStyle::kCrossFade;
  int32_t kind = 0;  // the kind/tag passed to notifications; 1 keeps a control out of the Tab order
};

// Whether setting a text also makes it the tooltip.
enum class AlsoTooltip : uint8_t { kNo, kYes };

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Host& host() const { return host_; }
  Control* parent() const { return parent_; }
  // Moves the control to the end of `parent`'s children (null: of the
  // top-level controls) and recomposes. A control cannot become a child of
  // itself or of one of its descendants; such a call changes nothing.
  void setParent(Control* parent);
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }

  Rect rect() const { return rect_; }
  int left() const { return rect_.left; }
  int top() const { return rect_.top; }
  int width() const { return rect_.width; }
  int height() const { return rect_.height; }
  // Moves or resizes. A new size remakes the bitmap, delivers kResized
  // (width, height) and redraws; the old and the new area are recomposed.
  void setRect(const Rect& r);
  void setLeft(int v) { setRect({v, rect_.top, rect_.width, rect_.height}); }
  void setTop(int v) { setRect({rect_.left, v, rect_.width, rect_.height}); }
  void setWidth(int v) { setRect({rect_.left, rect_.top, v, rect_.height}); }
  void setHeight(int v) { setRect({rect_.left, rect_.top, rect_.width, v}); }
  // Where the control was before its last move, relative to the parent.
  Rect previousRect() const { return previousRect_; }
  // The rectangle in window client pixels.
  Rect windowRect() const;

  bool visible() const { return visible_; }
  // kShown / kHidden and a recomposition on a change.
  void setVisible(bool visible);
  // Visible with every ancestor.
  bool shown() const;
  bool disabled() const { return disabled_; }
  // On a change: the focus leaves the control (kFocusLost posted), kMouseLeft
  // is posted and the area recomposed.
  void setDisabled(bool disabled);
  // Enabled with every ancestor.
  bool enabledInTree() const;
  bool focusable() const { return focusable_; }
  void setFocusable(bool focusable) { focusable_ = focusable; }
  // Asks the control (kHasFocus); on -1 the host decides.
  bool hasFocus();

  // Delivers kRedraw: the bitmap is drawn again and the area recomposed.
  void redraw();
  // Asks the host to recompose the control's area.
  void recompose();

  const Text& text() const { return text_; }
  void setText(const Text& text, AlsoTooltip tooltip = AlsoTooltip::kNo);
  const Text& secondText() const { return secondText_; }
  void setSecondText(const Text& text) { secondText_ = text; }
  const Text& tooltip() const { return tooltip_; }
  void setTooltip(const Text& text);
  // The character after the first single "&" of the text (GBK, 1 or 2
  // bytes); empty when there is none.
  Text mnemonic() const;

  // Binds `code` to `handler`; a second binding of the same code replaces
  // the first.
  void bind(EventCode code, EventHandler handler);

  uint8_t opacity() const { return opacity_; }
  // kOpacityChanged and a recomposition on a change.
  void setOpacity(uint8_t opacity);

  int transitionSteps() const { return transitionSteps_; }
  void setTransitionSteps(int steps) { transitionSteps_ = steps < 0 ? 0 : steps; }
  uint32_t transitionIntervalMs() const { return transitionIntervalMs_; }
  void setTransitionInterval(uint32_t ms) { transitionIntervalMs_ = ms; }
  // Steps done of the running transition.
  int transitionCounter() const { return transitionCounter_; }
  TransitionStyle transitionStyle() const { return transitionStyle_; }
  void setTransitionStyle(TransitionStyle style) { transitionStyle_ = style; }
  bool inTransition() const { return !transitionImage_.empty(); }

  // Delivers an event on the window's thread; sendEvent waits for the
  // result (kNotHandled when the control is gone by then), postEvent does
  // not. Both may be called from any thread.
  int32_t sendEvent(EventCode code, WParam w = 0, LParam l = 0);
  void postEvent(EventCode code, WParam w = 0, LParam l = 0);

  uintptr_t cursor() const { return cursor_; }
  void setCursor(uintptr_t cursor) { cursor_ = cursor; }
  int32_t kind() const { return kind_; }
  void setKind(int32_t kind) { kind_ = kind; }

  // Drawing order among the siblings: last (on top) or first.
  void toFront();
  void toBack();

  // While updates are off, redraws change the bitmap but are not shown;
  // turning them on redraws and shows the control.
  void updatesOff() { updatesOn_ = false; }
  void updatesOn();
  bool updatesEnabled() const { return updatesOn_; }

  // Delivers an event: the class's event procedure first (its answer is the
  // result), then the first binding of `code` (or of kDoubleClick for a
  // kLeftDown with kDoubleClickMark), called with the parent first.
  int32_t deliver(EventCode code, WParam w = 0, LParam l = 0);

  // The control's own pixels.
  const Bitmap& bitmap() const { return bitmap_; }
  // The look shown before the running transition's redraw (empty when none).
  const Bitmap& transitionImage() const { return transitionImage_; }

  // What assistive technology reads.
  virtual AccessibleRole accessibleRole() const { return AccessibleRole::kGraphic; }
  // Default: the text with the "&" prefixes removed.
  virtual Text accessibleName() const;
  virtual uint32_t accessibleStates() const { return 0; }  // AccessibleState bits
  // A value shown beside the name (a progress bar's percentage); GBK.
  virtual Text accessibleValue() const { return {}; }
  // The verb of the default action ("按下", "切换"); empty when there is none.
  virtual Text accessibleDefaultAction() const { return {}; }
  // Runs the default action: a click followed by the host's control-click
  // callback. Does nothing for a control without a default action.
  void doDefaultAction();
  // The control's elements, numbered from 1; none by default.
  virtual int accessibleElementCount() const { return 0; }
  virtual AccessibleElement accessibleElement(int) const { return {}; }
  virtual void doElementDefaultAction(int) {}
  // Makes an element the selected one and the focus within the control.
  virtual void selectElement(int) {}
  // A value set by assistive technology (an editable text box's content);
  // false, and nothing changed, where the control takes none.
  virtual bool setAccessibleValue(const Text&) { return false; }

 protected:
  Control(Host& host, const Rect& rect, const ControlOptions& options);

  // The class's event procedure: kNotHandled when it did not handle `code`.
  // Derived classes pass what they do not handle on to their base.
  virtual int32_t onEvent(EventCode code, WParam w, LParam l);
  // Draws the look into the bitmap, which is transparent when this runs.
  virtual void paint(Surface& s) = 0;

  // Width and height as a rectangle at 0, 0: the area paint() draws in.
  Rect localRect() const { return {0, 0, rect_.width, rect_.height}; }

 private:
  friend class Host;
  friend class Composer;

  struct Binding {
    EventCode code;
    EventHandler handler;
  };

  // Bitmap and surface at the current size.
  void makeBitmap();
  // Draws the bitmap again, with the transition and recomposition rules.
  void repaint();
  void transitionTick();
  void endTransition();

  Host& host_;
  Control* parent_ = nullptr;
  std::vector<std::unique_ptr<Control>> children_;  // drawing order: first at the bottom
  Rect rect_;
  Rect previousRect_;
  bool visible_;
  bool disabled_ = false;
  bool focusable_ = false;
  bool updatesOn_ = true;
  uintptr_t cursor_;
  int32_t kind_;
  Text text_;
  Text secondText_;
  Text tooltip_;
  std::vector<Binding> bindings_;
  uint8_t opacity_ = 255;
  Bitmap bitmap_;
  std::unique_ptr<Surface> surface_;
  Bitmap transitionImage_;
  uint32_t transitionIntervalMs_;
  int transitionSteps_;
  int transitionCounter_ = 0;
  TransitionStyle transitionStyle_;
};

}  // namespace zul::toolkit
