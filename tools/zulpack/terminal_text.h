// Texts from a setup file or archive (entry names, keys, the package mode)
// made safe to print: a name may hold terminal escape sequences.
#pragma once

#include <string>
#include <string_view>

namespace zul::pack {

// `utf8` with every control character (C0, DEL, C1), every character that
// reorders text on screen (the bidirectional embeddings, overrides and
// isolates) and every byte that is not valid UTF-8 written as an escape:
// "\e" and "\xNN" for bytes, "\u{NNNN}" for characters. A backslash is
// doubled, so an escape in the output always stands for one in the input.
std::string printable(std::string_view utf8);

}  // namespace zul::pack
