// The five input modes of a text box and what each lets the user do.
#pragma once

#include <string_view>

#include "base/text.h"

namespace zul::toolkit {

enum class TextMode {
  kNormal = 0,    // any text
  kReadOnly = 1,  // select and copy only
  kPassword = 2,  // any text, shown masked; no selection, shortcuts or menu
  kInteger = 3,   // "0" to "9" and "-"
  kDecimal = 4,   // codes 45 to 57 ("-", ".", "/", digits), at most one "."
};

// Whether typing, pasting, cutting and deleting may change the content.
bool modeEditable(TextMode mode);
// Whether the mouse, Shift, the Ctrl shortcuts and the context menu work.
bool modeAllowsSelection(TextMode mode);
// Whether the input method is detached while the box has the focus.
bool modeDetachesInputMethod(TextMode mode);

// The part of `input` (typed or pasted) that a box in `mode` accepts, in
// order, when `kept` is the content that stays around it (the text without
// the selection being replaced). Read-only boxes accept nothing; integer and
// decimal boxes drop every refused byte (no byte of a double-byte character
// is a digit, "-", "." or "/"), and a decimal box drops every "." once the
// kept text or the accepted input holds one.
Text acceptedInput(TextMode mode, std::string_view input, std::string_view kept);

}  // namespace zul::toolkit
