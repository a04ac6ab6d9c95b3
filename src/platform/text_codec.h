// Texts between GBK (code page 936, how the program holds them), UTF-16 (how
// Windows and 7z store them) and UTF-8 (host names and project files of the
// native tools).
//
// The Windows tree converts with the system's code page 936; the native tree
// with the C library's "CP936" (glibc: the same table as its "GBK"), which
// agrees with it on every character except the 2149 cells that Windows maps
// to private-use characters U+E000..U+E864 (the user-defined areas such as
// 0xAAA1 and 0xA140, and cells GBK leaves empty such as 0xFE50): natively
// those do not convert.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/text.h"

namespace zul {

// What a conversion does with input that is not well-formed in its encoding
// or with a character the target encoding cannot hold.
enum class Conversion {
  kStrict,  // the conversion fails and leaves the output as it was
  kLossy,   // the character becomes one replacement character ('?' in GBK
            // output) and the conversion goes on
};

// Each returns true when every character converted exactly. On false, a
// strict conversion has left `*out` unchanged and a lossy one has stored the
// text with its replacements. A cut character at the end of the input counts
// as one that does not convert. Lengths are in bytes, UTF-16 in code units.
[[nodiscard]] bool gbkToUtf16(std::string_view gbk, std::u16string* out, Conversion mode);
[[nodiscard]] bool utf16ToGbk(std::u16string_view utf16, Text* out, Conversion mode);
[[nodiscard]] bool gbkToUtf8(std::string_view gbk, std::string* out, Conversion mode);
[[nodiscard]] bool utf8ToGbk(std::string_view utf8, Text* out, Conversion mode);
[[nodiscard]] bool utf16ToUtf8(std::u16string_view utf16, std::string* out, Conversion mode);

// The lossy conversions as values, for texts that are only shown or whose
// exactness the caller checks otherwise.
inline std::u16string gbkToUtf16(std::string_view gbk) {
  std::u16string out;
  (void)gbkToUtf16(gbk, &out, Conversion::kLossy);
  return out;
}
inline std::string gbkToUtf8(std::string_view gbk) {
  std::string out;
  (void)gbkToUtf8(gbk, &out, Conversion::kLossy);
  return out;
}
inline Text utf8ToGbk(std::string_view utf8) {
  Text out;
  (void)utf8ToGbk(utf8, &out, Conversion::kLossy);
  return out;
}
inline std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  (void)utf16ToUtf8(utf16, &out, Conversion::kLossy);
  return out;
}

// What the install steps are given to turn package texts into resource
// texts (UTF-16).
class TextCodec {
 public:
  std::u16string toUtf16(std::string_view gbk) { return gbkToUtf16(gbk); }
};

inline std::unique_ptr<TextCodec> makeTextCodec() { return std::make_unique<TextCodec>(); }

}  // namespace zul
