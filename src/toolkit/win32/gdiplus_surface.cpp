/*
 * Implements the toolkit's Surface on GDI+ by wrapping the caller's premultiplied pixels in a GDI+
 * bitmap and drawing through one graphics context, which the constructor sets up. Each drawing
 * call first checks ok(), then makes short-lived brushes, pens, paths and string formats whose
 * owners release them when the call ends. Axis-aligned outlines, dashes and lines become
 * whole-pixel rectangle fills. Text gets its font from the FontResolver, which picks a family with
 * glyphs for that text, and its line breaks from forGdiplus. pushClip and popClip keep saved
 * graphics states on a stack, so clips must be popped in the reverse order of their pushes.
 */
#include "toolkit/win32/gdiplus_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win32/wide.h"

namespace zul::toolkit::win32 {
namespace {

using namespace Gdiplus;

// The text as GDI+ gets it: every line break a single "\n", which GDI+
// breaks at everywhere (some implementations draw a "\r" as a glyph), and
// an empty line holding a blank, which some lay out without any height.
std::wstring forGdiplus(const Text& gbk) {
  std::wstring wide = zul::win32::toWide(gbk);
  std::wstring out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    // A "\r\n" pair is handled at its "\n": the "\r" is skipped, so the pair gives one break.
    // Example: "a\r\n\r\nb" becomes "a\n \nb", and the blank gives the empty middle line its
    // height.
    if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') continue;
    if (wide[i] == L'\r' || wide[i] == L'\n') {
      // A break at the very start, or straight after another break, marks an empty line, so a
      // blank goes in before it.
      if (out.empty() || out.back() == L'\n') out += L' ';
      out += L'\n';
    } else {
      out += wide[i];
    }
  }
  return out;
}

// This dereference is unchecked; every caller in this file runs only after gdiplus() or ok() has
// been checked.
const GdiplusApi& api() { return *gdiplus(); }

// GDI+ wraps caller pixels without copying them.
GpBitmapOwner wrap(const PixelView& p) {
  GpBitmap* b = nullptr;
  // The stride is counted in pixels, so multiplying by 4 gives the byte stride for 32-bit rows. A
  // null buffer, a non-positive size or a failed creation returns an empty owner.
  if (!p.pixels || p.width <= 0 || p.height <= 0 ||
      api().GdipCreateBitmapFromScan0(p.width, p.height, p.stride * 4, PixelFormat32bppPARGB,
                                      reinterpret_cast<BYTE*>(p.pixels), &b) != Ok) {
    return {};
  }
  return GpBitmapOwner(b);
}

GpSolidFillOwner solid(Colour c) {
  GpSolidFill* brush = nullptr;
  api().GdipCreateSolidFill(c.argb, &brush);
  return GpSolidFillOwner(brush);
}

GpPenOwner pen(Colour c, float width) {
  GpPen* p = nullptr;
  api().GdipCreatePen1(c.argb, width, UnitPixel, &p);
  return GpPenOwner(p);
}

// A closed path of `r` (in GDI+ coordinates) with corners of `d` across.
GpPathOwner roundedPath(REAL x, REAL y, REAL w, REAL h, REAL d) {
  GpPath* path = nullptr;
  if (api().GdipCreatePath(FillModeAlternate, &path) != Ok) return {};
  GpPathOwner owned(path);
  // The diameter is capped by the width and the height. With w=10, h=4 and d=8 the arcs are 4
  // across, so both short ends become half-circles.
  d = std::min({d, w, h});
  // Four quarter arcs at 180°, 270°, 0° and 90° give the top-left, top-right, bottom-right and
  // bottom-left corners, and closing the figure joins them with the straight edges.
  api().GdipAddPathArc(path, x, y, d, d, 180, 90);
  api().GdipAddPathArc(path, x + w - d, y, d, d, 270, 90);
  api().GdipAddPathArc(path, x + w - d, y + h - d, d, d, 0, 90);
  api().GdipAddPathArc(path, x, y + h - d, d, d, 90, 90);
  api().GdipClosePathFigure(path);
  return owned;
}

GpStringFormatOwner stringFormat(const TextFormat& f) {
  GpStringFormat* format = nullptr;
  if (api().GdipCreateStringFormat(0, LANG_NEUTRAL, &format) != Ok) return {};
  GpStringFormatOwner owned(format);
  auto align = [](Alignment a) {
    // Any alignment that is neither centre nor far maps to near.
    return a == Alignment::kCentre ? StringAlignmentCenter : a == Alignment::kFar ? StringAlignmentFar : StringAlignmentNear;
  };
  api().GdipSetStringFormatAlign(format, align(f.horizontal));
  api().GdipSetStringFormatLineAlign(format, align(f.vertical));
  INT flags = 0;
  if (f.wrapping == Wrapping::kSingleLine) flags |= StringFormatFlagsNoWrap;
  if (f.flags & kTextMeasureTrailingSpaces) flags |= StringFormatFlagsMeasureTrailingSpaces;
  if (f.flags & kTextNoClip) flags |= StringFormatFlagsNoClip;
  if (f.flags & kTextLineLimit) flags |= StringFormatFlagsLineLimit;
  if (f.flags & kTextNoFontFallback) flags |= StringFormatFlagsNoFontFallback;
  api().GdipSetStringFormatFlags(format, flags);
  // Both values are cast straight across, so their enumerators must keep the same numbers as
  // GDI+'s StringTrimming and HotkeyPrefix.
  api().GdipSetStringFormatTrimming(format, static_cast<StringTrimming>(f.trimming));
  api().GdipSetStringFormatHotkeyPrefix(format, static_cast<INT>(f.hotkey));
  return owned;
}

}  // namespace

