// Fonts for GDI+ text, with Chinese that stays readable.
//
// A font names a family (GBK; empty for the toolkit's default). The family
// is used when GDI+ has it; a family GDI+ does not know falls back to the
// default family. When the text to draw holds Chinese characters and the
// family has no glyphs for them (Tahoma, Arial, the Western fonts Wine
// brings), the first family of a list of CJK families that GDI+ has takes
// over, and after them the generic sans-serif family. GDI+ under Wine does
// no font fallback of its own, so without this such text shows boxes.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "base/text.h"
#include "toolkit/text_format.h"
#include "toolkit/win32/gdiplus_api.h"

namespace zul::toolkit::win32 {

// The default family by the caption-font rule: "Tahoma" (GBK) when the
// system caption font is Tahoma, else "宋体".
Text defaultFamilyByCaptionFont();

class FontResolver {
 public:
  explicit FontResolver(const Text& defaultFamily);
  FontResolver(const FontResolver&) = delete;
  FontResolver& operator=(const FontResolver&) = delete;

  // The GDI+ font that draws `text` in `font` (see above); null only when
  // GDI+ knows no family at all. Owned by the resolver.
  Gdiplus::GpFont* fontFor(const Font& font, const Text& text);
  // The family name that fontFor uses for `font` with a text of Chinese
  // characters (`cjk`) or of ASCII only.
  std::wstring familyFor(const Font& font, bool cjk);

 private:
  struct Family {
    GpFontFamilyOwner owner;                 // empty for the generic family, which GDI+ keeps
    Gdiplus::GpFontFamily* family = nullptr;
    bool hasCjk = false;
  };
  // The family by name, or null when GDI+ does not know it (remembered).
  const Family* find(const std::wstring& name);
  const Family* generic();

  std::wstring defaultFamily_;
  std::map<std::wstring, std::unique_ptr<Family>> families_;
  std::unique_ptr<Family> generic_;
  std::map<std::tuple<std::wstring, int, int>, GpFontOwner> fonts_;
};

}  // namespace zul::toolkit::win32
