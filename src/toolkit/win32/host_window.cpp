/*
 * Attaches the toolkit to an existing Win32 window by subclassing its window procedure and storing
 * the HostWindow in a window property, which the static procedure looks up for each message.
 * AttachHost builds a WindowPort and a Host, sets the background image and builds a caption bar
 * from the window's title and small icon. handle sends paint, mouse, keyboard, timer, focus and
 * accessibility messages to the Host and passes the rest to the previous procedure. Closing fades
 * a visible window out before the close goes on, and WM_NCDESTROY undoes the subclassing and
 * deletes the object.
 */
#include "toolkit/win32/host_window.h"

#include <windowsx.h>

#include "platform/win32/gdi_owners.h"
#include "platform/win32/wide.h"
#include "toolkit/caption_bar.h"
#include "toolkit/label.h"
#include "toolkit/win32/accessible.h"
#include "toolkit/win32/image_loader.h"
#include "toolkit/win32/toolkit_start.h"

namespace zul::toolkit::win32 {
namespace {

constexpr int kFadeSteps = 8;
constexpr DWORD kFadeStepMs = 10;

// The icon drawn at `size` pixels over black and over white: the difference
// gives each pixel's alpha whatever kind of icon it is.
Image iconImage(HICON icon, int size) {
  if (!icon) return {};
  zul::win32::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  BITMAPINFO info{};
  // The negative height makes a top-down 32-bit DIB, so row 0 is the top of the icon.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  auto render = [&](COLORREF background, std::vector<uint32_t>* out) {
    void* bits = nullptr;
    zul::win32::UniqueBitmap dib(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return false;
    zul::win32::Selection selected(dc.get(), dib.get());
    const RECT all{0, 0, size, size};
    const zul::win32::UniqueBrush brush(CreateSolidBrush(background));
    FillRect(dc.get(), &all, brush.get());
    DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    // GdiFlush makes sure the drawing has reached the bits before they are copied.
    GdiFlush();
    out->assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size * size);
    return true;
  };
  std::vector<uint32_t> onBlack, onWhite;
  if (!dc || !render(RGB(0, 0, 0), &onBlack) || !render(RGB(255, 255, 255), &onWhite)) return {};
  Image image;
  image.frames.emplace_back(size, size);
  for (int i = 0; i < size * size; ++i) {
    const uint32_t b = onBlack[i], w = onWhite[i];
    // The spread is the largest channel difference between the white and black renders. An opaque
    // pixel looks the same on both, giving spread 0 and alpha 255. A transparent pixel reads 0
    // over black and 255 over white, giving alpha 0.
    const int spread = std::max({int((w >> 16) & 0xFF) - int((b >> 16) & 0xFF), int((w >> 8) & 0xFF) - int((b >> 8) & 0xFF),
                                 int(w & 0xFF) - int(b & 0xFF)});
    const uint32_t alpha = static_cast<uint32_t>(255 - std::clamp(spread, 0, 255));
    // Over black, the colour is already multiplied by the alpha.
    image.frames[0].data()[i] = (alpha << 24) | (b & 0x00FFFFFFu);
  }
  return image;
}

Text windowTitle(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra character leaves room for the terminating null; the string is then cut to the count
  // GetWindowTextW returns.
  std::wstring title(static_cast<size_t>(length) + 1, L'\0');
  title.resize(static_cast<size_t>(GetWindowTextW(window, title.data(), length + 1)));
  return zul::win32::fromWide(title);
}

HostLook lookOf(const AttachOptions& o) {
  HostLook look;
  look.styleBits = o.styleBits;
  look.alpha = o.alpha;
  look.buttonFaceStyle = o.buttonFaceStyle;
  look.dragByBackground = o.dragByBackground;
  // The background colour takes the window alpha, or 255 when that alpha is negative.
  if (o.backgroundColour) look.backgroundColour = fromWindowsColour(*o.backgroundColour, o.alpha < 0 ? 255 : o.alpha);
  look.themeColour = o.themeColour;
  look.backgroundMargins = o.backgroundMargins;
  return look;
}

}  // namespace

