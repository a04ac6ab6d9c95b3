/*
 * Shows the owner-drawn message box as a real top-level window. It measures the text, sizes and
 * centres the box, and creates the window hidden. It then attaches a toolkit host with the owner's
 * or a default look, and lets buildMessageBox fill it. Finally it shows the box topmost and runs a
 * modal loop until the window is destroyed. The icon code travels as a window property that the
 * draw callback reads. The result is a local that the button callback writes and MessageBox
 * returns after the loop; Esc leaves it at kCancel.
 */
#include "wizard/win32/message_box_win32.h"

#include <algorithm>

#include "toolkit/host.h"
#include "toolkit/win32/gdiplus_surface.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"

namespace zul {
namespace {

using toolkit::Rect;
using toolkit::Size;
using toolkit::win32::AttachOptions;
using toolkit::win32::HostWindow;

constexpr LONG_PTR kMessageBoxFlag = 3;
constexpr uint32_t kDefaultBackground = 0x00FF8800;  // a Windows colour value
constexpr int kDefaultAlpha = 210;
// Room the box keeps from the work area's edges when a long text widens it.
constexpr int kScreenMargin = 40;

Rect workArea() {
  RECT r{};
  // If the work area can't be read, the whole primary screen is used instead.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The text's size in the toolkit's default font, wrapped only where it
// would make the box wider than the work area.
Size measure(toolkit::win32::Toolkit& tk, const Text& text, bool hasIcon, int workWidth) {
  // A 1 × 1 bitmap is enough, because this surface is only used to measure text.
  toolkit::Bitmap scratch(1, 1);
  toolkit::win32::GdiplusSurface s(scratch.view(), tk.fonts());
  toolkit::TextFormat format;
  format.wrapping = toolkit::Wrapping::kWords;
  // This is the width a line may take before it wraps: the work area less the area's inset and 40
  // pixels on each side, but at least 200. A 1920-wide work area with an icon gives 1720.
  const int widest = std::max(200, workWidth - (hasIcon ? 120 : 60) - 2 * kScreenMargin);
  return s.measureText(text, toolkit::Font{}, widest, format);
}

AttachOptions lookFor(HWND parent, const MessageBoxOptions& options) {
  // Without a background image, the box copies the owner's look through dialogLook. With one, only
  // the style bits and the image are set and everything else keeps its defaults.
  if (options.backgroundImage.empty()) {
    AttachOptions a = dialogLook(parent);
    a.styleBits = options.styleBits;
    return a;
  }
  AttachOptions a;
  a.styleBits = options.styleBits;
  a.backgroundImage = options.backgroundImage;
  return a;
}

// These are the Windows keyboard and mouse message ranges, which the modal loop uses to drop input
// aimed at other windows.
bool isInput(UINT message) { return (message >= 255 && message <= 263) || (message >= 512 && message <= 525); }

bool isButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_MBUTTONDOWN || message == WM_XBUTTONDOWN;
}

}  // namespace

MessageBoxResult MessageBox(toolkit::win32::Toolkit& tk, HWND parent, const Text& text, int32_t buttonSet,
                            const Text& title, int32_t iconCode, const MessageBoxOptions& options) {
  // Centring on the parent needs the option and a live parent window; otherwise the box centres on
  // the work area.
  const bool centreOnParent = options.centreOnParent && parent && IsWindow(parent);
  Rect area = workArea();
  // Taken before area may become the parent's rect, so the text wraps by the work area's width
  // even when the box centres on a small parent.
  const int workWidth = area.width;
  if (centreOnParent) {
    RECT r{};
    GetWindowRect(parent, &r);
    area = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  const MessageBoxGeometry geometry = messageBoxGeometry(measure(tk, text, iconCode != 0, workWidth), iconCode != 0);
  const toolkit::Point at = centredIn(area, geometry.box);

  toolkit::win32::TopWindowOptions window;
  window.owner = parent;
  window.title = title;
  window.left = at.x;
  window.top = at.y;
  window.width = geometry.box.width;
  window.height = geometry.box.height;
  window.show = toolkit::win32::Showing::kLater;
  HWND box = toolkit::win32::CreateTopWindow(tk.instance(), window);
  // If the window can't be made, the box ends at once as if cancelled.
  if (!box) return MessageBoxResult::kCancel;
  SetPropW(box, toolkit::win32::kFlagsProperty, reinterpret_cast<HANDLE>(kMessageBoxFlag));
  // The icon code is kept on the window because the draw callback captures only the window handle
  // and reads the code at each composition. The hook removes the property on WM_DESTROY.
  SetPropW(box, kMessageBoxIconProperty, reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(iconCode)));

  HostWindow* hw = toolkit::win32::AttachHost(tk, box, lookFor(parent, options));
  if (!hw) {
    DestroyWindow(box);
    return MessageBoxResult::kCancel;
  }
  toolkit::Host& host = hw->host();
  const toolkit::BuiltinImages& images = tk.images();
  host.setDrawCallback([box, &images](toolkit::Surface& s, Size size) {
    const auto icon = static_cast<int32_t>(reinterpret_cast<LONG_PTR>(GetPropW(box, kMessageBoxIconProperty)));
    drawMessageBoxBackground(s, size, images, icon);
  });
  // Esc posts a close, which leaves the result at kCancel; every other message goes on to the
  // host.
  hw->setMessageHook([](HWND w, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
      PostMessageW(w, WM_CLOSE, 0, 0);
      return 0;
    }
    if (message == WM_DESTROY) RemovePropW(w, kMessageBoxIconProperty);
    return HostWindow::kPassOn;
  });
  MessageBoxResult result = MessageBoxResult::kCancel;
  // Image buttons are 26 high and others 24. A click posts WM_CLOSE rather than closing at once,
  // so the close is handled after the click's own message.
  buildMessageBox(host, geometry, text, buttonSet, options.buttonTexts, options.defaultButton,
                  options.imageButtons ? 26 : 24, &result, [box] { PostMessageW(box, WM_CLOSE, 0, 0); });
  // The whole box is queued for composition before the window is shown.
  host.requestCompose({0, 0, geometry.box.width, geometry.box.height});
  if (options.created) options.created(box, geometry.box.width, geometry.box.height);

