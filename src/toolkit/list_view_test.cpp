#include "toolkit/list_view.h"

#include <gtest/gtest.h>

#include "toolkit/control_timer.h"
#include "toolkit/test_support.h"

namespace zul::toolkit {
namespace {

using testing::HostFixture;

// The memory surface's 12-pixel font is 15 pixels a line: rows of 21, a
// header of 24. A list at 10, 10, 200 × 150 has its items from window y 36.
constexpr int kLeft = 10, kTop = 10, kRow = 21, kItemsTop = kTop + 2 + 24;

struct ListFixture : HostFixture {
  explicit ListFixture(ListViewOptions options = {}, int items = 3, HostLook look = blueTheme())
      : HostFixture({300, 200}, std::move(look)) {
    list = &host.create<ListView>(nullptr, Rect{kLeft, kTop, 200, 150}, options);
    list->insertColumn(0, "name", 100);
    for (int i = 1; i <= items; ++i) list->insertItem(0, "item " + std::to_string(i));
    list->setSelectionHandler([this](Control*, ListView&, int item, int value) { log.push_back({'s', item, value}); });
    list->setCheckChangeHandler([this](Control*, ListView&, int item, int value) { log.push_back({'c', item, value}); });
    list->setItemClickHandler([this](Control*, ListView&, int item, int value) { log.push_back({'k', item, value}); });
    list->setItemRightClickHandler([this](Control*, ListView&, int item, int value) { log.push_back({'r', item, value}); });
    flush();
  }
  // Lets the gathered drawing happen, as the 30 ms timer would.
  void flush() {
    while (port.timers().count(ownTimerId(*list))) host.timer(ownTimerId(*list));
  }
  void click(int x, int y) {
    press(x, y);
    release(x, y);
    flush();
  }
  static HostLook blueTheme() {
    HostLook look = whiteLook();
    look.themeColour = Colour(0xFF0000FFu);
    return look;
  }
  int rowY(int item) const { return kItemsTop + (item - 1) * kRow + kRow / 2; }

