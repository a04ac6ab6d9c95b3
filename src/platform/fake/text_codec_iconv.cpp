// The native text codec: the C library's iconv.
#include <errno.h>
#include <iconv.h>

#include <utility>

#include "platform/text_codec.h"

namespace zul {
namespace {

constexpr char kGbkName[] = "CP936";
constexpr char kUtf16Name[] = "UTF-16LE";
constexpr char kUtf8Name[] = "UTF-8";

// An open iconv conversion, closed when the owner goes.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(IconvHandle&& other) noexcept : cd_(std::exchange(other.cd_, kInvalid)) {}
  IconvHandle& operator=(IconvHandle&& other) noexcept {
    std::swap(cd_, other.cd_);
    return *this;
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool valid() const { return cd_ != kInvalid; }
  iconv_t get() const { return cd_; }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
};

enum class Encoding { kGbk, kUtf16, kUtf8 };

const char* nameOf(Encoding e) {
  switch (e) {
    case Encoding::kGbk: return kGbkName;
    case Encoding::kUtf16: return kUtf16Name;
    case Encoding::kUtf8: return kUtf8Name;
  }
  return kUtf8Name;
}

// Bytes of the character at the start of `in` that does not convert, so that
// a lossy conversion replaces it once: a GBK lead byte with its trail, a
// UTF-8 sequence with its continuation bytes, a UTF-16 unit.
size_t badCharacterBytes(Encoding from, const unsigned char* in, size_t left) {
  switch (from) {
    case Encoding::kGbk:
      return left >= 2 && isGbkLeadByte(in[0]) && in[1] >= 0x40 && in[1] != 0x7F && in[1] != 0xFF ? 2 : 1;
    case Encoding::kUtf16:
      return left >= 2 ? 2 : left;
    case Encoding::kUtf8: {
      size_t n = 1;
      if (in[0] >= 0xC0) {
        while (n < left && n < 4 && (in[n] & 0xC0) == 0x80) ++n;
      }
      return n;
    }
  }
  return 1;
}

// Converts `in` (bytes) from `from` to `to` into `*out`; see the header for
// the modes.
bool convert(Encoding to, Encoding from, std::string_view in, std::string* out, Conversion mode) {
  IconvHandle cd(nameOf(to), nameOf(from));
  if (!cd.valid()) {
    if (mode == Conversion::kLossy) out->clear();
    return false;
  }
  const std::string_view replacement = to == Encoding::kUtf16 ? std::string_view("\xFD\xFF", 2) : "?";
  std::string result;
  bool exact = true;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[512];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
    result.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    exact = false;
    if (mode == Conversion::kStrict) return false;
    result.append(replacement);
    const size_t skip = badCharacterBytes(from, reinterpret_cast<const unsigned char*>(src), srcLeft);
    src += skip;
    srcLeft -= skip;
  }
  *out = std::move(result);
  return exact;
}

std::string_view bytesOf(std::u16string_view utf16) {
  return {reinterpret_cast<const char*>(utf16.data()), utf16.size() * sizeof(char16_t)};
}

// UTF-16LE bytes as code units; the host is little-endian like the files.
std::u16string unitsOf(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return units;
}

}  // namespace

bool gbkToUtf16(std::string_view gbk, std::u16string* out, Conversion mode) {
  std::string bytes;
  const bool exact = convert(Encoding::kUtf16, Encoding::kGbk, gbk, &bytes, mode);
  if (exact || mode == Conversion::kLossy) *out = unitsOf(bytes);
  return exact;
}

bool utf16ToGbk(std::u16string_view utf16, Text* out, Conversion mode) {
  return convert(Encoding::kGbk, Encoding::kUtf16, bytesOf(utf16), out, mode);
}

bool gbkToUtf8(std::string_view gbk, std::string* out, Conversion mode) {
  return convert(Encoding::kUtf8, Encoding::kGbk, gbk, out, mode);
}

bool utf8ToGbk(std::string_view utf8, Text* out, Conversion mode) {
  return convert(Encoding::kGbk, Encoding::kUtf8, utf8, out, mode);
}

bool utf16ToUtf8(std::u16string_view utf16, std::string* out, Conversion mode) {
  return convert(Encoding::kUtf8, Encoding::kUtf16, bytesOf(utf16), out, mode);
}

}  // namespace zul
