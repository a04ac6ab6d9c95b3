// The "&" hotkey prefix in captions: "&x" marks x as the mnemonic and is
// shown as an underlined x, "&&" stands for one "&". Texts are GBK.
#pragma once

#include "base/text.h"

namespace zul::toolkit {

// The character after the first single "&" (1 byte, or 2 for a GBK
// double-byte character); empty when there is none.
Text mnemonicOf(const Text& caption);

// The caption as read aloud: "&x" becomes x, "&&" becomes "&".
Text withoutPrefixes(const Text& caption);

// Whether two mnemonic characters are the same key: ASCII letters match
// regardless of case, anything else byte for byte.
bool sameMnemonic(const Text& a, const Text& b);

}  // namespace zul::toolkit
