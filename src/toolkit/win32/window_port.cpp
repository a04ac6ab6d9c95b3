/*
 * Backs a host attached to a real window: it owns the window's pixel image, its tooltip control,
 * its timers, its cursor and a queue of tasks that run on the window's thread. remakeImage must
 * run before anything draws or presents, and again whenever the client size changes; windowImage
 * hands out the DIB bits the toolkit paints into, and present or paint copy them to the screen.
 * Tasks travel as kRunTaskMessage: post hands ownership to the message, send keeps it with the
 * caller, and runTask or dropPendingTasks free only posted ones.
 */
#include "toolkit/win32/window_port.h"

#include <commctrl.h>

#include "platform/win32/wide.h"
#include "toolkit/host.h"
#include "toolkit/win32/gdiplus_surface.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/image_loader.h"
#include "toolkit/win32/toolkit_start.h"

namespace zul::toolkit::win32 {
namespace {

// The child id assistive technology knows a control by: its place among the
// shown controls, from 1; 0 (the window itself) when it is not shown.
LONG childIdOf(HWND window, const Control& control) {
  // Hidden controls get no number, so the ids of the shown controls are 1, 2, 3 in the order
  // shownControls returns; a control not in that list, or a window without a HostWindow, answers
  // CHILDID_SELF.
  HostWindow* hw = HostWindow::of(window);
  if (!hw) return CHILDID_SELF;
  const std::vector<Control*> shown = hw->host().shownControls();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == &control) return static_cast<LONG>(i + 1);
  }
  return CHILDID_SELF;
}

}  // namespace

WindowPort::WindowPort(HWND window, Toolkit& toolkit, bool layered)
    : window_(window),
      toolkit_(toolkit),
      layered_(layered),
      thread_(GetWindowThreadProcessId(window, nullptr)),
      cursor_(toolkit.defaultCursor()) {
  // The image is made here so windowImage has pixels before the first present.
  remakeImage();
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             window, nullptr, toolkit.instance(), nullptr);
  if (tooltip_) {
    // The tooltip is raised to the top without moving, sizing or activating it.
    SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Setting a maximum tip width lets long tooltip text wrap onto several lines instead of one.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 1024);
  }
}

WindowPort::~WindowPort() {
  if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

bool WindowPort::remakeImage() {
  RECT client{};
  GetClientRect(window_, &client);
  // A zero-sized client area, for example a minimised window, still gets a 1×1 bitmap, since a DIB
  // section cannot have zero width or height.
  const int w = std::max<LONG>(1, client.right), h = std::max<LONG>(1, client.bottom);
  // The old selection and view are dropped before dib_ is replaced, so image_ never points at bits
  // that are about to be freed.
  selected_ = {};
  image_ = {};
  if (!dc_) dc_.reset(CreateCompatibleDC(nullptr));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows, as the toolkit's bitmaps
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dib_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib_ || !bits) return false;
  selected_ = zul::win32::Selection(dc_.get(), dib_.get());
  // The stride equals the width because 32-bit rows need no padding.
  image_ = {static_cast<uint32_t*>(bits), w, h, w};
  return true;
}

void WindowPort::paint(HDC dc, const RECT& area) {
  if (!image_.pixels) return;
  // Pending GDI drawing into the DIB is flushed before its bits are copied out, so the blit sees
  // finished pixels.
  GdiFlush();
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_.get(), area.left, area.top,
         SRCCOPY);
}

void WindowPort::pushLayered(BYTE constantAlpha) {
  if (!image_.pixels) return;
  GdiFlush();
  SIZE size{image_.width, image_.height};
  POINT origin{0, 0};
  // AC_SRC_ALPHA uses each pixel's own alpha, and constantAlpha scales the whole window on top of
  // that: 255 leaves it unchanged and smaller values fade it.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
  UpdateLayeredWindow(window_, nullptr, nullptr, &size, dc_.get(), &origin, 0, &blend, ULW_ALPHA);
}

void WindowPort::present(const Rect& area) {
  if (!showing_ || !image_.pixels) return;
  // The window's current extended style is checked as well as the constructor flag, so a window
  // made layered later is still pushed whole instead of blitted; `area` plays no part on this
  // path.
  if (layered_ || (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_LAYERED)) {
    pushLayered(255);
    return;
  }
  zul::win32::WindowDc dc(window_);
  if (!dc.get()) return;
  const RECT r{area.left, area.top, area.right(), area.bottom()};
  paint(dc.get(), r);
}

std::unique_ptr<Surface> WindowPort::surfaceFor(const PixelView& pixels) {
  return std::make_unique<GdiplusSurface>(pixels, toolkit_.fonts());
}

Image WindowPort::decodeImage(const Bytes& data, ImageSignature signature) { return LoadImageFromBytes(data, signature); }

void WindowPort::captureMouse() { SetCapture(window_); }

