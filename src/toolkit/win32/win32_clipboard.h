// The system clipboard for the text controls: CF_UNICODETEXT converted from
// and to GBK with code page 936, whatever the system's ANSI code page.
#pragma once

#include <windows.h>

#include "toolkit/clipboard.h"

namespace zul::toolkit::win32 {

class Win32Clipboard : public Clipboard {
 public:
  // `owner` becomes the clipboard's owner when text is set; it must be a
  // window of this thread that outlives the object.
  explicit Win32Clipboard(HWND owner) : owner_(owner) {}

  // A character GBK lacks becomes "?".
  Text text() override;
  bool hasText() override;
  bool setText(std::string_view text) override;

 private:
  HWND owner_;
};

}  // namespace zul::toolkit::win32
