/*
 * Turns a ListMetrics record into a list view's rectangles and keeps its two scroll offsets.
 * update and setItemCount store metrics and call arrange, which recomputes sizes, the bars and
 * in-range offsets; the other methods only read that state. Items count from 1, with 0 for none.
 */
#include "toolkit/list_layout.h"

#include <algorithm>

namespace zul::toolkit {

void ListLayout::update(const ListMetrics& metrics) {
  metrics_ = metrics;
  arrange();
}

void ListLayout::setItemCount(int count) {
  metrics_.itemCount = count;
  arrange();
}

void ListLayout::arrange() {
  const ListMetrics& m = metrics_;
  const bool report = m.view == ListViewType::kReport;
  content_ = {2, 2, m.width - 4, m.height - 4};
  // A 12-pixel line gives 15, the header 21, or 38 with 32-pixel header images.
  const int lineRow = m.lineHeight + 3;
  if (!report || !m.headerShown) {
    headerHeight_ = 0;
  } else if (m.headerImageHeight == 0 || lineRow > m.headerImageHeight) {
    headerHeight_ = lineRow + 6;
  } else {
    headerHeight_ = m.headerImageHeight + 6;
  }
  const Rect area{content_.left, content_.top + headerHeight_, content_.width, content_.height - headerHeight_};

  int rows = m.itemCount;
  if (m.view == ListViewType::kGrid) {
    rowHeight_ = lineRow + m.itemImageHeight + 8;
    // A 12-pixel line and 16-pixel images give rows of 39 and cells of 59; 296 pixels hold 5 per
    // row.
    cellWidth_ = rowHeight_ + 20;
    // A grid narrower than one cell still shows one per row.
    cellsPerRow_ = std::max(1, area.width / cellWidth_);
    rows = (m.itemCount + cellsPerRow_ - 1) / cellsPerRow_;
  } else {
    rowHeight_ = m.itemImageHeight >= lineRow ? m.itemImageHeight + 6 : lineRow + 3;
    cellWidth_ = 0;
    cellsPerRow_ = 1;
  }
  contentHeight_ = rows * rowHeight_;

  // Each bar takes room from the other's direction, so a second round
  // settles a bar that only the other one made necessary. Columns that fit
  // span the width the vertical bar leaves, so they never call for a
  // horizontal bar of their own.
  bool vertical = false, horizontal = false;
  for (int round = 0; round < 2; ++round) {
    // For 200 × 100 with 190 of columns and five 18-pixel rows: 90 > 75 shows the vertical bar,
    // leaving 186 < 190, so the horizontal one follows.
    vertical = contentHeight_ > area.height - (horizontal ? kListScrollBarSize : 0);
    const int room = area.width - (vertical ? kListScrollBarSize : 0);
    horizontal = report && m.totalColumnWidth > room;
    // With a horizontal bar rows span the columns plus 12 pixels, else exactly the room left.
    totalWidth_ = horizontal ? m.totalColumnWidth + 12 : room;
  }
  verticalShown_ = vertical;
  horizontalShown_ = horizontal;
  items_ = area;
  if (vertical) items_.width -= kListScrollBarSize;
  if (horizontal) items_.height -= kListScrollBarSize;
  verticalBar_ = {area.right() - kListScrollBarSize, area.top + 1, kListScrollBarSize, area.height - 2};
  horizontalBar_ = {area.left + 1, area.bottom() - kListScrollBarSize,
                    area.width - 2 - (vertical ? kListScrollBarSize : 0), kListScrollBarSize};

  // Less content or a vanished bar lowers the maxima, so a kept offset is pulled back.
  verticalOffset_ = std::clamp(verticalOffset_, -verticalMaximum(), 0);
  horizontalOffset_ = std::clamp(horizontalOffset_, -horizontalMaximum(), 0);
}

Rect ListLayout::header() const {
  return {content_.left, content_.top, content_.width, headerHeight_};
}

int ListLayout::verticalMaximum() const {
  return verticalShown_ ? std::max(0, contentHeight_ - items_.height) : 0;
}

int ListLayout::horizontalMaximum() const {
  return horizontalShown_ ? std::max(0, totalWidth_ - items_.width - 2) : 0;
}

bool ListLayout::setVerticalPosition(int position) {
  const int offset = -std::clamp(position, 0, verticalMaximum());
  if (offset == verticalOffset_) return false;
  verticalOffset_ = offset;
  return true;
}

bool ListLayout::setHorizontalPosition(int position) {
  const int offset = -std::clamp(position, 0, horizontalMaximum());
  if (offset == horizontalOffset_) return false;
  horizontalOffset_ = offset;
  return true;
}

Rect ListLayout::itemRect(int item) const {
  const int top = rowOf(item) * rowHeight_ + verticalOffset_;
  if (metrics_.view == ListViewType::kGrid) {
    return {(item - 1) % cellsPerRow_ * cellWidth_, top, cellWidth_, rowHeight_};
  }
  return {0, top, totalWidth_, rowHeight_};
}

ListLayout::Range ListLayout::visible() const {
  Range range;
  if (metrics_.itemCount == 0 || items_.height <= 0 || rowHeight_ <= 0) return range;
  // An offset of −40 with 18-pixel rows skips 2 whole rows, so item 3 comes first.
  range.first = -verticalOffset_ / rowHeight_ * cellsPerRow_ + 1;
  // The row holding the area's last pixel: (75 + 40 − 1) / 18 = 6, so item 7 ends the range.
  const int lastRow = (items_.height - verticalOffset_ - 1) / rowHeight_;
  range.last = std::min(metrics_.itemCount, (lastRow + 1) * cellsPerRow_);
  return range;
}

int ListLayout::itemAt(int x, int y) const {
  if (!items_.contains(Point{x, y}) || rowHeight_ <= 0) return 0;
  const int rx = x - items_.left, ry = y - items_.top;
  int column = 0;
  if (metrics_.view == ListViewType::kGrid) {
    column = rx / cellWidth_;
    if (column >= cellsPerRow_) return 0;
  } else if (rx < horizontalOffset_ || rx >= horizontalOffset_ + totalWidth_) {
    return 0;
  }
  // With the area at 23 and offset −40, y 60 gives (37 + 40) / 18 = 4: item 5.
  const int item = (ry - verticalOffset_) / rowHeight_ * cellsPerRow_ + column + 1;
  return item <= metrics_.itemCount ? item : 0;
}

int ListLayout::columnAt(int x, const ListModel& model) const {
  if (metrics_.view != ListViewType::kReport) return 0;
  // Undoes the scroll so rx counts from the first column's left edge; an edge equal to rx counts
  // as inside.
  const int rx = x - items_.left - horizontalOffset_;
  int right = 0;
  for (int c = 1; c <= model.columnCount(); ++c) {
    right += model.column(c)->width;
    if (right >= rx) return c;
  }
  return 0;
}

Rect ListLayout::checkBoxRect(int item, int indentPixels) const {
  const Rect r = itemRect(item);
  // With 18-pixel rows, (18 − 2 − 17) / 2 truncates to 0, so the box sits 1 pixel below the row's
  // top.
  return {items_.left + horizontalOffset_ + r.left + 1 + indentPixels,
          items_.top + r.top + 1 + (rowHeight_ - 2 - kListCheckBoxSize) / 2, kListCheckBoxSize,
          kListCheckBoxSize};
}

bool ListLayout::scrollIntoView(int item) {
  if (item < 1 || item > metrics_.itemCount) return false;
  const Rect r = itemRect(item);
  if (r.top >= 0 && r.bottom() <= items_.height) return false;
  const int row = rowOf(item);
  // An item above gets its top at the view's top, one below its bottom at the area's bottom.
  const int position = r.top < 0 ? row * rowHeight_ : (row + 1) * rowHeight_ - items_.height;
  return setVerticalPosition(position);
}

bool ListLayout::wheel(int delta) {
  if (!verticalShown_) return false;
  // Only the sign of delta counts: report rows of 18 move 54 per notch.
  const int step = (metrics_.view == ListViewType::kReport ? 3 : 1) * rowHeight_;
  return setVerticalPosition(-verticalOffset_ + (delta > 0 ? -step : step));
}

}  // namespace zul::toolkit
