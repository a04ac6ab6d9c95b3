/*
 * Shape helpers both surfaces share: outlineBands splits a thick outline into up to four
 * non-overlapping bands, dashRects turns the dashed focus outline into rectangles of consecutive
 * lit pixels, and drawNineGrid cuts an image into nine parts and draws each through
 * Surface::drawImage.
 */
#include "toolkit/surface.h"

#include <algorithm>

namespace zul::toolkit {

std::vector<Rect> outlineBands(const Rect& r, int t) {
  std::vector<Rect> bands;
  if (r.empty()) return bands;
  // A thickness below 1 is drawn as 1.
  t = std::max(1, t);
  bands.push_back({r.left, r.top, r.width, std::min(t, r.height)});
  // The bottom band starts no higher than just below the top band, so they never overlap: height 3
  // at thickness 2 gives rows 0…1 on top and row 2 at the bottom.
  if (r.height > t) bands.push_back({r.left, std::max(r.top + t, r.bottom() - t), r.width, std::min(t, r.height - t)});
  // Side bands only fill the rows between top and bottom; none when the outline is too thick for
  // the height.
  const int inner = r.height - 2 * t;
  if (inner > 0) {
    bands.push_back({r.left, r.top + t, std::min(t, r.width), inner});
    if (r.width > t) bands.push_back({std::max(r.left + t, r.right() - t), r.top + t, std::min(t, r.width - t), inner});
  }
  return bands;
}

std::vector<Rect> dashRects(const Rect& r) {
  std::vector<Rect> dashes;
  if (r.empty()) return dashes;
  // Counts pixels across all four edges, so the 3-on, 1-off rhythm carries on round the corners.
  int n = 0;
  // One edge walked from (x, y) in steps (dx, dy) for `length` pixels;
  // runs of "on" pixels become rectangles.
  auto edge = [&](int x, int y, int dx, int dy, int length) {
    Rect run{};
    for (int i = 0; i < length; ++i, x += dx, y += dy) {
      if (n++ % 4 < 3) {
        run = run.empty() ? Rect{x, y, 1, 1} : run.united({x, y, 1, 1});
      } else if (!run.empty()) {
        dashes.push_back(run);
        run = {};
      }
    }
    // Each edge flushes its own run, so a dash that turns a corner becomes two rectangles.
    if (!run.empty()) dashes.push_back(run);
  };
  edge(r.left, r.top, 1, 0, r.width);
  // Each later edge starts one pixel past the previous corner and is one shorter, so every outline
  // pixel is visited once; the guards below keep a one-pixel-high or wide rectangle from walking
  // the same row or column twice.
  edge(r.right() - 1, r.top + 1, 0, 1, r.height - 1);
  if (r.height > 1) edge(r.right() - 2, r.bottom() - 1, -1, 0, r.width - 1);
  if (r.width > 1) edge(r.left, r.bottom() - 2, 0, -1, r.height - 2);
  return dashes;
}

void drawNineGrid(Surface& s, const PixelView& image, const Rect& to, const Insets& m, uint8_t opacity) {
  if (m == Insets{}) {
    s.drawImage(image, to, image.bounds(), opacity);
    return;
  }
  // Columns and rows of the source and of the target: margin, middle, margin.
  const int sx[4] = {0, m.left, image.width - m.right, image.width};
  const int sy[4] = {0, m.top, image.height - m.bottom, image.height};
  const int tx[4] = {to.left, to.left + m.left, to.right() - m.right, to.right()};
  const int ty[4] = {to.top, to.top + m.top, to.bottom() - m.bottom, to.bottom()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect from{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      const Rect target{tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]};
      // A zero margin gives a part with no area, which is skipped.
      if (!from.empty() && !target.empty()) s.drawImage(image, target, from, opacity);
    }
  }
}

}  // namespace zul::toolkit
