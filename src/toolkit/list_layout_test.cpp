#include "toolkit/list_layout.h"

#include <gtest/gtest.h>

namespace zul::toolkit {
namespace {

ListMetrics report(int w, int h, int lineHeight, int columns, int count) {
  ListMetrics m;
  m.width = w;
  m.height = h;
  m.lineHeight = lineHeight;
  m.totalColumnWidth = columns;
  m.itemCount = count;
  return m;
}

TEST(ListLayoutTest, RowAndHeaderHeights) {
  struct Case {
    const char* what;
    ListViewType view;
    bool header;
    int lineHeight, headerImage, itemImage;
    int row, headerHeight;
  };
  const Case cases[] = {
      {"no images: line height + 6", ListViewType::kReport, true, 12, 0, 0, 18, 21},
      {"24-pixel images", ListViewType::kReport, true, 12, 0, 24, 30, 21},
      {"images shorter than line + 3", ListViewType::kReport, true, 12, 0, 14, 18, 21},
      {"tall header images", ListViewType::kReport, true, 12, 32, 0, 18, 38},
      {"header images shorter than a row", ListViewType::kReport, true, 12, 10, 0, 18, 21},
      {"hidden header", ListViewType::kReport, false, 12, 0, 0, 18, 0},
      {"list view has no header", ListViewType::kList, true, 14, 0, 0, 20, 0},
      {"grid: line + 3 + image + 8", ListViewType::kGrid, true, 12, 0, 24, 47, 0},
  };
  for (const Case& c : cases) {
    ListMetrics m = report(300, 200, c.lineHeight, 100, 0);
    m.view = c.view;
    m.headerShown = c.header;
    m.headerImageHeight = c.headerImage;
    m.itemImageWidth = c.itemImage;
    m.itemImageHeight = c.itemImage;
    ListLayout l;
    l.update(m);
    EXPECT_EQ(l.rowHeight(), c.row) << c.what;
    EXPECT_EQ(l.headerHeight(), c.headerHeight) << c.what;
    EXPECT_EQ(l.items().top, 2 + c.headerHeight) << c.what;
  }
}

TEST(ListLayoutTest, ScrollBarsShowOnlyWhenNeeded) {
  struct Case {
    const char* what;
    int w, h, columns, count;
    bool vertical, horizontal;
    int itemsWidth, itemsHeight, verticalMax, horizontalMax;
  };
  // 12-pixel line: rows 18, header 21. Content 4 smaller than the control.
  const Case cases[] = {
      {"three rows fit in 100 pixels", 200, 100, 150, 3, false, false, 196, 75, 0, 0},
      {"five rows do not", 200, 100, 150, 5, true, false, 186, 75, 15, 0},
      {"wide columns", 200, 100, 250, 3, false, true, 196, 65, 0, 64},  // total 262
      {"both", 200, 100, 250, 5, true, true, 186, 65, 25, 74},
      {"the horizontal bar makes the vertical one needed", 200, 100, 250, 4, true, true, 186, 65, 7, 74},
      {"the vertical bar makes the horizontal one needed", 200, 100, 190, 5, true, true, 186, 65, 25, 14},
  };
  for (const Case& c : cases) {
    ListLayout l;
    l.update(report(c.w, c.h, 12, c.columns, c.count));
    EXPECT_EQ(l.verticalBarShown(), c.vertical) << c.what;
    EXPECT_EQ(l.horizontalBarShown(), c.horizontal) << c.what;
    EXPECT_EQ(l.items().width, c.itemsWidth) << c.what;
    EXPECT_EQ(l.items().height, c.itemsHeight) << c.what;
    EXPECT_EQ(l.verticalMaximum(), c.verticalMax) << c.what;
    EXPECT_EQ(l.horizontalMaximum(), c.horizontalMax) << c.what;
  }
  ListLayout l;
  l.update(report(200, 100, 12, 250, 5));
  // Bars lie over the items area: the vertical one full height at the
  // right, the horizontal one stopping short of it.
  EXPECT_EQ(l.verticalBar(), (Rect{188, 24, 10, 73}));
  EXPECT_EQ(l.horizontalBar(), (Rect{3, 88, 184, 10}));
}

TEST(ListLayoutTest, WheelScrollsOnlyWithAVerticalBar) {
  ListLayout few;
  few.update(report(200, 100, 12, 150, 3));
  EXPECT_FALSE(few.wheel(-120));
  EXPECT_EQ(few.verticalOffset(), 0);

  ListLayout many;
  many.update(report(200, 100, 12, 150, 20));  // 360 of content, 75 shown: max 285
  struct Notch {
    int delta, offset;
  };
  const Notch notches[] = {{120, 0}, {-120, -54}, {-120, -108}, {-240, -162}, {-1, -216},
                           {-120, -270}, {-120, -285}, {-120, -285}, {0, -285}, {120, -231}};
  for (const Notch& n : notches) {
    many.wheel(n.delta);
    EXPECT_EQ(many.verticalOffset(), n.offset) << n.delta;
  }
  // List view: one row per notch.
  ListMetrics m = report(200, 100, 12, 150, 20);
  m.view = ListViewType::kList;
  ListLayout list;
  list.update(m);
  list.wheel(-120);
  EXPECT_EQ(list.verticalOffset(), -18);
}

TEST(ListLayoutTest, TheNewestLogItemStaysTheLastVisibleRow) {
  // The install log: 453 × 160, one 430-pixel column, a 14-pixel line.
  ListLayout l;
  l.update(report(453, 160, 14, 430, 0));
  for (int n = 1; n <= 300; ++n) {
    l.setItemCount(n);
    l.scrollIntoView(n);
    const Rect r = l.itemRect(n);
    ASSERT_GE(r.top, 0) << n;
    ASSERT_LE(r.bottom(), l.items().height) << n;
    if (l.verticalBarShown()) {
      ASSERT_EQ(r.bottom(), l.items().height) << n;
      ASSERT_EQ(l.visible().last, n) << n;
    }
  }
  EXPECT_EQ(l.verticalOffset(), -l.verticalMaximum());
  // An item above the view comes in as the first row.
  EXPECT_TRUE(l.scrollIntoView(10));
  EXPECT_EQ(l.itemRect(10).top, 0);
  EXPECT_EQ(l.visible().first, 10);
  EXPECT_FALSE(l.scrollIntoView(11));  // already wholly visible
}

TEST(ListLayoutTest, VisibleRangeAndHitTesting) {
  ListLayout l;
  ListModel model;
  model.insertColumn(0, {"a", Alignment::kNear, 60, -1});
  model.insertColumn(0, {"b", Alignment::kNear, 80, -1});
  l.update(report(200, 100, 12, model.totalColumnWidth(), 20));
  // Items area from y 23, 75 high, rows of 18.
  EXPECT_EQ(l.visible().first, 1);
  EXPECT_EQ(l.visible().last, 5);  // row 5 starts at 72 < 75
  l.setVerticalPosition(40);
  EXPECT_EQ(l.visible().first, 3);  // 40 ÷ 18 = 2 rows above
  EXPECT_EQ(l.visible().last, 7);   // 6 × 18 − 40 = 68 < 75

  struct Hit {
    int x, y, item, column;
  };
  const Hit hits[] = {
      {10, 23, 3, 1},    // top of the area: offset 40 lies in item 3
      {10, 22, 0, 1},    // header
      {70, 60, 5, 2},    // 60 − 23 + 40 = 77: item 5; x 68 past column 1
      {150, 30, 3, 0},   // right of the columns: the row spans the items area
      {199, 30, 0, 0},   // under the vertical bar
  };
  for (const Hit& h : hits) {
    EXPECT_EQ(l.columnAt(h.x, model), h.column) << h.x << "," << h.y;
    EXPECT_EQ(l.itemAt(h.x, h.y), h.item) << h.x << "," << h.y;
  }

  // The check box: before the first column's text, after the indent,
  // centred in the row's cell.
  l.setVerticalPosition(0);
  EXPECT_EQ(l.checkBoxRect(2, 0), (Rect{3, 42, 17, 17}));  // a 16-pixel cell: top-aligned
  EXPECT_EQ(l.checkBoxRect(1, 24), (Rect{27, 24, 17, 17}));
}

TEST(ListLayoutTest, GridCellsAndRows) {
  ListMetrics m = report(300, 200, 12, 0, 10);
  m.view = ListViewType::kGrid;
  m.itemImageHeight = m.itemImageWidth = 16;
  ListLayout l;
  l.update(m);
  // Row 12 + 3 + 16 + 8 = 39; cells 59 wide; 296 ÷ 59 = 5 per row.
  EXPECT_EQ(l.cellWidth(), 59);
  EXPECT_EQ(l.cellsPerRow(), 5);
  EXPECT_EQ(l.contentHeight(), 78);
  EXPECT_EQ(l.itemRect(7), (Rect{59, 39, 59, 39}));
  EXPECT_EQ(l.itemAt(2 + 59 + 5, 2 + 39 + 5), 7);
  EXPECT_EQ(l.itemAt(2 + 5 * 59 + 0, 10), 0);  // right of the last cell
  EXPECT_EQ(l.itemAt(2 + 4 * 59 + 5, 2 + 39 + 5), 10);
  m.itemCount = 9;
  l.update(m);
  EXPECT_EQ(l.itemAt(2 + 4 * 59 + 5, 2 + 39 + 5), 0);  // no item 10
}

}  // namespace
}  // namespace zul::toolkit
