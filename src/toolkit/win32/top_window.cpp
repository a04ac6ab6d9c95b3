/*
 * Creates top-level windows for hosts. The window is centred in the work area unless left or top
 * is given, and the class's icons are set on it. It is then shown at once or left for the caller
 * to show.
 */
#include "toolkit/win32/top_window.h"

#include "platform/win32/wide.h"

namespace zul::toolkit::win32 {

POINT centredInWorkArea(int width, int height) {
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    // When the work area cannot be read, the primary screen's full size stands in for it.
    work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  // Offset by the work area's own corner, so that a taskbar at the left or
  // the top does not push the window off centre.
  return {work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2};
}

HWND CreateTopWindow(HINSTANCE instance, const TopWindowOptions& o) {
  // The centre is computed even when left and top are both given, because each coordinate falls
  // back to it separately.
  const POINT centre = centredInWorkArea(o.width, o.height);
  HWND window = CreateWindowExW(o.extendedStyle, o.className, zul::win32::toWide(o.title).c_str(), o.style,
                                o.left.value_or(centre.x), o.top.value_or(centre.y), o.width, o.height, o.owner,
                                nullptr, instance, nullptr);
  if (!window) return nullptr;
  for (WPARAM kind : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
    // A window without its own icon takes the class icon. When the class has no small icon, its
    // big icon serves for both sizes.
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, kind == ICON_BIG ? GCLP_HICON : GCLP_HICONSM));
    if (!icon && kind == ICON_SMALL) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    if (icon) SendMessageW(window, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
  }
  if (o.show == Showing::kNow) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  return window;
}

}  // namespace zul::toolkit::win32
