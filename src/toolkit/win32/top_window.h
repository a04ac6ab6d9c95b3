// Top-level windows for hosts to attach to.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "base/text.h"

namespace zul::toolkit::win32 {

// WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU and the zoom box.
inline constexpr DWORD kTopWindowStyle = WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU | WS_MAXIMIZEBOX;

// Whether CreateTopWindow shows the window at once.
enum class Showing : uint8_t { kNow, kLater };

struct TopWindowOptions {
  HWND owner = nullptr;
  Text title;                  // GBK
  std::optional<int> left;     // default: centred in the work area
  std::optional<int> top;
  int width = 380;
  int height = 250;
  DWORD style = kTopWindowStyle;
  DWORD extendedStyle = 0;
  const wchar_t* className = L"Ex_DirectUI";
  Showing show = Showing::kNow;
};

// Creates the window, gives it its class's (or its own) big and small
// icons and, with Showing::kNow, shows it (SW_SHOWNORMAL) and updates it.
// Null when it cannot be created.
HWND CreateTopWindow(HINSTANCE instance, const TopWindowOptions& options);

// The position that centres a w × h window in the work area.
POINT centredInWorkArea(int width, int height);

}  // namespace zul::toolkit::win32