HostWindow* HostWindow::of(HWND window) { return static_cast<HostWindow*>(GetPropW(window, kHostProperty)); }

HostWindow::HostWindow(Toolkit& toolkit, HWND window, const AttachOptions& options)
    : toolkit_(toolkit), window_(window), options_(options) {}

HostWindow::~HostWindow() = default;

HostWindow* AttachHost(Toolkit& toolkit, HWND window, const AttachOptions& options) {
  // Invalid windows and windows already attached are refused, so a window has at most one
  // HostWindow.
  if (!IsWindow(window) || HostWindow::of(window)) return nullptr;
  auto* hw = new HostWindow(toolkit, window, options);
  // The property is set before the procedure is swapped, so procedure finds the object for the
  // first message it receives.
  SetPropW(window, kHostProperty, hw);
  hw->previous_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostWindow::procedure)));
  // An alpha of -1 means not layered; any other value adds WS_EX_LAYERED.
  const bool layered = options.alpha != -1;
  if (layered) SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  hw->port_ = std::make_unique<WindowPort>(window, toolkit, layered);
  hw->host_ = std::make_unique<Host>(*hw->port_, &toolkit.images(), lookOf(options));
  hw->host_->setBackgroundImage(LoadImageFromBytes(options.backgroundImage));
  // The icon is taken from the window first, then the class small icon, then the class icon, and
  // drawn at 16 pixels.
  auto* smallIcon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  if (!smallIcon) smallIcon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  if (!smallIcon) smallIcon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  hw->captionBar_ = buildCaptionBar(*hw->host_, windowTitle(window), iconImage(smallIcon, 16));
  hw->port_->setShowing(true);
  hw->host_->attached();
  return hw;
}

LRESULT CALLBACK HostWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  HostWindow* hw = of(window);
  // Messages for a window without the property go to the default procedure.
  if (!hw) return DefWindowProcW(window, message, w, l);
  return hw->handle(message, w, l);
}

LRESULT HostWindow::passOn(UINT message, WPARAM w, LPARAM l) {
  return CallWindowProcW(previous_ ? previous_ : DefWindowProcW, window_, message, w, l);
}

