// The system clipboard as the text controls see it: GBK text in and out.
// The Win32 implementation goes through CF_UNICODETEXT and code page 936,
// so text copied in other programs arrives intact.
#pragma once

#include <string_view>

#include "base/text.h"

namespace zul::toolkit {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text, empty when it holds none (or cannot be opened).
  virtual Text text() = 0;
  virtual bool hasText() = 0;
  // Replaces the clipboard's content; false when it could not be opened.
  virtual bool setText(std::string_view text) = 0;
};

}  // namespace zul::toolkit