void WindowPort::releaseMouse() {
  if (GetCapture() == window_) ReleaseCapture();
}

void WindowPort::startTimer(uintptr_t id, uint32_t intervalMs) { SetTimer(window_, id, intervalMs, nullptr); }

void WindowPort::stopTimer(uintptr_t id) { KillTimer(window_, id); }

void WindowPort::setCursor(uintptr_t cursor) {
  // Zero restores the toolkit's default cursor; values below 0x10000 are treated as system cursor
  // resource ids for LoadCursorW, and anything larger as an HCURSOR handle.
  if (cursor == 0) {
    cursor_ = toolkit_.defaultCursor();
  } else if (cursor < 0x10000) {
    cursor_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor));
  } else {
    cursor_ = reinterpret_cast<HCURSOR>(cursor);
  }
  ::SetCursor(cursor_);
}

void WindowPort::setTooltip(const Control& control, const Rect& area, const Text& text) {
  if (!tooltip_) return;
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // TTF_SUBCLASS lets the tooltip watch the window's mouse messages itself; uId is the control's
  // address, so each control has at most one tool, and tools_ records which ones were added.
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = window_;
  info.uId = reinterpret_cast<UINT_PTR>(&control);
  info.rect = {area.left, area.top, area.right(), area.bottom()};
  std::wstring wide = zul::win32::toWide(text);
  info.lpszText = wide.data();
  const bool known = tools_.count(&control) != 0;
  // Empty text removes the tool and its entry; a new control is added; a known one gets its
  // rectangle and text updated in place. `wide` lives until the sends return, which is as long as
  // the tooltip reads lpszText.
  if (text.empty()) {
    if (known) SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    tools_.erase(&control);
  } else if (!known) {
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    tools_[&control] = true;
  } else {
    SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  }
}

void WindowPort::post(Task task) {
  // The task is moved to the heap because the message outlives this call; if posting fails nothing
  // will ever receive it, so it is freed here.
  auto* owned = new Task(std::move(task));
  if (!PostMessageW(window_, kRunTaskMessage, kTaskPosted, reinterpret_cast<LPARAM>(owned))) delete owned;
}

// SendMessageW returns only after the window has handled the message, so a pointer to this stack
// task stays valid for the whole run.
void WindowPort::send(Task task) { SendMessageW(window_, kRunTaskMessage, kTaskSent, reinterpret_cast<LPARAM>(&task)); }

void WindowPort::runTask(WPARAM ownership, LPARAM task) {
  auto* t = reinterpret_cast<Task*>(task);
  // An empty Task is skipped but, when it was posted, still freed.
  if (t && *t) (*t)();
  if (ownership == kTaskPosted) delete t;
}

void WindowPort::dropPendingTasks() {
  MSG msg;
  // Only this window's task messages are removed; each posted task is freed without running.
  while (PeekMessageW(&msg, window_, kRunTaskMessage, kRunTaskMessage, PM_REMOVE)) {
    // PeekMessage hands out WM_QUIT whatever the filter: it goes back.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (msg.wParam == kTaskPosted) delete reinterpret_cast<Task*>(msg.lParam);
  }
}

bool WindowPort::onWindowThread() const { return GetCurrentThreadId() == thread_; }

bool WindowPort::keyHeld(int virtualKey) const { return (GetKeyState(virtualKey) & 0x8000) != 0; }

void WindowPort::windowCommand(WindowCommand command) {
  switch (command) {
    case WindowCommand::kClose:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    case WindowCommand::kZoomOrRestore:
      PostMessageW(window_, WM_SYSCOMMAND, IsZoomed(window_) ? SC_RESTORE : SC_MAXIMIZE, 0);
      break;
    case WindowCommand::kMinimise:
      if (!IsIconic(window_)) PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case WindowCommand::kBeginMove:
      ReleaseCapture();
      // Capture is released first, then a left-button press on the caption is simulated, which
      // starts the system's move loop for the window.
      SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      break;
  }
}

bool WindowPort::windowZoomed() const { return IsZoomed(window_) != FALSE; }

void WindowPort::accessibilityEvent(AccessibilityEvent event, const Control& control) {
  switch (event) {
    case AccessibilityEvent::kFocus:
      // Focus, state and name events name the control by its child id; show and hide name the
      // window itself, since they renumber every shown control.
      NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, childIdOf(window_, control));
      break;
    case AccessibilityEvent::kStateChange:
      NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, childIdOf(window_, control));
      break;
    case AccessibilityEvent::kNameChange:
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT, childIdOf(window_, control));
      break;
    case AccessibilityEvent::kShow:
    case AccessibilityEvent::kHide:
      // The numbering of the children changed.
      NotifyWinEvent(EVENT_OBJECT_REORDER, window_, OBJID_CLIENT, CHILDID_SELF);
      break;
  }
}

}  // namespace zul::toolkit::win32
