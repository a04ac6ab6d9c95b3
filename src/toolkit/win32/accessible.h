// What assistive technology sees of a host window: an IAccessible for the
// client area whose children are the shown controls (role, name, value,
// state, screen location, default action), so screen-reader users can
// follow and drive the owner-drawn controls.
#pragma once

#include <windows.h>

struct IAccessible;

namespace zul::toolkit::win32 {

// The answer to WM_GETOBJECT for OBJID_CLIENT (wParam as the message gave
// it); 0 when the accessibility runtime (oleacc.dll) is missing.
LRESULT accessibleClientObject(HWND window, WPARAM wParam);

// The same object, for a caller in the window's own thread (tests): a new
// reference the caller releases, or null.
IAccessible* createClientAccessible(HWND window);

}  // namespace zul::toolkit::win32
