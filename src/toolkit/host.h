// The host of one top-level window: owns the tree of controls, turns the
// window's mouse and keyboard input into control events (hit testing,
// capture, hover, focus, Tab, Enter and Space, Alt mnemonics) and composes
// the controls' bitmaps into the window image.
//
// The host reaches its window only through a Port; on Windows the window
// procedure (toolkit/win32) feeds it messages, natively tests do.
//
// Composition of an area (window pixels): the background (colour, then
// image scaled to the client area), the draw callback, then every shown
// control that meets the area in drawing order, each drawn from its bitmap
// at its opacity (half of it while disabled unless it answers kDisabledLook
// with something other than -1; a control answering kComposeSelf with 1 or
// more has drawn itself), its children right after it, clipped to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/text.h"
#include "toolkit/bitmap.h"
#include "toolkit/builtin_images.h"
#include "toolkit/colour.h"
#include "toolkit/control.h"
#include "toolkit/events.h"
#include "toolkit/image.h"
#include "toolkit/port.h"
#include "toolkit/repaint_queue.h"

namespace zul::toolkit {

// Caption elements of a host (style bits).
enum CaptionStyle : uint32_t {
  kCaptionIcon = 1,
  kCaptionTitle = 2,
  kCaptionClose = 4,
  kCaptionZoom = 8,
  kCaptionMinimise = 16,
  kCaptionExtra1 = 32,
  kCaptionExtra2 = 64,
  kCaptionExtra3 = 128,
  kCaptionExtra4 = 256,
};

// The look settings given when a host is attached.
struct HostLook {
  uint32_t styleBits = 0;                  // CaptionStyle bits
  int alpha = -1;                          // -1: an ordinary window; 0-255: layered, background at this alpha
  int buttonFaceStyle = 7;                 // 0: square button corners; anything else rounded
  bool dragByBackground = true;            // a press on no control moves the window
  std::optional<Colour> backgroundColour;  // filled behind everything
  std::optional<Colour> themeColour;       // else the background image's average colour
  Insets backgroundMargins;                // nine-grid margins of the background image
};

// Notifications of the host's hook (one per step of the mouse and focus
// handling).
enum class HostNotice : uint8_t {
  kButtonDown,
  kButtonUp,
  kClick,
  kDoubleClick,
  kRightDown,
  kRightUp,
  kMouseEntered,
  kMouseLeft,
  kGotFocus,
  kLostFocus,
};

// What a control answering kComposeSelf gets as lParam: where to draw.
struct Composition {
  PixelView target;  // the window image
  Rect area;         // the control's rectangle in window pixels
  Rect clip;         // the part of it that may be drawn
  uint8_t opacity;   // the opacity to draw at (already halved when disabled)
};

class Host {
 public:
  using DrawCallback = std::function<void(Surface& window, Size client)>;
  using SizeCallback = std::function<void(Size client)>;
  using ControlCallback = std::function<void(Control& control)>;
  using NoticeHook = std::function<void(HostNotice notice, Control& control, WParam w, LParam l, int32_t kind)>;

  // `images` (which may be null) outlive the host. Nothing is composed
  // until attached() is called.
  Host(Port& port, const BuiltinImages* images, HostLook look);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Port& port() const { return port_; }
  const BuiltinImages* images() const { return images_; }
  const HostLook& look() const { return look_; }
  Size clientSize() const { return client_; }

  // The platform is done attaching: composes the whole window and shows it.
  void attached();
  bool isAttached() const { return attached_; }
  // The port's window image was remade at a new client size: the size
  // callback runs and the whole window is composed again.
  void resized();

  // Draws every control again (automatic contrast looks at the new
  // background) and composes the window.
  void setBackgroundImage(Image image);
  const Image& backgroundImage() const { return background_; }
  // The colour button faces, lists and menus take their tint from.
  Colour themeColour() const;

  // What the draw callback paints lies behind every control, so controls
  // that take their colours from it (automatic contrast) are drawn again.
  void setDrawCallback(DrawCallback callback);
  void setSizeCallback(SizeCallback callback) { sizeCallback_ = std::move(callback); }
  // Runs after a control received a click from the keyboard, a mnemonic or
  // an accessibility client (and after mouse clicks: see mouseMessage).
  void setControlClickCallback(ControlCallback callback) { clickCallback_ = std::move(callback); }
  void setNoticeHook(NoticeHook hook) { noticeHook_ = std::move(hook); }
  // The toolkit's own layout on a new client size (the caption bar); runs
  // before the size callback.
  void setLayoutHook(SizeCallback hook) { layoutHook_ = std::move(hook); }

  // Creates a control of kind T with T(Host&, args...), appends it to
  // `parent`'s children (null: the top level), makes its bitmap, delivers
  // kCreated and draws it. The host owns it.
  template <typename T, typename... Args>
  T& create(Control* parent, Args&&... args) {
    std::unique_ptr<T> owned(new T(*this, std::forward<Args>(args)...));
    T& control = *owned;
    adopt(parent, std::move(owned));
    return control;
  }
  // Delivers kDestroying to the control and its descendants, unlinks them
  // and frees them once no event delivery is under way.
  void destroy(Control& control);
  // Whether `control` is one of this host's live controls.
  bool alive(const Control* control) const;
  const std::vector<std::unique_ptr<Control>>& topLevel() const { return controls_; }

