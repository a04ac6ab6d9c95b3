// The owner-drawn message box: a small toolkit window of its own with a
// text, an optional icon and one to three buttons, run modally until a
// button, Esc or the close box ends it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/text.h"
#include "toolkit/win32/host_window.h"
#include "wizard/message_box.h"

// <windows.h> maps MessageBox to the system's MessageBoxW; this program's
// MessageBox is its own.
#undef MessageBox

namespace zul::toolkit::win32 {
class Toolkit;
}

namespace zul {

// The window property holding a box's icon code.
inline constexpr wchar_t kMessageBoxIconProperty[] = L"Ex_DirectUI_MsgBox";

struct MessageBoxOptions {
  // Called once the box is built, with the box window and its size.
  std::function<void(HWND box, int width, int height)> created;
  bool playSound = true;       // MessageBeep(icon code) before showing, when there is an icon
  bool centreOnParent = false; // else centred in the work area
  uint32_t styleBits = 2 + 4;  // caption elements (title, close box)
  std::vector<Text> buttonTexts;  // replace the set's captions, rightmost first
  int defaultButton = 1;          // gets the focus
  Bytes backgroundImage;          // else the parent host's look, else blue at alpha 210
  bool imageButtons = false;      // 26 pixels high instead of 24
};

// "提示："
inline const Text kMessageBoxTitle = "\xCC\xE1\xCA\xBE\xA3\xBA";

// Shows the box over `parent` (which may be null) and returns which button
// ended it; Esc, the close box or a failure to create the window give
// kCancel. Keyboard and mouse input for other windows of the thread is
// dropped meanwhile; painting and timers go on. A WM_QUIT seen by the loop
// ends the box and is posted again for the caller's loop.
MessageBoxResult MessageBox(toolkit::win32::Toolkit& toolkit, HWND parent, const Text& text, int32_t buttonSet = 0,
                            const Text& title = kMessageBoxTitle, int32_t iconCode = 0,
                            const MessageBoxOptions& options = {});

// The look of a small dialog over `owner`: the owner host's alpha, button
// faces and colours when `owner` is a toolkit window, else blue at alpha
// 210. No caption elements.
toolkit::win32::AttachOptions dialogLook(HWND owner);

// Runs `box`'s modal loop until the window is gone. Keyboard and mouse
// input for other windows of the thread is dropped meanwhile; painting and
// timers go on. A WM_QUIT seen by the loop destroys the box and is posted
// again for the caller's loop.
void runModalLoop(HWND box);

}  // namespace zul
