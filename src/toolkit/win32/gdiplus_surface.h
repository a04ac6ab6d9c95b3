// The drawing surface on GDI+, drawing into caller-owned premultiplied
// pixels (a control's bitmap, the window's DIB section): anti-aliased
// shapes, grid-fitted anti-aliased text, smooth image scaling.
#pragma once

#include <vector>

#include "toolkit/surface.h"
#include "toolkit/win32/fonts.h"
#include "toolkit/win32/gdiplus_api.h"

namespace zul::toolkit::win32 {

class GdiplusSurface : public Surface {
 public:
  // Draws into `pixels`, which outlive the surface; `fonts` too. ok() is
  // false when GDI+ could not wrap the pixels: every call then does nothing.
  GdiplusSurface(const PixelView& pixels, FontResolver& fonts);

  bool ok() const { return static_cast<bool>(graphics_); }

  Size size() const override { return {pixels_.width, pixels_.height}; }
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
  PixelView pixels_;
  FontResolver& fonts_;
  GpBitmapOwner bitmap_;
  GpGraphicsOwner graphics_;
  std::vector<Gdiplus::GraphicsState> clips_;
};

}  // namespace zul::toolkit::win32
