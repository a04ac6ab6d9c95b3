// Where a list view's parts go: header, rows, cells, check boxes and its two
// scroll bars, the scroll offsets, which items are visible, and what lies
// under a point. Every value is in whole pixels of the list control (origin
// at its top-left corner) unless a function says otherwise.
#pragma once

#include "toolkit/geometry.h"
#include "toolkit/list_model.h"

namespace zul::toolkit {

enum class ListViewType { kReport = 0, kGrid = 1, kList = 2 };

// What the layout depends on.
struct ListMetrics {
  int width = 0;                 // the control's size
  int height = 0;
  ListViewType view = ListViewType::kReport;
  bool headerShown = true;       // honoured in report view only
  int lineHeight = 0;            // the font's line height, truncated
  int headerImageHeight = 0;     // of the header image list; 0: none
  int itemImageWidth = 0;        // of the item image list; 0: none
  int itemImageHeight = 0;
  int totalColumnWidth = 0;      // sum of the column widths
  int itemCount = 0;
};

inline constexpr int kListCheckBoxSize = 17;  // the check-box cell, square
inline constexpr int kListScrollBarSize = 10;

class ListLayout {
 public:
  // Lays everything out again and shows or hides the scroll bars; the scroll
  // offsets are kept where they still fit, else moved into range.
  void update(const ListMetrics& metrics);
  // The same after items were added or removed (only the count changed).
  void setItemCount(int count);
  const ListMetrics& metrics() const { return metrics_; }

  Rect content() const { return content_; }     // inside the 2-pixel border
  Rect header() const;                          // empty without a header
  int headerHeight() const { return headerHeight_; }
  Rect items() const { return items_; }         // less the shown bars
  int rowHeight() const { return rowHeight_; }
  int cellWidth() const { return cellWidth_; }     // grid view
  int cellsPerRow() const { return cellsPerRow_; } // 1 outside grid view
  int totalWidth() const { return totalWidth_; }
  int contentHeight() const { return contentHeight_; }

  bool verticalBarShown() const { return verticalShown_; }
  bool horizontalBarShown() const { return horizontalShown_; }
  Rect verticalBar() const { return verticalBar_; }
  Rect horizontalBar() const { return horizontalBar_; }
  // The bars' maxima: content height − items height; total width − items
  // width − 2. 0 while the bar is hidden.
  int verticalMaximum() const;
  int horizontalMaximum() const;

  // 0 or negative.
  int verticalOffset() const { return verticalOffset_; }
  int horizontalOffset() const { return horizontalOffset_; }
  // A scroll bar moved: offset = −position, kept in range. True on a change.
  bool setVerticalPosition(int position);
  bool setHorizontalPosition(int position);

  // Item `item`'s rectangle relative to the items area's top-left corner,
  // the vertical offset included and the horizontal one not.
  Rect itemRect(int item) const;

  struct Range {
    int first = 1;
    int last = 0;  // last < first: nothing visible
  };
  // The items whose tops lie within the items area.
  Range visible() const;

  // The visible item under a point, 0 for none.
  int itemAt(int x, int y) const;
  // Report view: the column under x (the first whose right edge, counted
  // from the horizontal offset, is at or right of x); 0 for none.
  int columnAt(int x, const ListModel& model) const;
  // Where item `item`'s check box goes: before the first column's text,
  // after `indentPixels` (indent × item image width).
  Rect checkBoxRect(int item, int indentPixels) const;

  // Scrolls so that `item` is wholly inside the items area: an item below
  // ends up as the last row, an item above as the first. True when the
  // offset changed.
  bool scrollIntoView(int item);
  // One wheel notch (delta > 0: up) while the vertical bar is shown: 3 rows
  // in report view, 1 in the others. True when the offset changed.
  bool wheel(int delta);

 private:
  void arrange();
  int rowOf(int item) const { return (item - 1) / cellsPerRow_; }

  ListMetrics metrics_;
  Rect content_, items_, verticalBar_, horizontalBar_;
  int headerHeight_ = 0;
  int rowHeight_ = 0;
  int cellWidth_ = 0;
  int cellsPerRow_ = 1;
  int totalWidth_ = 0;
  int contentHeight_ = 0;
  bool verticalShown_ = false;
  bool horizontalShown_ = false;
  int verticalOffset_ = 0;
  int horizontalOffset_ = 0;
};

}  // namespace zul::toolkit
