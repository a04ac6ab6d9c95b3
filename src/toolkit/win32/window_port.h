// The port of a host attached to a real window: the window image is a
// 32-bit DIB section, shown with BitBlt or, for a layered window, pushed
// whole with UpdateLayeredWindow; timers, capture, cursor, tooltips and
// tasks for the window's thread are the window's own.
#pragma once

#include <windows.h>

#include <map>

#include "platform/win32/gdi_owners.h"
#include "toolkit/control_services.h"
#include "toolkit/port.h"

namespace zul::toolkit::win32 {

class Toolkit;

// Window message carrying a Port::Task in lParam: wParam kTaskPosted when
// the message owns it, kTaskSent when the sender does.
inline constexpr UINT kRunTaskMessage = 0x2812;
inline constexpr WPARAM kTaskPosted = 0, kTaskSent = 1;
// Window message that moves the focus to a control (wParam, a Control*).
inline constexpr UINT kSetFocusMessage = 0x2800;

class WindowPort : public Port {
 public:
  WindowPort(HWND window, Toolkit& toolkit, bool layered);
  ~WindowPort() override;
  WindowPort(const WindowPort&) = delete;
  WindowPort& operator=(const WindowPort&) = delete;

  // Remakes the DIB section at the window's client size; false when it
  // could not be made (the window image is then empty).
  bool remakeImage();
  // Copies `area` (client pixels) of the image to `dc` (WM_PAINT).
  void paint(HDC dc, const RECT& area);
  // Whether present() may draw yet (not while the host is being attached).
  void setShowing(bool showing) { showing_ = showing; }
  HCURSOR currentCursor() const { return cursor_; }
  // Runs a task that kRunTaskMessage carried (and frees a posted one).
  static void runTask(WPARAM ownership, LPARAM task);
  // Deletes the tasks still waiting in the window's queue (it is going away).
  void dropPendingTasks();
  // The layered window's alpha for the closing fade, pushed at once.
  void pushLayered(BYTE constantAlpha);

  PixelView windowImage() override { return image_; }
  void present(const Rect& area) override;
  std::unique_ptr<Surface> surfaceFor(const PixelView& pixels) override;
  Image decodeImage(const Bytes& data, ImageSignature signature) override;
  void captureMouse() override;
  void releaseMouse() override;
  void startTimer(uintptr_t id, uint32_t intervalMs) override;
  void stopTimer(uintptr_t id) override;
  void setCursor(uintptr_t cursor) override;
  void setTooltip(const Control& control, const Rect& area, const Text& text) override;
  void post(Task task) override;
  void send(Task task) override;
  bool onWindowThread() const override;
  bool keyHeld(int virtualKey) const override;
  void windowCommand(WindowCommand command) override;
  bool windowZoomed() const override;
  void accessibilityEvent(AccessibilityEvent event, const Control& control) override;
  // Made on first use (win32_services.cpp).
  ControlServices& services() override;

 private:
  HWND window_;
  Toolkit& toolkit_;
  bool layered_;
  bool showing_ = false;
  DWORD thread_;
  zul::win32::UniqueMemoryDc dc_;
  zul::win32::UniqueBitmap dib_;
  zul::win32::Selection selected_;
  PixelView image_;
  HCURSOR cursor_;
  HWND tooltip_ = nullptr;  // destroyed with the window it belongs to
  std::map<const Control*, bool> tools_;
  std::unique_ptr<ControlServices> services_;
};

}  // namespace zul::toolkit::win32
