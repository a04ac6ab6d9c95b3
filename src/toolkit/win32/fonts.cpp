/*
 * Chooses a GDI+ font for a Font and a text. Text holding any byte of 0x80 or above is taken to
 * need Chinese glyphs. The family tried first is the requested one, then the default, then the
 * first listed Chinese family GDI+ finds, and finally the generic sans-serif family. The resolver
 * caches families, including failed lookups, and fonts keyed by family name, size and style for as
 * long as it lives.
 */
#include "toolkit/win32/fonts.h"

#include <cwchar>

#include "platform/win32/gdi_owners.h"
#include "platform/win32/wide.h"

namespace zul::toolkit::win32 {
namespace {

// Families that hold Chinese glyphs, most usual on Windows first, then
// those fontconfig offers on the systems Wine runs on.
constexpr const wchar_t* kCjkFamilies[] = {
    L"SimSun",           L"\x5B8B\x4F53",   // 宋体
    L"Microsoft YaHei",  L"\x5FAE\x8F6F\x96C5\x9ED1",  // 微软雅黑
    L"SimHei",           L"\x9ED1\x4F53",   // 黑体
    L"NSimSun",          L"WenQuanYi Micro Hei",
    L"WenQuanYi Zen Hei", L"Noto Sans CJK SC",
    L"Noto Sans SC",     L"Source Han Sans SC",
    L"Droid Sans Fallback", L"AR PL UMing CN",
};

// Any non-ASCII byte counts, because a GBK double-byte character starts with a byte of 0x80 or
// above.
bool needsCjk(const Text& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Whether GDI's font of that face has glyphs for 中 and 文. When GDI maps
// the name to another face the question has no answer here, and the family
// is taken as it is.
bool hasCjkGlyphs(const std::wstring& name) {
  LOGFONTW lf{};
  // A negative height asks for a 16-pixel character height; only whether the glyphs exist is
  // tested, so any valid size serves.
  lf.lfHeight = -16;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters, and the zeroed struct supplies the terminator.
  wcsncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
  zul::win32::UniqueFont font(CreateFontIndirectW(&lf));
  zul::win32::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  // When a GDI object cannot be made, the family is accepted rather than rejected.
  if (!font || !dc) return true;
  zul::win32::Selection selected(dc.get(), font.get());
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc.get(), LF_FACESIZE, face);
  if (_wcsicmp(face, name.c_str()) != 0) return true;
  WORD glyphs[2] = {};
  // Any result other than two converted characters leaves the answer unknown, so the family is
  // accepted.
  if (GetGlyphIndicesW(dc.get(), L"\x4E2D\x6587", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS) != 2) return true;
  return glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
}

}  // namespace

Text defaultFamilyByCaptionFont() {
  NONCLIENTMETRICSW metrics{};
  // The size without the last field, which older systems do not know.
  metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  // Only Tahoma as the caption font gives Tahoma; any other face, or a failed query, gives the
  // fixed Chinese family.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) &&
      std::wstring(metrics.lfCaptionFont.lfFaceName) == L"Tahoma") {
    return "Tahoma";
  }
  return "\xCB\xCE\xCC\xE5";  // 宋体
}

FontResolver::FontResolver(const Text& defaultFamily) : defaultFamily_(zul::win32::toWide(defaultFamily)) {}

const FontResolver::Family* FontResolver::find(const std::wstring& name) {
  auto it = families_.find(name);
  if (it == families_.end()) {
    std::unique_ptr<Family> entry;
    Gdiplus::GpFontFamily* family = nullptr;
    // A failed lookup is also cached, as a null entry, so each missing name is asked for only
    // once.
    if (gdiplus()->GdipCreateFontFamilyFromName(name.c_str(), nullptr, &family) == Gdiplus::Ok && family) {
      entry = std::make_unique<Family>();
      entry->owner.reset(family);
      entry->family = family;
      entry->hasCjk = hasCjkGlyphs(name);
    }
    it = families_.emplace(name, std::move(entry)).first;
  }
  return it->second.get();
}

const FontResolver::Family* FontResolver::generic() {
  if (!generic_) {
    Gdiplus::GpFontFamily* family = nullptr;
    if (gdiplus()->GdipGetGenericFontFamilySansSerif(&family) != Gdiplus::Ok || !family) return nullptr;
    generic_ = std::make_unique<Family>();
    generic_->family = family;
    // Counted as holding Chinese glyphs because it is the last resort for any text.
    generic_->hasCjk = true;
  }
  return generic_.get();
}

std::wstring FontResolver::familyFor(const Font& font, bool cjk) {
  const std::wstring named = font.family.empty() ? defaultFamily_ : zul::win32::toWide(font.family);
  // The requested family, then the default, is chosen if GDI+ finds it and, for Chinese text, it
  // has the glyphs. An empty family name makes both tries use the default.
  for (const std::wstring& name : {named, defaultFamily_}) {
    const Family* f = find(name);
    if (f && (!cjk || f->hasCjk)) return name;
  }
  // Listed families are taken as soon as GDI+ finds them, without a glyph check. This also catches
  // ASCII text whose named and default families are both missing.
  for (const wchar_t* name : kCjkFamilies) {
    if (find(name)) return name;
  }
  return {};  // the generic family
}

Gdiplus::GpFont* FontResolver::fontFor(const Font& font, const Text& text) {
  const std::wstring name = familyFor(font, needsCjk(text));
  // Keyed by the resolved name rather than the requested one, so requests that resolve to the same
  // family, size and style share one font.
  const auto key = std::make_tuple(name, font.sizePx, static_cast<int>(font.style));
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  const Family* family = name.empty() ? generic() : find(name);
  // A missing family returns null and caches nothing.
  if (!family) return nullptr;
  Gdiplus::GpFont* created = nullptr;
  if (gdiplus()->GdipCreateFont(family->family, static_cast<Gdiplus::REAL>(font.sizePx), font.style,
                                Gdiplus::UnitPixel, &created) != Gdiplus::Ok) {
    // A failed creation is cached as a null font, so later calls with the same key return null
    // without trying again.
    created = nullptr;
  }
  return fonts_.emplace(key, GpFontOwner(created)).first->second.get();
}

}  // namespace zul::toolkit::win32
