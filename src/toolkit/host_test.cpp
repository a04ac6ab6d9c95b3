// The control tree's input rules: hit testing, capture and clicks, hover,
// bindings, focus and Tab, Enter and Space, mnemonics, destruction.
#include "toolkit/host.h"

#include <gtest/gtest.h>

#include "toolkit/test_support.h"

namespace zul::toolkit {
namespace {

using testing::HostFixture;
using testing::Solid;
using Log = std::vector<std::string>;

// A at 10,10 50×50; B (later, so on top) at 40,40 50×50; D at 100,10 and a
// disabled C over it.
struct Scene : HostFixture {
  // C is created after D, so it lies on top of D; it is then disabled.
  Scene() {
    a = &host.create<Solid>(nullptr, Rect{10, 10, 50, 50}, "A", &log, Solid::Options{});
    b = &host.create<Solid>(nullptr, Rect{40, 40, 50, 50}, "B", &log, Solid::Options{});
    d = &host.create<Solid>(nullptr, Rect{100, 10, 40, 40}, "D", &log, Solid::Options{});
    c = &host.create<Solid>(nullptr, Rect{100, 10, 40, 40}, "C", &log, Solid::Options{});
    c->setDisabled(true);
    // Posted work and the creation events are flushed and dropped, so each case's log starts
    // empty.
    port.runPosted();
    log.clear();
  }
  Log log;
  Solid *a, *b, *c, *d;
};

// Each log entry is a control name and an event code.
TEST(HostInput, PressAndReleaseGiveClicksOnlyOnTheSameControl) {
  struct Case {
    const char* name;
    Point press, release;
    Log expected;
  };
  const Case cases[] = {
      {"same control", {20, 20}, {25, 25}, {"A:10242", "A:513", "A:514", "A:10244"}},
      {"released on another control", {20, 20}, {80, 80}, {"A:10242", "A:513", "A:514", "A:10243", "B:10242"}},
      {"later sibling on top", {45, 45}, {45, 45}, {"B:10242", "B:513", "B:514", "B:10244"}},
      {"disabled control is transparent", {110, 20}, {110, 20}, {"D:10242", "D:513", "D:514", "D:10244"}},
      {"background", {190, 90}, {190, 90}, {}},
  };
  for (const Case& k : cases) {
    // Each case builds a fresh scene, so hover and capture left by one case cannot leak into the
    // next.
    Scene s;
    s.move(k.press.x, k.press.y);
    s.press(k.press.x, k.press.y);
    s.move(k.release.x, k.release.y);
    s.release(k.release.x, k.release.y);
    EXPECT_EQ(s.log, k.expected) << k.name;
    EXPECT_FALSE(s.port.captured()) << k.name;
  }
}

TEST(HostInput, ControlAtFindsTheDeepestChildInsideItsParent) {
  HostFixture f;
  Control& parent = f.host.create<Solid>(nullptr, Rect{10, 10, 50, 50}, Colour(0xFF00FF00u));
  Control& child = f.host.create<Solid>(&parent, Rect{5, 5, 60, 10}, Colour(0xFF0000FFu));
  // The child's rectangle is relative to the parent, so in the window it starts at 15,15.
  EXPECT_EQ(f.host.controlAt({20, 20}), &child);   // child at 15..75 × 15..25 in the window
  EXPECT_EQ(f.host.controlAt({40, 40}), &parent);
  EXPECT_EQ(f.host.controlAt({65, 20}), nullptr);  // the child's part outside its parent
  child.setVisible(false);
  // A hidden child is skipped, and its parent is found beneath it.
  EXPECT_EQ(f.host.controlAt({20, 20}), &parent);
}

TEST(HostInput, BindingsReplaceAndDoubleClickFiresOnlyOnTheSecondPress) {
  HostFixture f;
  Control& parent = f.host.create<Solid>(nullptr, Rect{0, 0, 100, 100}, Colour(0xFF00FF00u));
  Control& button = f.host.create<Solid>(&parent, Rect{10, 10, 20, 20}, Colour(0xFF0000FFu));
  Log calls;
  // The second bind replaces this one, so "first" is never logged.
  button.bind(EventCode::kClick, [&](const EventArgs&) { calls.push_back("first"); });
  button.bind(EventCode::kClick, [&](const EventArgs& e) {
    calls.push_back(e.parent == &parent && &e.control == &button ? "second, parent first" : "second");
  });
  button.bind(EventCode::kDoubleClick, [&](const EventArgs& e) {
    calls.push_back("double " + std::to_string(static_cast<int>(e.code)) + " " + std::to_string(e.wParam));
  });
  f.press(15, 15);
  f.release(15, 15);
  EXPECT_EQ(calls, (Log{"second, parent first"}));
  // The double click reaches the double-click binding as the left-press code with the mark in
  // wParam, and the release after it still gives an ordinary click.
  f.doubleClick(15, 15);
  f.release(15, 15);
  EXPECT_EQ(calls, (Log{"second, parent first", "double 513 10086", "second, parent first"}));
}

TEST(HostInput, TabSkipsHiddenDisabledKindOneAndUnfocusableControls) {
  HostFixture f;
  auto make = [&](const char* name, bool focusable, int32_t kind = 0) -> Control& {
    Solid::Options o;
    o.focusable = focusable;
    o.base.kind = kind;
    return f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, name, nullptr, o);
  };
  Control& first = make("first", true);
  make("hidden", true).setVisible(false);
  make("disabled", true).setDisabled(true);
  make("kind one", true, 1);
  make("plain", false);
  Control& last = make("last", true);
  f.port.runPosted();
  const struct {
    bool shift;
    Control* expected;
  } steps[] = {{false, &first}, {false, &last}, {false, &first}, {true, &last}, {true, &first}};
  for (const auto& step : steps) {
    // Key 16 is the Shift key that moveFocusByTab asks the port about; key 9 is Tab.
    f.port.holdKey(16, step.shift);
    f.key(9);
    EXPECT_EQ(f.host.focused(), step.expected);
  }
}

TEST(HostInput, TabStartsFromTheFocusedControlsTopLevelAncestor) {
  HostFixture f;
  Solid::Options focusable;
  focusable.focusable = true;
  Control& group = f.host.create<Solid>(nullptr, Rect{0, 0, 50, 50}, "group", nullptr, focusable);
  Control& inner = f.host.create<Solid>(&group, Rect{0, 0, 10, 10}, "inner", nullptr, focusable);
  Control& next = f.host.create<Solid>(nullptr, Rect{60, 0, 10, 10}, "next", nullptr, focusable);
  f.host.setFocus(&inner);
  // The walk starts from group, the top-level ancestor of inner, so it moves on to next instead of
  // returning to group.
  f.key(9);
  EXPECT_EQ(f.host.focused(), &next);
}

TEST(HostInput, EnterAndSpaceClickTheFocusedControlAndRunTheClickCallback) {
  for (int key : {13, 32}) {
    HostFixture f;
    Log log;
    Solid::Options o;
    o.focusable = true;
    Control& c = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, "c", &log, o);
    std::vector<Control*> clicked;
    f.host.setControlClickCallback([&](Control& x) { clicked.push_back(&x); });
    // With nothing focused, the key is left unhandled and nothing is clicked.
    f.key(key);  // nothing focused yet
    f.host.setFocus(&c);
    f.key(key);
    EXPECT_EQ(log, (Log{"c:10240", "c:256", "c:10244"})) << key;
    EXPECT_EQ(clicked, std::vector<Control*>{&c}) << key;
    // setFocus does not refuse a disabled control, but Enter and Space require the control to be
    // enabled, so the callback count stays at one.
    c.setDisabled(true);
    f.host.setFocus(&c);
    f.key(key);
    EXPECT_EQ(clicked.size(), 1u) << "a disabled control is not clicked";
  }
}

