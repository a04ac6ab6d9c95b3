/*
 * Makes UTF-8 text safe to show on a terminal. printable walks the string, and decode checks each
 * sequence. Bytes that are not valid UTF-8, control characters, C1 codes and bidirectional
 * reordering marks become visible escapes, while every other character is copied unchanged.
 */
#include "terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace zul::pack {
namespace {

// The length of the valid UTF-8 sequence at `s[i]` and its code point; 0
// when the bytes there are not one (overlong forms and surrogates included).
size_t decode(std::string_view s, size_t i, uint32_t* code) {
  // b reads relative to i, so b(0) is the lead byte.
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = b(0);
  size_t length;
  uint32_t min;
  if (c < 0x80) {
    *code = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2, min = 0x80, *code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, min = 0x800, *code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, min = 0x10000, *code = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is invalid.
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    *code = *code << 6 | (b(k) & 0x3F);
  }
  // Rejects overlong forms, code points above 0x10FFFF and surrogates. For example, E0 80 80
  // decodes to 0, which is below 0x800.
  if (*code < min || *code > 0x10FFFF || (*code >= 0xD800 && *code < 0xE000)) return 0;
  return length;
}

// True for the bidirectional embedding, override and isolate controls and the direction marks,
// which can visually reorder the text around them.
bool reorders(uint32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
         c == 0x061C;
}

}  // namespace

std::string printable(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char escape[16];
  for (size_t i = 0; i < utf8.size();) {
    uint32_t code = 0;
    const size_t length = decode(utf8, i, &code);
    if (length == 0) {
      // Each invalid byte is escaped on its own, and decoding restarts at the next byte.
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(utf8[i]));
      out += escape;
      ++i;
      continue;
    }
    // The backslash is doubled so that it cannot be mistaken for the start of an escape.
    if (code == '\\') {
      out += "\\\\";
    } else if (code == 0x1B) {
      out += "\\e";
    } else if (code < 0x20 || code == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(code));
      out += escape;
    } else if ((code >= 0x80 && code < 0xA0) || reorders(code)) {
      std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(code));
      out += escape;
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace zul::pack
