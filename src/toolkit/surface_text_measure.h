// Text widths for a text box from a drawing surface and a font: each
// character's advance is measured once and kept, so laying out a long text
// costs one lookup per character. A text holding Chinese characters is
// drawn in a family that has them (the surface's choice for the whole
// text), so its characters are measured in that company too.
#pragma once

#include <memory>
#include <unordered_map>

#include "toolkit/bitmap.h"
#include "toolkit/port.h"

#include "toolkit/surface.h"
#include "toolkit/text_format.h"
#include "toolkit/text_measure.h"

namespace zul::toolkit {

// A 1 × 1 surface of the port's kind, for measuring text outside drawing.
class MeasuringSurface {
 public:
  explicit MeasuringSurface(Port& port) : pixels_(1, 1), surface_(port.surfaceFor(pixels_.view())) {}
  Surface& surface() const { return *surface_; }

 private:
  Bitmap pixels_;
  std::unique_ptr<Surface> surface_;
};

class SurfaceTextMeasure : public TextMeasure {
 public:
  // `surface` outlives the object.
  SurfaceTextMeasure(Surface& surface, const Font& font);

  const Font& font() const { return font_; }
  void setFont(const Font& font);

  int lineHeight() const override { return lineHeight_; }
  void edges(std::string_view text, std::vector<int>& edges) const override;

  // The format text boxes draw with, which the widths hold for: one line,
  // trailing spaces measured, "&" an ordinary character.
  static TextFormat format();

 private:
  double advance(std::string_view character, bool chinese) const;

  Surface& surface_;
  Font font_;
  int lineHeight_ = 0;
  mutable std::unordered_map<uint32_t, double> advances_;  // by the character's bytes and `chinese`
};

}  // namespace zul::toolkit