  // The icon code doubles as the beep's sound type, so a box with no icon makes no sound.
  if (iconCode != 0 && options.playSound) MessageBeep(static_cast<UINT>(iconCode));
  ShowWindow(box, SW_SHOW);
  SetForegroundWindow(box);
  SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  // This returns only once the box window is gone; result then holds whatever the last button
  // click stored.
  runModalLoop(box);
  return result;
}

AttachOptions dialogLook(HWND owner) {
  AttachOptions a;
  if (HostWindow* host = owner ? HostWindow::of(owner) : nullptr) {
    // The owner's look: its alpha, its button faces (1 reads as 7), and
    // its colours behind the box's bands.
    const AttachOptions& p = host->options();
    a.alpha = p.alpha;
    // The owner's button face style 1 becomes 7 in the box; other styles carry over unchanged.
    a.buttonFaceStyle = p.buttonFaceStyle == 1 ? 7 : p.buttonFaceStyle;
    const toolkit::Colour theme = host->host().themeColour();
    a.themeColour = theme;
    // When the owner has no background colour of its own, its theme colour converted to a Windows
    // colour is used.
    a.backgroundColour = p.backgroundColour.value_or(toolkit::toWindowsColour(theme));
    return a;
  }
  // With no owner, or one that isn't a hosted window, the box gets the fixed default colour and
  // alpha 210.
  a.backgroundColour = kDefaultBackground;
  a.alpha = kDefaultAlpha;
  return a;
}

void runModalLoop(HWND box) {
  MSG msg;
  while (IsWindow(box)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // GetMessageW returns 0 when it takes WM_QUIT, and posting the quit again lets the caller's
      // loop see it too. On 0 or −1 the box is destroyed, which ends this loop.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      DestroyWindow(box);
      break;
    }
    if (isInput(msg.message) && msg.hwnd != box && !IsChild(box, msg.hwnd)) {
      // A click elsewhere may have made that window active; the keyboard
      // belongs to the box until it ends.
      if (isButtonDown(msg.message)) SetForegroundWindow(box);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace zul