GdiplusSurface::GdiplusSurface(const PixelView& pixels, FontResolver& fonts) : pixels_(pixels), fonts_(fonts) {
  // If there is no GDI+ table, or the pixels cannot be wrapped or given a graphics context,
  // graphics_ stays empty and ok() is false.
  if (!gdiplus()) return;
  bitmap_ = wrap(pixels);
  GpGraphics* g = nullptr;
  if (!bitmap_ || api().GdipGetImageGraphicsContext(bitmap_.get(), &g) != Ok) return;
  graphics_.reset(g);
  api().GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
  api().GdipSetTextRenderingHint(g, TextRenderingHintAntiAliasGridFit);
  // Pixel centres at half coordinates, so that whole-pixel rectangles fill
  // exactly their pixels.
  api().GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
  api().GdipSetInterpolationMode(g, InterpolationModeHighQualityBilinear);
}

void GdiplusSurface::clear(Colour c) {
  if (!ok()) return;
  // Source-copy makes the clear replace each pixel, alpha included, rather than blend over it.
  // Source-over is then put back, because every other call draws by blending.
  api().GdipSetCompositingMode(graphics_.get(), CompositingModeSourceCopy);
  api().GdipGraphicsClear(graphics_.get(), c.argb);
  api().GdipSetCompositingMode(graphics_.get(), CompositingModeSourceOver);
}

void GdiplusSurface::fillRect(const Rect& r, Colour c) {
  if (!ok() || r.empty()) return;
  api().GdipFillRectangleI(graphics_.get(), solid(c).get(), r.left, r.top, r.width, r.height);
}

void GdiplusSurface::fillRoundRect(const Rect& r, int diameter, Colour c) {
  if (!ok() || r.empty()) return;
  // A diameter of 0 or 1 gives no visible rounding, so a plain rectangle is filled instead.
  if (diameter <= 1) return fillRect(r, c);
  const GpPathOwner path = roundedPath(r.left, r.top, r.width, r.height, diameter);
  api().GdipFillPath(graphics_.get(), solid(c).get(), path.get());
}

