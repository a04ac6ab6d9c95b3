// The host's way to its window: everything the control tree needs from the
// platform, so that the tree runs natively against a fake port and on
// Windows against the window it is attached to.
//
// All calls come from the window's own thread unless stated otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/text.h"
#include "toolkit/bitmap.h"
#include "toolkit/geometry.h"
#include "toolkit/image.h"
#include "toolkit/surface.h"

namespace zul::toolkit {

class Control;
class ControlServices;

// Actions on the top-level window that caption buttons and the background
// ask for.
enum class WindowCommand : uint8_t {
  kClose,          // as the close box: WM_CLOSE
  kZoomOrRestore,  // restore when zoomed, else zoom
  kMinimise,       // unless already minimised
  kBeginMove,      // start moving the window with the mouse (the button is down)
};

// What assistive technology is told about a control.
enum class AccessibilityEvent : uint8_t { kFocus, kStateChange, kNameChange, kShow, kHide };

// Whether image data starts with the PNG signature or lacks it (the
// caption-button sprites are stored without it).
enum class ImageSignature : uint8_t { kPresent, kMissing };

class Port {
 public:
  using Task = std::function<void()>;

  virtual ~Port() = default;

  // The window image the host composes into: client-sized, premultiplied.
  // Valid until the host is told of a new size (Host::resized).
  virtual PixelView windowImage() = 0;
  // Shows `area` of the window image on the screen.
  virtual void present(const Rect& area) = 0;

  // A drawing surface over `pixels`, which outlive it.
  virtual std::unique_ptr<Surface> surfaceFor(const PixelView& pixels) = 0;
  // Decodes image bytes; an empty Image when they are empty or undecodable.
  virtual Image decodeImage(const Bytes& data, ImageSignature signature) = 0;

  // All mouse input goes to the window until releaseMouse.
  virtual void captureMouse() = 0;
  virtual void releaseMouse() = 0;
  // A repeating timer; each expiry calls Host::timer(id). Starting a running
  // id restarts it with the new interval.
  virtual void startTimer(uintptr_t id, uint32_t intervalMs) = 0;
  virtual void stopTimer(uintptr_t id) = 0;
  // The mouse cursor over the window: 0 the arrow, a small number a system
  // cursor id, anything else a cursor handle.
  virtual void setCursor(uintptr_t cursor) = 0;
  // The tooltip shown over `area` (window pixels) for `control`; an empty
  // text removes it.
  virtual void setTooltip(const Control& control, const Rect& area, const Text& text) = 0;

  // Runs `task` on the window's thread: post returns at once, send waits.
  // Both may be called from any thread.
  virtual void post(Task task) = 0;
  virtual void send(Task task) = 0;
  virtual bool onWindowThread() const = 0;

  // Whether a key (Windows virtual-key code) is held down now.
  virtual bool keyHeld(int virtualKey) const = 0;
  virtual void windowCommand(WindowCommand command) = 0;
  virtual bool windowZoomed() const = 0;

  virtual void accessibilityEvent(AccessibilityEvent event, const Control& control) = 0;

  // Clipboard, caret, input method and menus for the text and menu controls
  // (control_services.h); by default an inert set.
  virtual ControlServices& services();
};

}  // namespace zul::toolkit
