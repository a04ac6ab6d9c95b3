// The drawing surface: everything a control does to its own bitmap and the
// host does to the window image goes through this interface. Natively it is
// a memory surface (exact for rectangles, lines and images; text in a fake
// font), on Windows GDI+ drawing into the same pixels.
//
// Coordinates are whole pixels of the surface. Shapes follow the pixel grid:
// a filled rectangle covers exactly the pixels of the Rect, an outline
// covers the outermost pixel rows and columns of it, a line runs through the
// centres of the pixels at its two ends (both included). Every drawing
// blends source-over and stays inside the current clip.
#pragma once

#include <cstddef>
#include <vector>

#include "base/text.h"
#include "toolkit/bitmap.h"
#include "toolkit/colour.h"
#include "toolkit/geometry.h"
#include "toolkit/text_format.h"

namespace zul::toolkit {

enum class GradientDirection : uint8_t {
  kTopToBottom,  // `from` on the top row, `to` on the bottom row
  kLeftToRight,
};

class Surface {
 public:
  virtual ~Surface() = default;

  virtual Size size() const = 0;

  // Every pixel inside the clip becomes exactly `c` (no blending).
  virtual void clear(Colour c) = 0;
  virtual void fillRect(const Rect& r, Colour c) = 0;
  // Corners are quarter circles of the given diameter in pixels.
  virtual void fillRoundRect(const Rect& r, int diameter, Colour c) = 0;
  // A linear gradient over `r`: the colour at the first row (column) is
  // `from`, at the last `to`.
  virtual void fillGradient(const Rect& r, Colour from, Colour to, GradientDirection direction) = 0;
  virtual void fillPolygon(const Point* points, size_t count, Colour c) = 0;

  // `penWidth` below 1 draws a one-pixel line at that fraction of the
  // colour's alpha.
  virtual void outlineRect(const Rect& r, Colour c, float penWidth = 1) = 0;
  virtual void outlineRoundRect(const Rect& r, int diameter, Colour c) = 0;
  // Dashes of 3 pixels with gaps of 1, the focus cue.
  virtual void dashedRect(const Rect& r, Colour c) = 0;
  virtual void line(Point from, Point to, Colour c, float penWidth = 1) = 0;

  // Draws the part `from` of `image` scaled into `to`, at the constant
  // opacity. A negative width or height of `from` mirrors the picture: the
  // part then starts at from.left + from.width (from.top + from.height) and
  // is read right to left (bottom to top).
  virtual void drawImage(const PixelView& image, const Rect& to, const Rect& from, uint8_t opacity = 255) = 0;

  // Draws GBK `text` laid out inside `box`.
  virtual void drawText(const Text& text, const Rect& box, const Font& font, Colour c, const TextFormat& format) = 0;
  // The size in pixels (rounded up) the text takes when laid out with
  // `format` in a box `maxWidth` pixels wide; maxWidth 0 or less: no limit,
  // so only the text's own line breaks start new lines.
  virtual Size measureText(const Text& text, const Font& font, int maxWidth, const TextFormat& format) = 0;
  // Distance in pixels from one line of text to the next.
  virtual int lineHeight(const Font& font) = 0;

  // Narrows the clip to `r` (with rounded corners of the given diameter
  // when it is above 0) until the matching popClip.
  virtual void pushClip(const Rect& r, int cornerDiameter = 0) = 0;
  virtual void popClip() = 0;
};

// Keeps a clip for the life of a scope.
class ClipScope {
 public:
  ClipScope(Surface& s, const Rect& r, int cornerDiameter = 0) : s_(s) { s_.pushClip(r, cornerDiameter); }
  ~ClipScope() { s_.popClip(); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Surface& s_;
};

// The pixels an outline of `r` covers at a whole-pixel thickness, as up to
// four bands: top, bottom, left, right. Both surfaces fill these.
std::vector<Rect> outlineBands(const Rect& r, int thickness);
// The dashes of a dashed outline of `r` (3 pixels on, 1 off, clockwise
// from the top-left corner, each pixel of the outline once) as rectangles.
std::vector<Rect> dashRects(const Rect& r);

// Nine-grid drawing of `image` into `to`: the corners keep their size, the
// edges stretch along one axis, the middle along both. Margins of 0 stretch
// the whole picture.
void drawNineGrid(Surface& s, const PixelView& image, const Rect& to, const Insets& margins, uint8_t opacity = 255);

}  // namespace zul::toolkit