void GdiplusSurface::fillGradient(const Rect& r, Colour from, Colour to, GradientDirection direction) {
  if (!ok() || r.empty()) return;
  // Mirrored tiling keeps the first row from wrapping round to the end colour.
  const GpRect span{r.left, r.top, r.width, r.height};
  GpLineGradient* brush = nullptr;
  // Any direction other than top-to-bottom gives a horizontal gradient.
  const auto mode =
      direction == GradientDirection::kTopToBottom ? LinearGradientModeVertical : LinearGradientModeHorizontal;
  // If the brush cannot be made, the rectangle is left unfilled.
  if (api().GdipCreateLineBrushFromRectI(&span, from.argb, to.argb, mode, WrapModeTileFlipXY, &brush) != Ok) return;
  const GpLineGradientOwner owned(brush);
  api().GdipFillRectangleI(graphics_.get(), brush, r.left, r.top, r.width, r.height);
}

void GdiplusSurface::fillPolygon(const Point* points, size_t count, Colour c) {
  if (!ok() || count < 3) return;
  std::vector<PointF> p(count);
  // Each vertex moves by half a pixel to match PixelOffsetModeHalf, so point (2,3) lands on the
  // centre of pixel (2,3).
  for (size_t i = 0; i < count; ++i) p[i] = PointF(points[i].x + 0.5f, points[i].y + 0.5f);
  api().GdipFillPolygon(graphics_.get(), solid(c).get(), p.data(), static_cast<INT>(count), FillModeAlternate);
}

// Outlines, dashes and straight lines are filled as whole-pixel rectangles
// rather than stroked: strokes land half a pixel off under some GDI+
// implementations (Wine's among them), rectangles never do.
void GdiplusSurface::outlineRect(const Rect& r, Colour c, float penWidth) {
  // For a pen thinner than one pixel, the colour's alpha is scaled by the width. A 0.5 pen over
  // alpha 200 gives alpha 100, and a negative width gives 0. The band thickness is the rounded
  // width.
  if (penWidth < 1) c = c.withAlpha(static_cast<uint8_t>(std::lround(c.alpha() * std::max(0.0f, penWidth))));
  for (const Rect& band : outlineBands(r, static_cast<int>(std::lround(penWidth)))) fillRect(band, c);
}

void GdiplusSurface::outlineRoundRect(const Rect& r, int diameter, Colour c) {
  if (!ok() || r.empty()) return;
  // Small diameters fall back to the square outline with a one-pixel pen.
  if (diameter <= 1) return outlineRect(r, c, 1);
  // The path is inset by half a pixel and shrunk by one, so a one-pixel pen centred on it stays
  // inside r.
  const GpPathOwner path = roundedPath(r.left + 0.5f, r.top + 0.5f, r.width - 1, r.height - 1, diameter);
  api().GdipDrawPath(graphics_.get(), pen(c, 1).get(), path.get());
}

void GdiplusSurface::dashedRect(const Rect& r, Colour c) {
  for (const Rect& dash : dashRects(r)) fillRect(dash, c);
}

void GdiplusSurface::line(Point from, Point to, Colour c, float penWidth) {
  if (!ok()) return;
  // The thickness is the rounded pen width, and at least 1; a thinner pen shows as lower alpha
  // instead.
  const int t = std::max(1, static_cast<int>(std::lround(penWidth)));
  if (penWidth < 1) c = c.withAlpha(static_cast<uint8_t>(std::lround(c.alpha() * std::max(0.0f, penWidth))));
  if (from.x == to.x || from.y == to.y) {
    // Across the line the pen's pixels centre on it, as the memory surface's.
    const int across = -(t - 1) / 2;
    const int left = std::min(from.x, to.x), top = std::min(from.y, to.y);
    if (from.y == to.y) {
      // The length counts both end points, so x=2 to x=5 fills 4 pixels.
      fillRect({left, top + across, std::abs(to.x - from.x) + 1, t}, c);
    } else {
      fillRect({left + across, top, t, std::abs(to.y - from.y) + 1}, c);
    }
    return;
  }
  // Only sloped lines are stroked, with half-pixel offsets so the ends sit on pixel centres.
  api().GdipDrawLine(graphics_.get(), pen(c, static_cast<float>(t)).get(), from.x + 0.5f, from.y + 0.5f, to.x + 0.5f,
                     to.y + 0.5f);
}

