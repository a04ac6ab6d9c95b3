/*
 * Walks GBK byte strings one character at a time, stepping over each lead byte's trail byte, so
 * that separators, case folding and name checks only ever act on single-byte characters.
 * splitBytes is the exception: it matches raw byte patterns anywhere.
 */
#include "base/text.h"

#include <limits>

namespace zul {

std::vector<Text> splitGbk(std::string_view s, char sep) {
  // Starting with one empty part means an empty input gives one empty part, and "a\\" gives "a"
  // and "".
  std::vector<Text> parts(1);
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // A lead byte that is the last byte has no trail byte and is handled as a plain byte.
    if (isGbkLeadByte(b) && i + 1 < s.size()) {
      parts.back().append(s.substr(i, 2));
      ++i;
    } else if (s[i] == sep) {
      parts.emplace_back();
    } else {
      parts.back().push_back(s[i]);
    }
  }
  return parts;
}

std::vector<Bytes> splitBytes(std::string_view s, std::string_view sep) {
  std::vector<Bytes> parts;
  // An empty separator would be found at every offset without advancing, so the whole input is
  // returned as the only part.
  if (sep.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    if (at == std::string_view::npos) break;
    parts.emplace_back(s.substr(start, at - start));
    // For "a#!#b" with "#!#": found at 1, part "a", search resumes at 4; nothing more is found, so
    // the tail "b" is the last part.
    start = at + sep.size();
  }
  parts.emplace_back(s.substr(start));
  return parts;
}

int32_t toInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    // The int64 is checked after every digit, so it never gets past ten times the int32 maximum
    // plus 9. "-2147483648" reaches 2147483648 here and returns the minimum.
    if (value > std::numeric_limits<int32_t>::max()) {
      return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
  }
  // value is at most the int32 maximum here, so negating it fits.
  return static_cast<int32_t>(negative ? -value : value);
}

size_t lastSeparatorGbk(std::string_view s, char separator) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
    } else if (s[i] == separator) {
      last = i;
    }
  }
  return last;
}

Text textUpToNul(std::string_view bytes) { return Text(bytes.substr(0, bytes.find('\0'))); }

Text asciiLower(std::string_view s) {
  Text out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (isGbkLeadByte(b) && i + 1 < out.size()) {
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b - 'A' + 'a');
    }
  }
  return out;
}

bool isPlainFolderName(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (isGbkLeadByte(b)) {
      // A lead byte at the very end could take a byte appended later as its trail byte.
      if (i + 1 >= name.size()) return false;
      const auto trail = static_cast<unsigned char>(name[++i]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
      continue;
    }
    if (b < 0x20 || std::string_view("/\\:*?\"<>|").find(name[i]) != std::string_view::npos) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  // Windows takes the part before the first dot, blanks at its end dropped,
  // for the device test.
  Text stem = asciiLower(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"}) {
    if (stem == device) return false;
  }
  // Only a single digit counts: "COM10" has a five-byte stem and passes, while "lpt9.log" gives
  // the stem "lpt9" and fails.
  const bool numbered = stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
                        stem[3] >= '1' && stem[3] <= '9';
  return !numbered;
}

}  // namespace zul
