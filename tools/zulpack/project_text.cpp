/*
 * Text helpers for project files: a UTF-8 validity check, the conversion of a file's text into the
 * GBK form with CRLF breaks that the installer reads, and the value of one hex digit.
 */
#include "project_text.h"

#include "platform/text_codec.h"

namespace zul::pack {

// Checks each lead byte and the count of continuation bytes that follows it; lead bytes C0, C1 and
// F5 to FF are refused outright. Example: E6 B5 8B is one three-byte character.
bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t trail;
    if (b < 0x80) {
      trail = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      trail = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      trail = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      trail = 3;
    } else {
      return false;
    }
    // Compared against the remaining count, so i + trail never reaches past the end of s.
    if (trail > s.size() - i - 1) return false;
    for (size_t k = 1; k <= trail; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += trail + 1;
  }
  return true;
}

// A file that is valid UTF-8 after an optional BOM is converted line by line to GBK and fails on
// the first line GBK cannot hold; any other file is taken as GBK already and copied as is. Each
// line break becomes CRLF, and a last line without a break stays without one.
bool toPackageText(std::string_view bytes, Text* gbk, std::string* error) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const bool utf8 = isUtf8(bytes);
  Text out;
  size_t lineNumber = 1;
  for (size_t start = 0; start < bytes.size(); ++lineNumber) {
    size_t end = bytes.find('\n', start);
    const bool hasBreak = end != std::string_view::npos;
    if (!hasBreak) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // A CR before the LF is dropped, so CRLF input does not end up with a doubled CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (utf8) {
      Text converted;
      if (!utf8ToGbk(line, &converted, Conversion::kStrict)) {
        *error = "line " + std::to_string(lineNumber) + ": a character that GBK cannot hold";
        return false;
      }
      out += converted;
    } else {
      out.append(line);
    }
    if (hasBreak) out += "\r\n";
    start = end + 1;
  }
  *gbk = std::move(out);
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace zul::pack