TEST(HostInput, MnemonicsClickTheFirstShownEnabledControlIgnoringCase) {
  HostFixture f;
  Log log;
  Control& hidden = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, "hidden", &log, Solid::Options{});
  hidden.setText("&Next");
  hidden.setVisible(false);
  Control& next = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, "next", &log, Solid::Options{});
  next.setText("\xCF\xC2\xD2\xBB\xB2\xBD(&N)");  // 下一步(&N)
  Control& literal = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, "literal", &log, Solid::Options{});
  literal.setText("A&&B");
  log.clear();
  int callbacks = 0;
  f.host.setControlClickCallback([&](Control&) { ++callbacks; });
  // The hidden control has the same mnemonic letter but is not shown, so next is clicked both
  // times, and the letter's case does not matter.
  EXPECT_TRUE(f.host.mnemonic("n"));
  EXPECT_TRUE(f.host.mnemonic("N"));
  // The test expects a doubled ampersand to give no mnemonic.
  EXPECT_FALSE(f.host.mnemonic("B"));
  EXPECT_EQ(log, (Log{"next:10244", "next:10244"}));
  EXPECT_EQ(callbacks, 2);
}

TEST(HostInput, DisablingTheFocusedControlTakesTheFocusAway) {
  HostFixture f;
  Log log;
  Solid::Options o;
  o.focusable = true;
  Control& c = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, "c", &log, o);
  f.press(5, 5);
  f.release(5, 5);
  ASSERT_EQ(f.host.focused(), &c);
  log.clear();
  // Disabling clears the focus at once, while the logged events only arrive once the posted work
  // runs.
  c.setDisabled(true);
  EXPECT_EQ(f.host.focused(), nullptr);
  f.port.runPosted();
  EXPECT_EQ(log, (Log{"c:10241", "c:10243"}));
}

TEST(HostInput, AControlDestroyedByItsOwnHandlerIsFreedAfterTheDelivery) {
  HostFixture f;
  Control& c = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, Colour(0xFF0000FFu));
  bool destroyedEventSeen = false;
  c.bind(EventCode::kDestroying, [&](const EventArgs&) { destroyedEventSeen = true; });
  // The destruction happens inside the click delivery; Dispatch holds the control until the
  // delivery ends, and forget clears the hover pointer.
  c.bind(EventCode::kClick, [&](const EventArgs& e) { e.control.host().destroy(e.control); });
  f.press(5, 5);
  f.release(5, 5);
  EXPECT_TRUE(destroyedEventSeen);
  EXPECT_FALSE(f.host.alive(&c));
  EXPECT_EQ(f.host.hovered(), nullptr);
  EXPECT_TRUE(f.host.topLevel().empty());
}

TEST(HostInput, BackgroundPressMovesTheWindowAndADoubleClickNearTheTopZooms) {
  HostLook look = HostFixture::whiteLook();
  look.styleBits = kCaptionZoom;
  HostFixture f({200, 100}, look);
  f.press(100, 50);
  f.doubleClick(100, 10);
  f.doubleClick(100, 50);
  using W = WindowCommand;
  // The first background press moves the window; the double click at y 10 lies within the caption
  // band and zooms before the move; the one at y 50 only moves.
  EXPECT_EQ(f.port.commands(), (std::vector<W>{W::kBeginMove, W::kZoomOrRestore, W::kBeginMove, W::kBeginMove}));
}

}  // namespace
}  // namespace zul::toolkit
