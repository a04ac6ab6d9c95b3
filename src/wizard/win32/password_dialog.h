// The install password dialog: a small owner-drawn window over the wizard
// titled "请输入安装程序的密码才可继续安装", with a masked text box, OK and
// Cancel. Enter answers OK, Esc and the close box Cancel.
#pragma once

#include <windows.h>

#include <optional>

#include "base/text.h"

namespace zul::toolkit::win32 {
class Toolkit;
}

namespace zul {

// Runs the dialog modally over `owner` (keyboard and mouse input to other
// windows of the thread is dropped meanwhile): the typed text on OK, also
// an empty one; nothing on Cancel or when the window cannot be made.
std::optional<Text> askInstallPassword(toolkit::win32::Toolkit& toolkit, HWND owner);

}  // namespace zul
