// The drawing surface over plain pixels, without any platform: exact for
// rectangles, lines, outlines and images, with a fake font for text.
//
// The fake font is deterministic so that tests can predict text layout: an
// ASCII byte advances sizePx / 2 pixels, a GBK double-byte character
// sizePx, and a line is sizePx + sizePx / 4 high. Each visible glyph is
// drawn as a solid block inside its cell (1 pixel in from the sides, 2 from
// the top and 3 from the bottom), an underlined hotkey as a line on the
// cell's last row but one. Rounded shapes have hard edges.
#pragma once

#include <vector>

#include "toolkit/surface.h"

namespace zul::toolkit {

class MemorySurface : public Surface {
 public:
  // Draws into `target`, which must outlive the surface.
  explicit MemorySurface(const PixelView& target);

  Size size() const override { return {target_.width, target_.height}; }
  void clear(Colour c) override;
  void fillRect(const Rect& r, Colour c) override;
  void fillRoundRect(const Rect& r, int diameter, Colour c) override;
  void fillGradient(const Rect& r, Colour from, Colour to, GradientDirection direction) override;
  void fillPolygon(const Point* points, size_t count, Colour c) override;
  void outlineRect(const Rect& r, Colour c, float penWidth) override;
  void outlineRoundRect(const Rect& r, int diameter, Colour c) override;
  void dashedRect(const Rect& r, Colour c) override;
  void line(Point from, Point to, Colour c, float penWidth) override;
  void drawImage(const PixelView& image, const Rect& to, const Rect& from, uint8_t opacity) override;
  void drawText(const Text& text, const Rect& box, const Font& font, Colour c, const TextFormat& format) override;
  Size measureText(const Text& text, const Font& font, int maxWidth, const TextFormat& format) override;
  int lineHeight(const Font& font) override;
  void pushClip(const Rect& r, int cornerDiameter) override;
  void popClip() override;

 private:
  struct Clip {
    Rect rect;
    int diameter;
  };
  bool inClip(int x, int y) const;
  void plot(int x, int y, uint32_t pixel);
  // Blends `pixel` over the columns [x0, x1) of row y that lie in the clip.
  void fillSpan(int y, int x0, int x1, uint32_t pixel);

  PixelView target_;
  Rect clipRect_;            // intersection of the clip stack's rectangles
  std::vector<Clip> clips_;  // the stack; rounded entries are tested per pixel
  int roundedClips_ = 0;
};

}  // namespace zul::toolkit
