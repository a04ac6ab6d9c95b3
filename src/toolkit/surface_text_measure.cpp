/*
 * Measures each character's advance once through a surface's measureText, caches it, and builds
 * from those advances the pixel x of every byte boundary of a text. setFont empties the cache and
 * rereads the line height, since both depend on the font.
 */
#include "toolkit/surface_text_measure.h"

#include "toolkit/text_buffer.h"

namespace zul::toolkit {

SurfaceTextMeasure::SurfaceTextMeasure(Surface& surface, const Font& font) : surface_(surface) { setFont(font); }

void SurfaceTextMeasure::setFont(const Font& font) {
  font_ = font;
  advances_.clear();
  lineHeight_ = surface_.lineHeight(font_);
}

TextFormat SurfaceTextMeasure::format() {
  TextFormat f;
  f.wrapping = Wrapping::kSingleLine;
  f.vertical = Alignment::kNear;
  f.hotkey = Hotkey::kNone;
  // Must match the format text boxes draw with, or the measured widths would not match the drawn
  // text.
  f.flags = kTextMeasureTrailingSpaces | kTextNoClip;
  return f;
}

double SurfaceTextMeasure::advance(std::string_view character, bool chinese) const {
  uint32_t key = chinese ? 0x80000000u : 0;
  for (char c : character) key = key << 8 | static_cast<unsigned char>(c);
  const auto found = advances_.find(key);
  if (found != advances_.end()) return found->second;
  // Nine copies less one, divided by eight: whatever a measurement adds
  // around the text (GDI+ pads each side) cancels out, and rounding to
  // whole pixels costs an eighth of a pixel at most.
  const Text company = chinese ? "\xD6\xD0" : "";  // 中
  Text one = company + Text(character), nine = company;
  for (int i = 0; i < 9; ++i) nine += character;
  const int wide = surface_.measureText(nine, font_, 0, format()).width;
  const int narrow = surface_.measureText(one, font_, 0, format()).width;
  // The difference holds eight copies: a narrow width of 14 and a wide one of 70 give an advance
  // of 7.0.
  const double width = (wide - narrow) / 8.0;
  advances_.emplace(key, width);
  return width;
}

void SurfaceTextMeasure::edges(std::string_view text, std::vector<int>& edges) const {
  bool chinese = false;
  // Any two-byte character makes the whole text count as Chinese, so every character is measured
  // in that company.
  for (size_t i = 0; i < text.size() && !chinese; i += static_cast<size_t>(characterLength(text, i))) {
    chinese = characterLength(text, i) == 2;
  }
  edges.assign(text.size() + 1, 0);
  double x = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = static_cast<size_t>(characterLength(text, i));
    // Positions accumulate as doubles and are rounded only here, so rounding errors do not add up
    // along the line.
    edges[i] = static_cast<int>(x + 0.5);
    // The second byte of a two-byte character shares the first's edge, so a position inside it
    // maps to its start.
    if (length == 2) edges[i + 1] = edges[i];
    x += advance(text.substr(i, length), chinese);
    i += length;
  }
  edges[text.size()] = static_cast<int>(x + 0.5);
}

}  // namespace zul::toolkit
