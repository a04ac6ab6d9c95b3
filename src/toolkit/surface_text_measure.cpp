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
  f.flags = kTextMeasureTrailingSpaces | kTextNoClip;
  return f;
}

int SurfaceTextMeasure::advance(std::string_view character) const {
  uint32_t key = 0;
  for (char c : character) key = key << 8 | static_cast<unsigned char>(c);
  const auto found = advances_.find(key);
  if (found != advances_.end()) return found->second;
  // Two copies less one: whatever a measurement adds around the text (GDI+
  // pads each side) cancels out.
  const Text one(character);
  const int width = surface_.measureText(one + one, font_, 0, format()).width - surface_.measureText(one, font_, 0, format()).width;
  advances_.emplace(key, width);
  return width;
}

void SurfaceTextMeasure::edges(std::string_view text, std::vector<int>& edges) const {
  edges.assign(text.size() + 1, 0);
  int x = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = static_cast<size_t>(characterLength(text, i));
    edges[i] = x;
    if (length == 2) edges[i + 1] = x;
    x += advance(text.substr(i, length));
    i += length;
  }
  edges[text.size()] = x;
}

}  // namespace zul::toolkit