  Control* focused() const { return focused_; }
  Control* hovered() const { return hovered_; }
  Control* captured() const { return captured_; }
  // Moves the focus: kFocusLost to the old control, kFocusGained to the new.
  // Null clears it.
  void setFocus(Control* control);

  // Input, in window client pixels. `message` is a Windows mouse message
  // number: 512 move, 513 left down, 514 left up, 515 left double click
  // (delivered as 513 with kDoubleClickMark), 516 right down, 517 right up,
  // 522 wheel (goes to the focused control).
  void mouseMessage(uint32_t message, WParam w, Point at);
  // The mouse left the window.
  void mouseLeftWindow();
  // Another window took the mouse capture: the control that held it gets
  // kMouseLeft and holds it no more (no click follows).
  void captureLost();
  // Key and other focus-bound messages (256 to 261, 271, 273) with their
  // wParam and lParam. Returns true when a control or the host handled it.
  bool keyMessage(uint32_t message, WParam w, LParam l);
  // Alt + key: clicks the first shown, enabled control whose mnemonic is
  // `gbkCharacter` (ASCII letters compared case-insensitively). True when
  // one was found.
  bool mnemonic(const Text& gbkCharacter);
  // A timer of the port expired.
  void timer(uintptr_t id);

  // Control at a window point by hit testing: last to first, hidden and
  // disabled controls transparent, deepest first. Null on the background.
  Control* controlAt(Point at) const;
  // Shown controls in drawing order, parents before their children.
  std::vector<Control*> shownControls() const;

  // Asks for `area` (window pixels) to be composed and shown.
  void requestCompose(const Rect& area, RepaintPriority priority = RepaintPriority::kNormal);
  // The premultiplied pixels that composition puts at `count` window points
  // below `control`: the background, the draw callback and every control
  // drawn before it. The window image is left as it was composed.
  void pixelsBehind(const Control& control, const Point* points, size_t count, uint32_t* out);

  // Runs the control-click callback, when set, for `control`.
  void controlClicked(Control& control);

 private:
  friend class Control;

  void adopt(Control* parent, std::unique_ptr<Control> control);
  std::unique_ptr<Control> unlink(Control& control);
  std::vector<std::unique_ptr<Control>>& siblingsOf(Control* parent) { return parent ? parent->children_ : controls_; }
  void forget(Control& control);  // clears every pointer the host keeps to it and its descendants
  void notice(HostNotice n, Control& c, WParam w, LParam l);

  // Composition (composer.cpp). composeArea draws into the window image;
  // compose also shows the result.
  void compose(const Rect& area);
  void composeArea(const Rect& area);
  void composeControl(Control& c, Point parentOrigin, const Rect& clip, const PixelView& target);
  void composeTransition(Control& c, const Rect& r, const Rect& clip, uint8_t opacity, const PixelView& target);
  // Copies the window image under `c`, composed as it is now, into `out`.
  void snapshot(Control& c, Bitmap* out);
  void renderBackground();
  // Delivers kRedraw to every control.
  void redrawAll();

  // Input (host_input.cpp).
  void moveFocusByTab(bool backwards);
  void clickFromKeyboard(Control& c);

  // Marks an event delivery under way; controls destroyed meanwhile are
  // freed when the outermost delivery ends, so no caller is left holding a
  // freed control.
  class Dispatch {
   public:
    explicit Dispatch(Host& h) : h_(h) { ++h_.dispatchDepth_; }
    ~Dispatch() {
      if (--h_.dispatchDepth_ == 0) h_.graveyard_.clear();
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

   private:
    Host& h_;
  };
  int dispatchDepth_ = 0;
  std::vector<std::unique_ptr<Control>> graveyard_;

  Port& port_;
  const BuiltinImages* images_;
  HostLook look_;
  Size client_;
  bool attached_ = false;
  Image background_;
  Bitmap backgroundPixels_;  // background colour and image at the client size
  std::unique_ptr<Surface> windowSurface_;
  PixelView windowImage_;
  DrawCallback drawCallback_;
  SizeCallback sizeCallback_;
  SizeCallback layoutHook_;
  ControlCallback clickCallback_;
  NoticeHook noticeHook_;
  const Control* stopAt_ = nullptr;  // composition ends before this control (pixelsBehind)
  bool stopped_ = false;
  bool closing_ = false;             // the destructor runs: nothing is composed any more
  std::vector<std::unique_ptr<Control>> controls_;  // top level, drawing order
  Control* focused_ = nullptr;
  Control* hovered_ = nullptr;
  Control* captured_ = nullptr;
  RepaintQueue repaints_;
};

}  // namespace zul::toolkit
