// Popup menus on Windows: a chain of layered top-level windows of the class
// "Ex_DirectUI_Menu", each with its own host holding the entries, and a
// message loop that runs until the chain is closed.
//
// Window properties of a menu window: "Ex_Wnd_Flags" 1; "Ex_DirectUI_Host"
// the chain's root window; "Ex_DirectUI_Event" (root) the owner's control
// that was under the cursor; "Ex_DirectUI_Sub" the submenu window open from
// it; "Ex_DirectUI_Act" the entry control whose submenu that is;
// "Ex_DirectUI_pWnd" the icon-column colour given to show. All are removed
// when the window is destroyed.
#pragma once

#include <windows.h>

#include "toolkit/control_services.h"
#include "toolkit/popup_menu.h"

namespace zul::toolkit::win32 {

class Toolkit;

inline constexpr wchar_t kMenuWindowClass[] = L"Ex_DirectUI_Menu";

// Shows `menu` for the host window `owner` and returns when the chain is
// closed: by a chosen entry (WM_COMMAND with the entry's command sent to
// `owner`, whose host gives it to its focused control; or the entry's
// handler), by Esc, or by another window becoming active. The owner's
// control under the cursor gets the focus first.
void showPopupMenu(Toolkit& toolkit, HWND owner, PopupMenu& menu, const MenuPlacement& placement);

}  // namespace zul::toolkit::win32