  struct Call {
    char handler;
    int item, value;
    friend bool operator==(const Call&, const Call&) = default;
  };
  ListView* list = nullptr;
  std::vector<Call> log;
};

ListViewOptions withCheckBoxes() {
  ListViewOptions o;
  o.checkBoxes = true;
  return o;
}

TEST(ListViewTest, CheckBoxClickTogglesWithoutSelecting) {
  ListFixture f(withCheckBoxes());
  const Rect box = f.list->checkBoxRect(2).translated(kLeft, kTop);
  EXPECT_EQ(box, (Rect{kLeft + 3, kItemsTop + kRow + 2, 17, 17}));  // centred in the 19-pixel cell
  f.click(box.left + 8, box.top + 8);
  EXPECT_TRUE(f.list->checked(2));
  EXPECT_TRUE(f.list->selection().empty());
  f.click(box.left + 8, box.top + 8);
  EXPECT_FALSE(f.list->checked(2));
  EXPECT_EQ(f.log, (std::vector<ListFixture::Call>{{'c', 2, 1}, {'c', 2, 0}}));

  f.log.clear();
  f.click(kLeft + 80, f.rowY(2));  // the text of the same item
  EXPECT_FALSE(f.list->checked(2));
  EXPECT_EQ(f.list->selection(), std::vector<int>{2});
  EXPECT_EQ(f.log, (std::vector<ListFixture::Call>{{'s', 2, 0}, {'k', 2, 0}}));
  // A right click reports to its own handler.
  f.log.clear();
  f.host.mouseMessage(516, 0, {kLeft + 80, f.rowY(3)});
  f.host.mouseMessage(517, 0, {kLeft + 80, f.rowY(3)});
  EXPECT_EQ(f.log, (std::vector<ListFixture::Call>{{'s', 3, 0}, {'r', 3, 0}}));
}

TEST(ListViewTest, SelectionWithCtrlAndShiftHeld) {
  ListViewOptions o;
  o.selection = SelectionMode::kMultiple;
  ListFixture f(o, 5);
  f.click(kLeft + 50, f.rowY(1));
  f.port.holdKey(0x10, true);
  f.click(kLeft + 50, f.rowY(3));
  f.port.holdKey(0x10, false);
  EXPECT_EQ(f.list->selection(), (std::vector<int>{1, 2, 3}));
  f.port.holdKey(0x11, true);
  f.click(kLeft + 50, f.rowY(2));
  EXPECT_EQ(f.list->selection(), (std::vector<int>{1, 3}));
}

TEST(ListViewTest, SelectedAndHotRowsTakeTheThemeColour) {
  ListFixture f;  // a blue theme on white
  f.click(kLeft + 50, f.rowY(1));
  f.move(kLeft + 50, f.rowY(2));
  f.flush();
  const uint32_t selected = f.port.pixel(kLeft + 150, f.rowY(1));
  const uint32_t hot = f.port.pixel(kLeft + 150, f.rowY(2));
  const uint32_t plain = f.port.pixel(kLeft + 150, f.rowY(3));
  // Blue over white at α102 and α51: the blue channel stays full, red drops.
  EXPECT_EQ(plain, 0xFFFFFFFFu);
  EXPECT_EQ(selected & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>((selected >> 16) & 0xFF), 255 - 102, 1);
  EXPECT_NEAR(static_cast<int>((hot >> 16) & 0xFF), 255 - 51, 1);
  // Leaving the list: the hot row turns plain, the selected one stays.
  f.move(290, 190);
  f.flush();
  EXPECT_EQ(f.port.pixel(kLeft + 150, f.rowY(2)), plain);
  EXPECT_EQ(f.port.pixel(kLeft + 150, f.rowY(1)), selected);
}

TEST(ListViewTest, BurstsOfChangesDrawOncePerInterval) {
  ListFixture f({}, 0);
  int paints = 0;
  f.list->bind(EventCode::kRedraw, [&](const EventArgs&) { ++paints; });
  for (int i = 1; i <= 100; ++i) {
    f.list->select(f.list->insertItem(0, "file " + std::to_string(i)));
    f.list->scrollIntoView(i);
  }
  EXPECT_EQ(paints, 1);  // the first change, at once
  f.host.timer(ownTimerId(*f.list));
  EXPECT_EQ(paints, 2);  // the rest, when the interval ends
  f.host.timer(ownTimerId(*f.list));
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(f.port.timers().count(ownTimerId(*f.list)), 0u);  // idle: the timer stops
  // The newest item is the last row, wholly shown, and the bar agrees.
  const ListLayout& l = f.list->layout();
  EXPECT_EQ(l.visible().last, 100);
  EXPECT_EQ(l.itemRect(100).bottom(), l.items().height);
  ASSERT_TRUE(f.list->verticalBar()->visible());
  EXPECT_EQ(f.list->verticalBar()->position(), -l.verticalOffset());
  EXPECT_EQ(f.list->verticalBar()->maximum(), l.verticalMaximum());
}

TEST(ListViewTest, WheelAndScrollBarMoveTheRows) {
  ListFixture few;
  few.click(kLeft + 50, few.rowY(1));  // the focus: the wheel goes to the focused control
  EXPECT_FALSE(few.list->verticalBar()->visible());
  few.host.mouseMessage(522, static_cast<WParam>(static_cast<uint16_t>(-120)) << 16, {kLeft + 50, few.rowY(1)});
  EXPECT_EQ(few.list->layout().verticalOffset(), 0);

  ListFixture many({}, 50);
  many.click(kLeft + 50, many.rowY(1));
  ASSERT_TRUE(many.list->verticalBar()->visible());
  many.host.mouseMessage(522, static_cast<WParam>(static_cast<uint16_t>(-120)) << 16, {kLeft + 50, many.rowY(1)});
  many.flush();
  EXPECT_EQ(many.list->layout().verticalOffset(), -3 * kRow);
  EXPECT_EQ(many.list->verticalBar()->position(), 3 * kRow);
  EXPECT_EQ(many.list->layout().visible().first, 4);

  // Dragging the thumb to the bottom shows the last item.
  const Rect bar = many.list->verticalBar()->windowRect();
  const Rect thumb = many.list->verticalBar()->model().thumb().translated(bar.left, bar.top);
  many.press(thumb.left + 4, thumb.top + 2);
  many.move(thumb.left + 4, bar.bottom() + 50);
  many.release(thumb.left + 4, bar.bottom() + 50);
  many.flush();
  EXPECT_EQ(many.list->layout().visible().last, 50);
  EXPECT_EQ(many.list->layout().verticalOffset(), -many.list->layout().verticalMaximum());
}

TEST(ListViewTest, KeyboardMovesTheFocusItemAndTicksIt) {
  ListFixture f(withCheckBoxes());
  f.click(kLeft + 80, f.rowY(1));
  f.key(0x28);  // Down
  EXPECT_EQ(f.list->selection(), std::vector<int>{2});
  f.key(0x20);  // Space
  EXPECT_TRUE(f.list->checked(2));
  f.key(0x26);  // Up
  EXPECT_EQ(f.list->focusItem(), 1);
}

}  // namespace
}  // namespace zul::toolkit
