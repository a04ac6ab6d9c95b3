// How a text is set: the font it is drawn in and the layout rules of one
// drawing (alignment, wrapping, trimming, the "&" hotkey prefix).
#pragma once

#include <cstdint>

#include "base/text.h"

namespace zul::toolkit {

// Font styles; the values are GDI+'s and may be or-ed.
enum FontStyle : uint8_t {
  kFontRegular = 0,
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeout = 8,
};

struct Font {
  Text family;                    // GBK family name; empty: the toolkit's default family
  int sizePx = 12;                // em size in pixels
  uint8_t style = kFontRegular;   // FontStyle bits
  friend bool operator==(const Font&, const Font&) = default;
};

enum class Alignment : uint8_t { kNear = 0, kCentre = 1, kFar = 2 };

enum class Wrapping : uint8_t {
  kSingleLine,  // no breaks but the text's own line breaks
  kWords,       // lines break at word boundaries (or between CJK characters) to fit the width
};

// Where a text that does not fit is cut; the values are GDI+'s StringTrimming.
enum class Trimming : uint8_t {
  kNone = 0,
  kCharacter = 1,
  kWord = 2,
  kEllipsisCharacter = 3,
  kEllipsisWord = 4,
  kEllipsisPath = 5,
};

// What "&" does in the text; the values are GDI+'s HotkeyPrefix.
enum class Hotkey : uint8_t {
  kNone = 0,  // "&" is an ordinary character
  kShow = 1,  // "&x" draws x underlined, "&&" draws "&"
  kHide = 2,  // as kShow without the underline
};

// Further layout flags, or-ed.
enum TextFlag : uint32_t {
  kTextMeasureTrailingSpaces = 1,
  kTextNoClip = 2,             // may draw outside the layout box
  kTextLineLimit = 4,          // only whole lines are shown
  kTextNoFontFallback = 8,     // never substitute a family for missing glyphs
};

struct TextFormat {
  Alignment horizontal = Alignment::kNear;
  Alignment vertical = Alignment::kNear;
  Wrapping wrapping = Wrapping::kWords;
  Trimming trimming = Trimming::kNone;
  Hotkey hotkey = Hotkey::kNone;
  uint32_t flags = 0;  // TextFlag bits
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

}  // namespace zul::toolkit