LRESULT HostWindow::handle(UINT message, WPARAM w, LPARAM l) {
  // WM_NCDESTROY is handled before the hook and the Host, because takeDown destroys them.
  if (message == WM_NCDESTROY) return takeDown(w, l);
  // A hook sees every other message first; any answer other than kPassOn ends the handling there.
  if (hook_) {
    const LRESULT answer = hook_(window_, message, w, l);
    if (answer != kPassOn) return answer;
  }
  Host& host = *host_;
  const Point at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  switch (message) {
    case WM_PAINT: {
      zul::win32::PaintScope paint(window_);
      port_->paint(paint.dc(), paint.area());
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE: {
      // closing_ stops a second WM_CLOSE from starting another fade, since fadeOut dispatches
      // messages while it runs.
      if (closing_) return 0;
      closing_ = true;
      // false means a dispatched message took the window down, so this object is gone and no
      // member may be touched.
      if (!fadeOut()) return 0;
      ShowWindow(window_, SW_HIDE);
      closing_ = false;
      return passOn(message, w, l);
    }
    case WM_MOUSEMOVE:
      if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        // Leave tracking is requested on the first move, and again after each WM_MOUSELEAVE, which
        // ends it.
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
      }
      host.mouseMessage(message, w, at);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      host.mouseMessage(message, w, at);
      return 0;
    case WM_RBUTTONDBLCLK:
      // A right double click reaches the Host as another right press.
      host.mouseMessage(WM_RBUTTONDOWN, w, at);
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      host.mouseLeftWindow();
      return 0;
    case WM_CAPTURECHANGED:
      // Only capture taken by a window other than this one counts as lost.
      if (reinterpret_cast<HWND>(l) != window_) host.captureLost();
      return passOn(message, w, l);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_IME_COMPOSITION:
    case WM_COMMAND:
    case WM_MOUSEWHEEL:
      if (host.keyMessage(message, w, l)) return 0;
      return passOn(message, w, l);
    case WM_SYSCHAR: {
      const wchar_t typed = static_cast<wchar_t>(w);
      if (host.mnemonic(zul::win32::fromWide(std::wstring_view(&typed, 1)))) return 0;
      return passOn(message, w, l);
    }
    case WM_SIZE:
      if (w != SIZE_MINIMIZED) {
        port_->remakeImage();
        host.resized();
      }
      return passOn(message, w, l);
    case WM_SETTEXT: {
      const LRESULT result = passOn(message, w, l);
      // The title control is updated only while the Host still has it.
      if (captionBar_.title && host.alive(captionBar_.title)) captionBar_.title->setText(windowTitle(window_));
      return result;
    }
    case WM_TIMER:
      host.timer(w);
      return 0;
    case WM_SETCURSOR:
      // The port's cursor is used only inside the client area; frame areas keep the previous
      // procedure's cursors.
      if (LOWORD(l) == HTCLIENT) {
        SetCursor(port_->currentCursor());
        return TRUE;
      }
      return passOn(message, w, l);
    case kRunTaskMessage:
      WindowPort::runTask(w, l);
      return 0;
    case kSetFocusMessage: {
      auto* control = reinterpret_cast<Control*>(w);
      // A null control is passed on as it is; a non-null control is passed only while the Host
      // still has it.
      if (!control || host.alive(control)) host.setFocus(control);
      return 0;
    }
    case WM_GETOBJECT:
      // Only client-object requests go to the toolkit's accessible object, and only a positive
      // answer is returned.
      if (static_cast<LONG>(l) == OBJID_CLIENT) {
        const LRESULT answer = accessibleClientObject(window_, w);
        if (answer > 0) return answer;
      }
      return passOn(message, w, l);
    default:
      return passOn(message, w, l);
  }
}

bool HostWindow::fadeOut() {
  const HWND window = window_;
  // Hidden or minimised windows close without fading.
  if (!IsWindowVisible(window) || IsIconic(window)) return true;
  const LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
  if (!(extended & WS_EX_LAYERED)) SetWindowLongW(window, GWL_EXSTYLE, extended | WS_EX_LAYERED);
  for (int step = kFadeSteps - 1; step >= 0; --step) {
    // With 8 steps the alpha goes 223, 191, 159, 127, 95, 63, 31, 0; the first is 255*7/8 = 223.
    port_->pushLayered(static_cast<BYTE>(255 * step / kFadeSteps));
    // Pending messages keep being handled; one of them may end the window.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // WM_QUIT is posted again so the main loop still sees it, and this pump stops for the
        // step.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // If a dispatched message destroyed the window, the property no longer points here and the
    // fade stops with false.
    if (of(window) != this) return false;
    // Eight steps of 10 ms make the fade last about 80 ms plus message handling.
    Sleep(kFadeStepMs);
  }
  return true;
}

LRESULT HostWindow::takeDown(WPARAM w, LPARAM l) {
  // The Host goes before the port it draws through, and the port's pending tasks are dropped
  // before the port itself goes.
  host_.reset();
  port_->dropPendingTasks();
  port_.reset();
  RemovePropW(window_, kHostProperty);
  RemovePropW(window_, kFlagsProperty);
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  // The previous procedure is put back and then given WM_NCDESTROY itself. The result is kept in a
  // local because no member may be read after `delete this`.
  const LRESULT result = CallWindowProcW(previous_ ? previous_ : DefWindowProcW, window_, WM_NCDESTROY, w, l);
  delete this;
  return result;
}

}  // namespace zul::toolkit::win32