void GdiplusSurface::drawImage(const PixelView& image, const Rect& to, const Rect& from, uint8_t opacity) {
  // A negative source width or height means the part is mirrored on that axis; a zero-sized
  // source, an empty target or opacity 0 draws nothing.
  if (!ok() || to.empty() || from.width == 0 || from.height == 0 || opacity == 0) return;
  // A mirrored part is copied out turned round; GDI+ is then always given a
  // plain source rectangle.
  Bitmap turned;
  PixelView source = image;
  Rect part = from;
  if (from.width < 0 || from.height < 0) {
    // The mirrored rectangle is normalised. For example, from={10,0,-4,3} becomes the part at x 6
    // to 9, and the copy reads columns 9, 8, 7 and 6 into 0 to 3.
    part = {from.width < 0 ? from.left + from.width : from.left, from.height < 0 ? from.top + from.height : from.top,
            std::abs(from.width), std::abs(from.height)};
    // The part is clipped to the image before copying, so the reads stay inside it.
    part = part.intersection(image.bounds());
    if (part.empty()) return;
    turned = Bitmap(part.width, part.height);
    for (int y = 0; y < part.height; ++y) {
      const int sy = from.height < 0 ? part.bottom() - 1 - y : part.top + y;
      for (int x = 0; x < part.width; ++x) {
        const int sx = from.width < 0 ? part.right() - 1 - x : part.left + x;
        turned.data()[y * part.width + x] = image.at(sx, sy);
      }
    }
    // `turned` is declared at function scope, so its pixels outlive the wrapping bitmap made from
    // them below.
    source = turned.view();
    part = turned.bounds();
  }
  const GpBitmapOwner bitmap = wrap(source);
  if (!bitmap) return;
  GpImageAttributes* attributes = nullptr;
  api().GdipCreateImageAttributes(&attributes);
  GpImageAttributesOwner owned(attributes);
  // Edge pixels are repeated, not blended with transparency, when scaling.
  api().GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
  if (opacity != 255) {
    ColorMatrix m{};
    // This is an identity 5×5 colour matrix with only the alpha term scaled: opacity 128
    // multiplies each pixel's alpha by about 0.5.
    for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
    m.m[3][3] = opacity / 255.0f;
    api().GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &m, nullptr,
                                            ColorMatrixFlagsDefault);
  }
  api().GdipDrawImageRectRectI(graphics_.get(), bitmap.get(), to.left, to.top, to.width, to.height, part.left, part.top,
                               part.width, part.height, UnitPixel, attributes, nullptr, nullptr);
}

void GdiplusSurface::drawText(const Text& text, const Rect& box, const Font& font, Colour c, const TextFormat& format) {
  if (!ok() || text.empty() || box.empty()) return;
  // The font depends on the text as well as the Font, so Chinese text may get a different family
  // than ASCII text in the same Font.
  GpFont* f = fonts_.fontFor(font, text);
  if (!f) return;
  std::wstring wide = forGdiplus(text);
  TextFormat used = format;
  const bool ellipsis = format.trimming == Trimming::kEllipsisCharacter ||
                        format.trimming == Trimming::kEllipsisWord || format.trimming == Trimming::kEllipsisPath;
  // Only single-line text with an ellipsis trimming and no line break is cut here; every other
  // case keeps GDI+'s own trimming.
  if (ellipsis && format.wrapping == Wrapping::kSingleLine && wide.find(L'\n') == std::wstring::npos) {
    // Cut here rather than by GDI+, which leaves the ellipsis out on some
    // systems (Wine): the longest start of the text that fits with "…".
    const GpStringFormatOwner plain = stringFormat(TextFormat{});
    // Widths are measured with a default format and a zero-sized layout, which GDI+ treats as
    // having no width limit.
    auto width = [&](const std::wstring& w) {
      const RectF layout(0, 0, 0, 0);
      RectF bounds;
      api().GdipMeasureString(graphics_.get(), w.c_str(), static_cast<INT>(w.size()), f, &layout, plain.get(), &bounds,
                              nullptr, nullptr);
      return bounds.Width;
    };
    if (width(wide) > box.width) {
      // A binary search keeps `fits`, a length taken to fit with the ellipsis, and `tooLong`, a
      // length that does not. It starts from 0 and the full length and stops when tooLong is fits
      // + 1; for ten characters that takes about four measurements.
      size_t fits = 0, tooLong = wide.size();
      while (tooLong - fits > 1) {
        const size_t mid = (fits + tooLong) / 2;
        (width(wide.substr(0, mid) + L"\x2026") <= box.width ? fits : tooLong) = mid;
      }
      // Never split a surrogate pair.
      if (fits > 0 && wide[fits - 1] >= 0xD800 && wide[fits - 1] <= 0xDBFF) --fits;
      wide = wide.substr(0, fits) + L"\x2026";
      // Trimming is switched off so that GDI+ does not trim the already-cut string again.
      used.trimming = Trimming::kNone;
    }
  }
  const RectF layout(static_cast<REAL>(box.left), static_cast<REAL>(box.top), static_cast<REAL>(box.width),
                     static_cast<REAL>(box.height));
  const GpStringFormatOwner sf = stringFormat(used);
  api().GdipDrawString(graphics_.get(), wide.c_str(), static_cast<INT>(wide.size()), f, &layout, sf.get(),
                       solid(c).get());
}

