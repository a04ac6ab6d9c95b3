// The memory surface: exact shapes and images, and the fake font's layout
// that native tests of text-drawing controls rely on.
#include "toolkit/memory_surface.h"

#include <gtest/gtest.h>

namespace zul::toolkit {
namespace {

// row() counts any non-zero pixel as painted, so only this colour being non-zero matters to the
// shape checks.
constexpr Colour kInk(0xFF000000u);

struct Canvas {
  // bitmap is declared before memory, so it exists when the surface takes its view.
  explicit Canvas(int w = 20, int h = 20) : bitmap(w, h), memory(bitmap.view()) {}
  // '#' for painted pixels, '.' for transparent ones, row by row.
  std::string row(int y) const {
    std::string s;
    for (int x = 0; x < bitmap.width(); ++x) s += bitmap.pixel(x, y) ? '#' : '.';
    return s;
  }
  Bitmap bitmap;
  MemorySurface memory;
  // Default arguments bind to the static type, so calls through this reference may leave out the
  // pen width and opacity.
  Surface& surface = memory;  // the interface, with its default arguments
};

TEST(MemorySurface, ShapesFollowThePixelGrid) {
  Canvas c(8, 5);
  // A rectangle is left, top, width, height: width 6 from x 1 covers columns 1 to 6, and height 3
  // covers rows 1 to 3.
  c.surface.outlineRect({1, 1, 6, 3}, kInk);
  EXPECT_EQ(c.row(0), "........");
  EXPECT_EQ(c.row(1), ".######.");
  EXPECT_EQ(c.row(2), ".#....#.");
  EXPECT_EQ(c.row(3), ".######.");

  Canvas l(8, 3);
  l.surface.line({1, 1}, {6, 1}, kInk);
  EXPECT_EQ(l.row(1), ".######.") << "both ends are drawn";

  Canvas d(9, 2);
  d.surface.dashedRect({0, 0, 9, 2}, kInk);
  EXPECT_EQ(d.row(0), "###.###.#") << "dashes of 3, gaps of 1";

  Canvas r(6, 6);
  // With diameter 4, only row 0 loses its corner pixels; by row 2 the row is full.
  r.surface.fillRoundRect({0, 0, 6, 6}, 4, kInk);
  EXPECT_EQ(r.row(0), ".####.");
  EXPECT_EQ(r.row(2), "######");

  Canvas clipped(6, 2);
  {
    ClipScope clip(clipped.surface, {2, 0, 2, 2});
    clipped.surface.fillRect({0, 0, 6, 2}, kInk);
  }
  // The clip was popped when the scope ended, and only columns 2 and 3 were painted inside it.
  EXPECT_EQ(clipped.row(0), "..##..");
}

TEST(MemorySurface, ImagesScaleMirrorAndNineGrid) {
  Bitmap strip(1, 4);
  // Each source row holds a distinct value y + 1, so a destination pixel shows which row landed on
  // it.
  for (int y = 0; y < 4; ++y) strip.data()[y] = 0xFF000000u | static_cast<uint32_t>(y + 1);
  Canvas c(2, 4);
  // A source with top 4 and height -4 reads rows bottom-up, and the 2-pixel-wide destination
  // repeats the single column: (0, 0) takes row 3, value 4.
  c.surface.drawImage(strip.view(), {0, 0, 2, 4}, {0, 4, 1, -4}, 255);  // mirrored top to bottom
  EXPECT_EQ(c.bitmap.pixel(0, 0), 0xFF000004u);
  EXPECT_EQ(c.bitmap.pixel(1, 3), 0xFF000001u);
  // Destination row 0 has its centre at 0.5, which maps to source y 1 (value 2); row 1 at 1.5 maps
  // to y 3 (value 4).
  c.surface.drawImage(strip.view(), {0, 0, 1, 2}, {0, 0, 1, 4}, 255);  // halved: the source pixel under each centre
  EXPECT_EQ(c.bitmap.pixel(0, 0), 0xFF000002u);
  EXPECT_EQ(c.bitmap.pixel(0, 1), 0xFF000004u);

  Bitmap grid(3, 3);
  for (int i = 0; i < 9; ++i) grid.data()[i] = 0xFF000000u | static_cast<uint32_t>(i);
  Canvas n(6, 6);
  // With margins of 1, corners copy 1:1 while edges and the centre stretch, so (3, 3) takes the
  // middle pixel, index 4.
  drawNineGrid(n.surface, grid.view(), {0, 0, 6, 6}, {1, 1, 1, 1});
  EXPECT_EQ(n.bitmap.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(n.bitmap.pixel(5, 5), 0xFF000008u);
  EXPECT_EQ(n.bitmap.pixel(3, 0), 0xFF000001u) << "top edge stretched";
  EXPECT_EQ(n.bitmap.pixel(3, 3), 0xFF000004u) << "middle stretched";
}

TEST(MemorySurface, FakeFontMeasuresWrapsAndHidesHotkeyPrefixes) {
  Canvas c;
  const Font font{"", 12};
  TextFormat single;
  single.wrapping = Wrapping::kSingleLine;
  TextFormat hotkey = single;
  hotkey.hotkey = Hotkey::kShow;
  const TextFormat words;  // word wrap
  const struct {
    const char* text;
    int maxWidth;
    TextFormat format;
    Size size;
  } cases[] = {
      {"abc", 0, single, {18, 15}},
      {"\xD6\xD0\xCE\xC4", 0, single, {24, 15}},  // two CJK characters
      {"ab\r\ncdef", 0, single, {24, 30}},
      {"&Next", 0, hotkey, {24, 15}},
      {"A&&B", 0, hotkey, {18, 15}},
      {"aa bb cc", 30, words, {30, 30}},                        // "aa bb" / "cc"
      {"\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4", 30, words, {24, 30}},  // CJK breaks anywhere
  };
  for (const auto& k : cases) {
    // "abc" is 3 * 6 = 18. "&Next" hides the "&", leaving 4 * 6 = 24. "A&&B" shows one "&", giving
    // 18. "aa bb" is exactly 30, so "cc" wraps. Four double-byte characters are 48, so they break
    // after two, at 24.
    EXPECT_EQ(c.surface.measureText(k.text, font, k.maxWidth, k.format), k.size) << k.text;
  }
  EXPECT_EQ(c.surface.lineHeight(font), 15);
  // The glyph's cell is 12 by 15, so its block covers columns 1 to 10 and rows 2 to 11, leaving
  // row 1 empty.
  c.surface.drawText("\xD6\xD0", {0, 0, 20, 15}, font, kInk, single);
  EXPECT_EQ(c.row(1), "....................");
  EXPECT_EQ(c.row(5), ".##########.........") << "a glyph is a block inside its cell";
}

}  // namespace
}  // namespace zul::toolkit
