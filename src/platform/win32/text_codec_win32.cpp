// The Windows text codec: MultiByteToWideChar and WideCharToMultiByte with
// code page 936, never the system's ANSI code page, so that a Chinese package
// behaves the same on any Windows locale.
#include <windows.h>

#include "platform/text_codec.h"
#include "platform/win32/wide.h"

namespace zul {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

constexpr UINT kGbk = 936;

// `bytes` in code page `codePage` as UTF-16 into `*out`; true when every
// byte was valid. Invalid bytes become the system's replacement character.
template <typename WideString>
bool decode(UINT codePage, std::string_view bytes, WideString* out, Conversion mode) {
  if (bytes.empty()) {
    out->clear();
    return true;
  }
  const int size = static_cast<int>(bytes.size());
  DWORD flags = MB_ERR_INVALID_CHARS;
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  const bool exact = n > 0;
  if (!exact) {
    if (mode == Conversion::kStrict) return false;
    flags = 0;
    n = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  }
  WideString result(static_cast<size_t>(n > 0 ? n : 0), 0);  // UTF-16 units
  if (n > 0) MultiByteToWideChar(codePage, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(result.data()), n);
  *out = std::move(result);
  return exact;
}

// `wide` in code page `codePage` into `*out`; true when every character has
// a form there. Without WC_NO_BEST_FIT_CHARS the system would write a
// similar-looking character for one that GBK lacks ("2" for "\u00B2").
bool encode(UINT codePage, const wchar_t* wide, size_t units, std::string* out, Conversion mode) {
  if (units == 0) {
    out->clear();
    return true;
  }
  const int length = static_cast<int>(units);
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  int n = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, used);
  bool exact = n > 0 && !usedDefault;
  if (n <= 0 && utf8 && mode == Conversion::kLossy) {
    n = WideCharToMultiByte(codePage, 0, wide, length, nullptr, 0, nullptr, nullptr);
  }
  if (n <= 0) {
    if (mode == Conversion::kLossy) out->clear();
    return false;
  }
  std::string result(static_cast<size_t>(n), '\0');  // bytes
  const DWORD writeFlags = utf8 && !exact ? 0 : flags;
  if (WideCharToMultiByte(codePage, writeFlags, wide, length, result.data(), n, nullptr, used) != n) exact = false;
  if (!utf8 && exact) {
    // A lone surrogate can pass as converted; the round trip tells.
    std::wstring back;
    exact = decode(kGbk, result, &back, Conversion::kStrict) && back == std::wstring_view(wide, units);
  }
  if (!exact && mode == Conversion::kStrict) return false;
  *out = std::move(result);
  return exact;
}

}  // namespace

bool gbkToUtf16(std::string_view gbk, std::u16string* out, Conversion mode) { return decode(kGbk, gbk, out, mode); }

bool utf16ToGbk(std::u16string_view utf16, Text* out, Conversion mode) {
  return encode(kGbk, reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size(), out, mode);
}

bool gbkToUtf8(std::string_view gbk, std::string* out, Conversion mode) {
  std::wstring wide;
  const bool exact = decode(kGbk, gbk, &wide, mode);
  if (!exact && mode == Conversion::kStrict) return false;
  return encode(CP_UTF8, wide.data(), wide.size(), out, mode) && exact;
}

bool utf8ToGbk(std::string_view utf8, Text* out, Conversion mode) {
  std::wstring wide;
  const bool exact = decode(CP_UTF8, utf8, &wide, mode);
  if (!exact && mode == Conversion::kStrict) return false;
  return encode(kGbk, wide.data(), wide.size(), out, mode) && exact;
}

bool utf16ToUtf8(std::u16string_view utf16, std::string* out, Conversion mode) {
  return encode(CP_UTF8, reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size(), out, mode);
}

namespace win32 {

std::wstring toWide(std::string_view gbk) {
  std::wstring wide;
  (void)decode(kGbk, gbk, &wide, Conversion::kLossy);
  return wide;
}

Text fromWide(std::wstring_view wide) {
  Text gbk;
  (void)encode(kGbk, wide.data(), wide.size(), &gbk, Conversion::kLossy);
  return gbk;
}

bool fromWideExact(std::wstring_view wide, Text* gbk) {
  return encode(kGbk, wide.data(), wide.size(), gbk, Conversion::kStrict);
}

}  // namespace win32
}  // namespace zul
