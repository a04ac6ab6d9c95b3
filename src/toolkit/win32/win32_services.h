// The control services of a host window: the clipboard, the system caret,
// the input method (imm32) and popup menus.
#pragma once

#include <windows.h>

#include <imm.h>

#include "toolkit/control_services.h"
#include "toolkit/win32/win32_clipboard.h"

namespace zul::toolkit::win32 {

class Toolkit;

class Win32Services : public ControlServices {
 public:
  Win32Services(HWND window, Toolkit& toolkit) : window_(window), toolkit_(toolkit), clipboard_(window) {}
  ~Win32Services() override;

  Clipboard& clipboard() override { return clipboard_; }
  void createCaret(Size size) override;
  void placeCaret(Point at) override;
  void destroyCaret() override;
  void detachInputMethod() override;
  void attachInputMethod() override;
  Text inputMethodResult() override;
  uint32_t nowMs() override { return GetTickCount(); }
  void showMenu(PopupMenu& menu, const MenuPlacement& placement) override;

 private:
  HWND window_;
  Toolkit& toolkit_;
  Win32Clipboard clipboard_;
  bool detached_ = false;
  HIMC kept_ = nullptr;  // the window's input context while detached
};

}  // namespace zul::toolkit::win32
