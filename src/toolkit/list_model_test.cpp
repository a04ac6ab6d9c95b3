/*
 * Checks ListModel's rules for selection, focus, hot items, check boxes, columns and search, using
 * only its public calls. Each test builds a fresh model with listOf or by hand and applies a
 * series of calls. It then compares the selection vector, the focus item, item states and return
 * values with results traced by hand.
 */
#include "toolkit/list_model.h"

#include <gtest/gtest.h>

namespace zul::toolkit {
namespace {

// Builds a one-column list of `count` items named "item 1" … "item count", in that order: position
// 0 appends, so each new item goes last. The selection mode is set after the items exist; with
// nothing selected yet, that changes nothing else.
ListModel listOf(int count, SelectionMode mode) {
  ListModel m;
  m.insertColumn(0, {"name", Alignment::kNear, 100, -1});
  for (int i = 1; i <= count; ++i) m.insertItem(0, "item " + std::to_string(i));
  m.setSelectionMode(mode);
  return m;
}

struct Press {
  int item;
  MouseButton button;
  KeyModifiers keys;
};

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kCtrl{true, false};
constexpr KeyModifiers kShift{false, true};

TEST(ListModelTest, SelectionBySingleCtrlAndShiftPresses) {
  struct Case {
    const char* what;
    SelectionMode mode;
    std::vector<Press> presses;
    std::vector<int> selection;  // in the order selected
    // The expected focus after the last press. A Shift range leaves it on the item that was
    // focused before the range.
    int focus;
  };
  const MouseButton L = MouseButton::kLeft, R = MouseButton::kRight;
  // Traced example, "Ctrl adds and removes": 1 gives {1}; Ctrl 4 gives {1,4}; Ctrl 2 gives
  // {1,4,2}; Ctrl 1 removes 1, leaving {4,2}. The focus stays 1 because every non-Shift press
  // moves the focus, even one that deselects.
  const Case cases[] = {
      {"single: 3 after 1", SelectionMode::kSingle, {{1, L, kNone}, {3, L, kNone}}, {3}, 3},
      {"single ignores Ctrl", SelectionMode::kSingle, {{1, L, kNone}, {3, L, kCtrl}}, {3}, 3},
      {"several: Shift from the focus item", SelectionMode::kMultiple, {{1, L, kNone}, {3, L, kShift}}, {1, 2, 3}, 1},
      {"Shift upwards keeps that order", SelectionMode::kMultiple, {{5, L, kNone}, {2, L, kShift}}, {5, 4, 3, 2}, 5},
      {"a second Shift range replaces the first", SelectionMode::kMultiple,
       {{3, L, kNone}, {5, L, kShift}, {1, L, kShift}}, {3, 2, 1}, 3},
      {"Ctrl adds and removes", SelectionMode::kMultiple,
       {{1, L, kNone}, {4, L, kCtrl}, {2, L, kCtrl}, {1, L, kCtrl}}, {4, 2}, 1},
      {"a plain press starts over", SelectionMode::kMultiple, {{1, L, kNone}, {4, L, kCtrl}, {2, L, kNone}}, {2}, 2},
      {"a right press on a selected item keeps the selection", SelectionMode::kMultiple,
       {{1, L, kNone}, {4, L, kCtrl}, {1, R, kNone}}, {1, 4}, 1},
      {"a right press elsewhere selects only it", SelectionMode::kMultiple,
       {{1, L, kNone}, {4, L, kCtrl}, {3, R, kNone}}, {3}, 3},
      {"Shift with no focus item acts as a plain press", SelectionMode::kMultiple, {{3, L, kShift}}, {3}, 3},
  };
  for (const Case& c : cases) {
    ListModel m = listOf(6, c.mode);
    for (const Press& p : c.presses) m.press(p.item, p.button, p.keys);
    EXPECT_EQ(m.selection(), c.selection) << c.what;
    EXPECT_EQ(m.focusItem(), c.focus) << c.what;
    // Besides the ordered vector, each item's own selected flag must agree, so a stray state on an
    // unlisted item also fails.
    for (int i = 1; i <= 6; ++i) {
      const bool in = std::find(c.selection.begin(), c.selection.end(), i) != c.selection.end();
      EXPECT_EQ(m.isSelected(i), in) << c.what << " item " << i;
    }
  }
}

TEST(ListModelTest, SelectingThroughTheInterface) {
  ListModel single = listOf(5, SelectionMode::kSingle);
  single.select(2);
  single.select(4);  // the log's append-and-select: one selected item
  EXPECT_EQ(single.selection(), std::vector<int>{4});
  // A single-selection list ignores selectAll and keeps its one item.
  single.selectAll();
  EXPECT_EQ(single.selection(), std::vector<int>{4});

  ListModel several = listOf(5, SelectionMode::kMultiple);
  several.select(2);
  several.select(4);
  EXPECT_EQ(several.selection(), (std::vector<int>{2, 4}));
  EXPECT_EQ(several.focusItem(), 4);
  several.deselect(2);
  // After deselect(2) only 4 is left; selectAll keeps it first and appends the rest in item order,
  // giving 4, 1, 2, 3, 5.
  several.selectAll();
  EXPECT_EQ(several.selection(), (std::vector<int>{4, 1, 2, 3, 5}));
  // Going to single selection keeps the focus item, 4.
  several.setSelectionMode(SelectionMode::kSingle);
  EXPECT_EQ(several.selection(), std::vector<int>{4});
  several.clearSelection();
  EXPECT_TRUE(several.selection().empty());
  EXPECT_FALSE(several.select(9));
}

TEST(ListModelTest, InsertingAndRemovingRenumbersTheSelection) {
  ListModel m = listOf(5, SelectionMode::kMultiple);
  m.select(2);
  m.select(4);
  // Inserting before 3 returns 3 and pushes selected item 4, and the focus with it, up to 5; item
  // 2 stays.
  EXPECT_EQ(m.insertItem(3, "new"), 3);
  EXPECT_EQ(m.selection(), (std::vector<int>{2, 5}));
  EXPECT_EQ(m.focusItem(), 5);
  EXPECT_EQ(m.text(3, 1), "new");
  // 99 is past the end, so the item is appended as number 7 after the six items.
  EXPECT_EQ(m.insertItem(99, "last"), 7);
  // Removing selected item 2 moves later numbers down: 5 becomes 4, and "new" moves from 3 to 2.
  EXPECT_TRUE(m.removeItem(2));
  EXPECT_EQ(m.selection(), std::vector<int>{4});
  EXPECT_EQ(m.text(2, 1), "new");
  // Item 4 is now both the only selected item and the focus, so removing it empties the selection
  // and sets the focus to 0.
  EXPECT_TRUE(m.removeItem(4));
  EXPECT_TRUE(m.selection().empty());
  EXPECT_EQ(m.focusItem(), 0);
  // Five items remain (five, plus two inserted, minus two removed), so 0 and 6 are both out of
  // range.
  EXPECT_FALSE(m.removeItem(0));
  EXPECT_FALSE(m.removeItem(6));
  m.removeAllItems();
  EXPECT_EQ(m.itemCount(), 0);
}

TEST(ListModelTest, HotItemFollowsTheMouseButNeverHidesTheSelection) {
  ListModel m = listOf(5, SelectionMode::kSingle);
  m.press(2, MouseButton::kLeft, kNone);

  ListModel::Hover h = m.hover(1, 1);
  EXPECT_TRUE(h.tooltipChanged);
  EXPECT_EQ(h.hot, 1);
  EXPECT_EQ(m.item(1)->state, ItemState::kHot);
  EXPECT_FALSE(m.hover(1, 1).tooltipChanged);   // same cell: nothing
  h = m.hover(1, 2);                            // only the column changed
  EXPECT_TRUE(h.tooltipChanged);
  EXPECT_EQ(h.hot + h.unhot, 0);

  h = m.hover(2, 1);  // onto the selected item
  EXPECT_EQ(h.unhot, 1);
  EXPECT_EQ(h.hot, 0);
  EXPECT_EQ(m.item(1)->state, ItemState::kNormal);
  EXPECT_EQ(m.item(2)->state, ItemState::kSelected);
  // The selected item still becomes the hot item; only its drawn state stays Selected.
  EXPECT_EQ(m.hotItem(), 2);
  m.leave();
  EXPECT_EQ(m.item(2)->state, ItemState::kSelected);  // keeps the selected look
  EXPECT_EQ(m.hotItem(), 0);

  m.hover(4, 1);
  h = m.hover(0, 0);  // over no item
  EXPECT_TRUE(h.tooltipChanged);
  EXPECT_EQ(h.unhot, 4);
  EXPECT_EQ(m.item(4)->state, ItemState::kNormal);

  // A deselected item under the mouse looks hot again.
  m.hover(2, 1);
  // deselect brings back the hot look because item 2 is still the hot item.
  m.deselect(2);
  EXPECT_EQ(m.item(2)->state, ItemState::kHot);
}

TEST(ListModelTest, HotTrackSelectionMovesTheFocusItem) {
  ListModel m = listOf(5, SelectionMode::kSingle);
  // With no focus item, tracking to 3 selects it; tracking 3 again or 0 changes nothing.
  EXPECT_TRUE(m.hotTrack(3));
  EXPECT_FALSE(m.hotTrack(3));
  EXPECT_FALSE(m.hotTrack(0));
  EXPECT_TRUE(m.hotTrack(5));
  EXPECT_EQ(m.selection(), std::vector<int>{5});
  EXPECT_EQ(m.item(3)->state, ItemState::kNormal);
  EXPECT_EQ(m.focusItem(), 5);
}

TEST(ListModelTest, CheckBoxesToggleWithoutTouchingTheSelection) {
  ListModel m = listOf(3, SelectionMode::kSingle);
  m.press(1, MouseButton::kLeft, kNone);
  EXPECT_TRUE(m.toggleChecked(2));
  EXPECT_TRUE(m.checked(2));
  EXPECT_FALSE(m.toggleChecked(2));
  EXPECT_EQ(m.selection(), std::vector<int>{1});
  EXPECT_FALSE(m.checked(7));  // an item that does not exist reads 0
  EXPECT_FALSE(m.setChecked(7, true));
}

TEST(ListModelTest, ColumnsCellsAndSearch) {
  ListModel m;
  m.insertColumn(0, {"a", Alignment::kNear, 50, -1});
  m.insertItem(0, "x", {3, 77, 1, Colour(0xFF112233)});
  m.insertItem(0, "y", {-1, 78, 0, Colour()});
  EXPECT_EQ(m.text(1, 2), "");  // no second column
  EXPECT_FALSE(m.setText(1, 2, "no"));
  m.insertColumn(0, {"b", Alignment::kFar, 60, -1});
  EXPECT_TRUE(m.setText(1, 2, "x2"));
  EXPECT_EQ(m.image(1, 1), 3);
  EXPECT_EQ(m.image(1, 2), -1);
  EXPECT_EQ(m.item(1)->value, 77u);
  EXPECT_EQ(m.item(1)->indent, 1);
  EXPECT_EQ(m.item(1)->textColour, Colour(0xFF112233));

  // A column inserted first takes column 1: the cells move right.
  EXPECT_EQ(m.insertColumn(1, {"c", Alignment::kCentre, 40, -1}), 1);
  // Column "c" went in before column 1, so every item's cells move right and the new first column
  // is empty.
  EXPECT_EQ(m.text(1, 1), "");
  EXPECT_EQ(m.text(1, 2), "x");
  EXPECT_EQ(m.text(1, 3), "x2");
  // Widths 50 + 60 + 40.
  EXPECT_EQ(m.totalColumnWidth(), 150);
  EXPECT_TRUE(m.removeColumn(1));
  EXPECT_EQ(m.text(1, 1), "x");
  EXPECT_EQ(m.text(1, 2), "x2");

  EXPECT_EQ(m.findText("y"), 2);
  EXPECT_EQ(m.findText("x2", 1, 2), 1);
  EXPECT_EQ(m.findText("x", 2), 0);
  // Item 1 holds "x2" in column 2, while item 2 never had a column-2 cell. Such a cell reads
  // empty, so the empty search finds item 2.
  EXPECT_EQ(m.findText("", 1, 2), 2);
  EXPECT_EQ(m.findText("x", 1, 5), 0);
  EXPECT_EQ(m.findValue(78), 2);
  // Value 77 belongs only to item 1, which lies before the start item 2.
  EXPECT_EQ(m.findValue(77, 2), 0);
}

}  // namespace
}  // namespace zul::toolkit
