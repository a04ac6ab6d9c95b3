#include "toolkit/menu_window.h"

#include <gtest/gtest.h>

#include "toolkit/control_timer.h"
#include "toolkit/test_support.h"

namespace zul::toolkit {
namespace {

struct RecordedActions : MenuActions {
  void openSubmenu(MenuWindow& from, int entry, const Rect& r) override {
    log.push_back("open " + std::to_string(entry) + " at " + std::to_string(r.top));
    from.setOpenEntry(entry);
  }
  void closeSubmenu(MenuWindow& from) override {
    log.push_back("close " + std::to_string(from.openEntry()));
    from.setOpenEntry(0);
  }
  void choose(const MenuEntry& entry) override { log.push_back("choose " + std::to_string(entry.command)); }
  void cancel(MenuWindow&) override { log.push_back("cancel"); }
  std::vector<std::string> log;
};

// The text-box menu with "粘贴" disabled, plus a submenu entry.
struct MenuFixture {
  MenuFixture() : port({140, menuHeightFor()}), host(port, nullptr, HostLook{}) {
    host.attached();
    window = std::make_unique<MenuWindow>(host, menu, Colour(0xFF3366CCu), Colour(), actions);
  }
  static PopupMenu build() {
    PopupMenu m = makeTextBoxMenu();
    m.setState(3, MenuEntryState::kDisabled);
    MenuEntry more;
    more.text = "More";
    more.kind = MenuEntryKind::kSubmenu;
    m.add(more);
    return m;
  }
  static int menuHeightFor() { return menuHeight(build()); }
  int middleOf(int entry) const { return menuEntryRects(menu, 140)[static_cast<size_t>(entry - 1)].top + 11; }
  Control& control(int entry) {
    for (const auto& c : host.topLevel()) {
      if (static_cast<MenuList&>(*c).entry() == entry) return *c;
    }
    throw std::runtime_error("no entry");
  }
  void fire(int entry) { host.timer(ownTimerId(control(entry))); }
  uint32_t timerOf(int entry) {
    const auto it = port.timers().find(ownTimerId(control(entry)));
    return it == port.timers().end() ? 0 : it->second;
  }

  PopupMenu menu = build();
  FakePort port;
  Host host;
  RecordedActions actions;
  std::unique_ptr<MenuWindow> window;
};

TEST(MenuWindowTest, EntriesHoverAndSubmenuTimers) {
  MenuFixture f;
  ASSERT_EQ(f.host.topLevel().size(), 6u);
  EXPECT_EQ(f.control(1).rect(), (Rect{8, 8, 124, 22}));
  EXPECT_TRUE(f.control(3).disabled());
  EXPECT_EQ(f.control(1).kind(), kMenuListKind);

  f.host.mouseMessage(512, 0, {50, f.middleOf(2)});
  EXPECT_EQ(f.window->hotEntry(), 2);
  EXPECT_EQ(f.timerOf(2), 500u);
  f.host.mouseMessage(512, 0, {50, f.middleOf(6)});
  EXPECT_EQ(f.timerOf(2), 0u);  // one timer at a time
  EXPECT_EQ(f.timerOf(6), 500u);
  f.fire(6);
  EXPECT_EQ(f.actions.log, std::vector<std::string>{"open 6 at 99"});
  // Back on another entry: its timer first closes the open submenu and
  // tries again after 300 ms.
  f.host.mouseMessage(512, 0, {50, f.middleOf(1)});
  f.fire(1);
  EXPECT_EQ(f.actions.log.back(), "close 6");
  EXPECT_EQ(f.timerOf(1), 300u);
  f.fire(1);
  EXPECT_EQ(f.actions.log.size(), 2u);  // a command entry opens nothing
}

TEST(MenuWindowTest, ClicksAndKeysChooseEnabledEntries) {
  MenuFixture f;
  const auto click = [&](int entry) {
    f.host.mouseMessage(513, 1, {50, f.middleOf(entry)});
    f.host.mouseMessage(514, 0, {50, f.middleOf(entry)});
  };
  click(2);
  click(3);  // disabled: the press falls through to the background
  EXPECT_EQ(f.actions.log, std::vector<std::string>{"choose 67"});  // 'C'
  f.actions.log.clear();
  EXPECT_TRUE(f.window->key('A'));
  EXPECT_FALSE(f.window->key('P'));  // 粘贴(&P) is disabled
  EXPECT_TRUE(f.window->key(27));
  click(6);  // a submenu entry opens at once
  EXPECT_EQ(f.actions.log, (std::vector<std::string>{"choose 65", "cancel", "open 6 at 99"}));
}

TEST(MenuWindowTest, BackgroundPanelAndIconColumn) {
  MenuFixture f;
  EXPECT_EQ(f.port.pixel(0, 0) >> 24, 0u);                   // outside the soft edge
  EXPECT_GT(f.port.pixel(5, 60) >> 24, 0u);                  // the edge next to the panel
  EXPECT_EQ(f.port.pixel(100, 7) >> 24, 234u);               // the panel, above the entries
  // The icon column tints the panel (white α234) with the theme (red 0x33)
  // at α102; a hot entry fills it at α225.
  const auto red = [&](int x, int y) { return static_cast<int>((unpremultiply(f.port.pixel(x, y)) >> 16) & 0xFF); };
  EXPECT_EQ(red(100, 7), 255);
  EXPECT_NEAR(red(15, 50), 169, 2);
  f.host.mouseMessage(512, 0, {100, f.middleOf(1)});
  EXPECT_NEAR(red(100, f.middleOf(1) - 8), 73, 2);
}

TEST(MenuWindowTest, ADrawCallbackReplacesThePanel) {
  PopupMenu menu = makeTextBoxMenu();
  FakePort port({120, 107});
  Host host(port, nullptr, HostLook{});
  host.attached();
  RecordedActions actions;
  MenuWindow window(host, menu, Colour(0xFF3366CCu), Colour(), actions,
                    [](Surface& s, Size client) { s.fillRect({0, 0, client.width, client.height}, Colour(0xFFFF0000u)); });
  EXPECT_EQ(port.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(port.pixel(15, 50), 0xFFFF0000u);  // no icon column either
}

}  // namespace
}  // namespace zul::toolkit
