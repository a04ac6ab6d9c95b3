/*
 * Checks the popup menu's numbering and removal, the height, width and entry-rectangle arithmetic,
 * and the cursor and submenu placement rules against worked pixel values. Entries come from a
 * small builder, and widths are measured at ten pixels per byte so that expected values follow
 * from text lengths.
 */
#include "toolkit/popup_menu.h"

#include <gtest/gtest.h>

namespace zul::toolkit {
namespace {

MenuEntry entry(const char* text, MenuEntryKind kind = MenuEntryKind::kCommand,
                MenuEntryState state = MenuEntryState::kNormal) {
  MenuEntry e;
  e.text = text;
  e.kind = kind;
  e.state = state;
  return e;
}

// "abc" measures 30, the hidden entry's text would measure 170.
int tenPerByte(std::string_view text) { return static_cast<int>(text.size()) * 10; }

TEST(PopupMenuTest, TextBoxMenuEntriesAndSize) {
  const PopupMenu menu = makeTextBoxMenu();
  ASSERT_EQ(menu.count(), 5);
  EXPECT_EQ(menuHeight(menu), 107);  // 16 + 4 × 22 + 3
  EXPECT_EQ(menu.entry(1)->text, "\xBC\xF4\xC7\xD0(&T)");
  EXPECT_EQ(menu.entry(4)->kind, MenuEntryKind::kSeparator);
  const uint32_t commands[] = {'X', 'C', 'V', 0, 'A'};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(menu.entry(i)->command, commands[i - 1]) << i;
  }
  // Rows from y 8: entries 22 high at x 8, the separator 3 high at x 33.
  const std::vector<Rect> rects = menuEntryRects(menu, 120);
  EXPECT_EQ(rects[0], (Rect{8, 8, 104, 22}));
  // The separator follows three entries: 8 + 3 × 22 = 74; its width is 120 − 33 − 8 = 79.
  EXPECT_EQ(rects[3], (Rect{33, 74, 79, 3}));
  EXPECT_EQ(rects[4], (Rect{8, 77, 104, 22}));
  // The last entry's bottom, 99, plus the bottom margin gives the window height.
  EXPECT_EQ(rects[4].bottom() + 8, 107);
}

TEST(PopupMenuTest, HiddenEntriesTakeNoSpaceAndWidthRules) {
  PopupMenu menu;
  menu.add(entry("abc"));
  menu.add(entry("hidden entry text", MenuEntryKind::kCommand, MenuEntryState::kHidden));
  menu.add(entry("ab", MenuEntryKind::kCommand, MenuEntryState::kDisabled));
  EXPECT_EQ(menuHeight(menu), 16 + 2 * 22);
  // The hidden entry keeps its slot with an empty rectangle but takes no height, so the third
  // entry starts at 8 + 22 = 30.
  EXPECT_EQ(menuEntryRects(menu, 100)[1], Rect{});
  EXPECT_EQ(menuEntryRects(menu, 100)[2].top, 30);
  // The hidden entry's longer text is ignored; the disabled "ab" is still measured but "abc" is
  // widest.
  EXPECT_EQ(menuWidth(menu, 0, tenPerByte), 30 + 50);
  // A given width of 20 is raised to 50.
  EXPECT_EQ(menuWidth(menu, 20, tenPerByte), 50);
  EXPECT_EQ(menuWidth(menu, 70, tenPerByte), 70);
  menu.add(entry("a", MenuEntryKind::kSubmenu));
  // The submenu's own text, 10, is narrower; the width grows only by the 15 for a submenu.
  EXPECT_EQ(menuWidth(menu, 0, tenPerByte), 30 + 50 + 15);

  EXPECT_TRUE(menu.remove(2));
  // After removing entry 2, "ab" moves from number 3 to number 2.
  EXPECT_EQ(menu.entry(2)->text, "ab");
  EXPECT_FALSE(menu.remove(9));
  EXPECT_FALSE(menu.setState(0, MenuEntryState::kChecked));
}

TEST(PopupMenuTest, PlacementNearTheWorkAreaEdges) {
  const Rect work{0, 0, 1024, 738};
  struct Case {
    const char* what;
    int x, y;
    Rect placed;
  };
  // A 100 × 107 menu.
  const Case cases[] = {
      {"room right and below", 500, 300, {500, 300, 100, 107}},
      {"x + width − 5 passes the right edge", 930, 300, {830, 300, 100, 107}},
      {"just fits with its 5-pixel margin", 929, 300, {929, 300, 100, 107}},
      {"passes the bottom", 500, 700, {500, 598, 100, 107}},
      {"bottom-right corner", 1000, 730, {900, 628, 100, 107}},
  };
  for (const Case& c : cases) EXPECT_EQ(placeAtCursor(c.x, c.y, 100, 107, work), c.placed) << c.what;
  // A work area that does not start at 0 (a task bar on the left or top).
  EXPECT_EQ(placeAtCursor(1000, 300, 100, 107, Rect{100, 30, 1000, 700}), (Rect{1000, 300, 100, 107}));

  const Rect parent{400, 200, 120, 107};
  // Left is 400 + 120 − 10 = 510; top is 200 + 30 − 7 = 223.
  EXPECT_EQ(placeSubmenu(parent, 30, 52, 90, 80, work), (Rect{510, 223, 90, 80}));
  const Rect rightParent{950, 200, 70, 107};
  // 950 + 70 − 10 + 90 passes 1024, so the submenu goes left: 950 − 90 + 10 = 870.
  EXPECT_EQ(placeSubmenu(rightParent, 30, 52, 90, 80, work), (Rect{870, 223, 90, 80}));
  const Rect lowParent{400, 650, 120, 107};
  // 650 + 30 − 7 + 80 passes 738: its bottom goes 7 below the entry's.
  EXPECT_EQ(placeSubmenu(lowParent, 30, 52, 90, 80, work), (Rect{510, 629, 90, 80}));
}

}  // namespace
}  // namespace zul::toolkit