Size GdiplusSurface::measureText(const Text& text, const Font& font, int maxWidth, const TextFormat& format) {
  if (!ok() || text.empty()) return {};
  GpFont* f = fonts_.fontFor(font, text);
  if (!f) return {};
  const std::wstring wide = forGdiplus(text);
  // A maxWidth of 0 or less gives a zero layout width, so lines break only at the text's own
  // breaks.
  const RectF layout(0, 0, maxWidth > 0 ? static_cast<REAL>(maxWidth) : 0, 0);
  const GpStringFormatOwner sf = stringFormat(format);
  RectF bounds;
  INT fitted = 0, lines = 0;
  if (api().GdipMeasureString(graphics_.get(), wide.c_str(), static_cast<INT>(wide.size()), f, &layout, sf.get(),
                              &bounds, &fitted, &lines) != Ok) {
    return {};
  }
  // Fractional sizes round up: 20.2 by 13.6 gives 21 by 14.
  return {static_cast<int>(std::ceil(bounds.Width)), static_cast<int>(std::ceil(bounds.Height))};
}

int GdiplusSurface::lineHeight(const Font& font) {
  // The empty text asks the resolver for the family it uses for ASCII-only text. If there is no
  // font, or GDI+ fails, the font's pixel size is returned.
  GpFont* f = ok() ? fonts_.fontFor(font, "") : nullptr;
  REAL height = 0;
  if (!f || api().GdipGetFontHeight(f, graphics_.get(), &height) != Ok) return font.sizePx;
  return static_cast<int>(std::ceil(height));
}

void GdiplusSurface::pushClip(const Rect& r, int cornerDiameter) {
  if (!ok()) return;
  GraphicsState state = 0;
  // Each push saves the whole graphics state, so clips nest by intersection. Pushing A and then B
  // draws only where A and B overlap, and each pop restores the clip that was in place before its
  // push.
  api().GdipSaveGraphics(graphics_.get(), &state);
  clips_.push_back(state);
  if (cornerDiameter > 1) {
    const GpPathOwner path = roundedPath(r.left, r.top, r.width, r.height, cornerDiameter);
    api().GdipSetClipPath(graphics_.get(), path.get(), CombineModeIntersect);
  } else {
    api().GdipSetClipRectI(graphics_.get(), r.left, r.top, r.width, r.height, CombineModeIntersect);
  }
}

void GdiplusSurface::popClip() {
  // A pop with no matching push is ignored.
  if (!ok() || clips_.empty()) return;
  api().GdipRestoreGraphics(graphics_.get(), clips_.back());
  clips_.pop_back();
}

}  // namespace zul::toolkit::win32
