// Composition of the window image: opacity, the disabled look, clipping,
// drawing order, transitions, the repaint queue and colours.
#include <gtest/gtest.h>

#include "toolkit/host.h"
#include "toolkit/test_support.h"

namespace zul::toolkit {
namespace {

using testing::HostFixture;
using testing::Solid;

// A raw pixel value rather than the Colour of the same name in colour.h, so it compares directly
// with what the port shows; the cases expect it wherever nothing is drawn.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Opaque colours, so at opacity 255 each pixel they cover reads back unchanged.
constexpr Colour kRed(0xFFFF0000u), kBlue(0xFF0000FFu), kGreen(0xFF00FF00u);

TEST(Composition, OpacityDisabledLookClippingAndOrder) {
  HostFixture f;
  Control& faded = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, kBlue);
  // Half opacity over the white background: red and green become 255 × 127 / 255 = 127 (0x7F), and
  // blue stays 255.
  faded.setOpacity(128);
  Control& disabled = f.host.create<Solid>(nullptr, Rect{20, 0, 10, 10}, kBlue);
  // With kDisabledLook unanswered the control is drawn at 255 / 2 = 127, so white adds 128 (0x80)
  // to red and green.
  disabled.setDisabled(true);
  // The parent covers x 40 to 59 and y 0 to 19, so the child, at window 50, 10, is cut to 50..59
  // by 10..19.
  Control& parent = f.host.create<Solid>(nullptr, Rect{40, 0, 20, 20}, kGreen);
  f.host.create<Solid>(&parent, Rect{10, 10, 30, 30}, kRed);  // runs 10 pixels past the parent's right and bottom
  f.host.create<Solid>(nullptr, Rect{100, 0, 20, 20}, kGreen);
  f.host.create<Solid>(nullptr, Rect{110, 10, 20, 20}, kRed);  // later: on top
  // Runs the posted tasks, such as the kMouseLeft that setDisabled posts, before any pixel is
  // read.
  f.port.runPosted();

  const struct {
    const char* what;
    Point at;
    uint32_t pixel;
  } cases[] = {
      {"opacity 128 over white", {5, 5}, 0xFF7F7FFFu},
      {"disabled: half opacity (127)", {25, 5}, 0xFF8080FFu},
      {"child inside its parent", {55, 15}, 0xFFFF0000u},
      {"child cut at the parent's right edge", {60, 15}, kWhite},
      {"child cut at the parent's bottom edge", {55, 20}, kWhite},
      {"parent", {45, 5}, 0xFF00FF00u},
      {"later sibling covers the earlier one", {115, 15}, 0xFFFF0000u},
      {"earlier sibling outside the overlap", {105, 5}, 0xFF00FF00u},
      {"background", {190, 90}, kWhite},
  };
  for (const auto& c : cases) EXPECT_EQ(f.port.pixel(c.at.x, c.at.y), c.pixel) << c.what;
}

TEST(Composition, ADisabledControlMayKeepItsOpacity) {
  struct Keeps : Solid {
    using Solid::Solid;
    int32_t onEvent(EventCode code, WParam w, LParam l) override {
      // Answering 0 rather than kNotHandled keeps the full opacity in composeControl.
      return code == EventCode::kDisabledLook ? 0 : Solid::onEvent(code, w, l);
    }
  };
  HostFixture f;
  Control& c = f.host.create<Keeps>(nullptr, Rect{0, 0, 10, 10}, kBlue);
  c.setDisabled(true);
  // No halving: the opaque blue shows unchanged.
  EXPECT_EQ(f.port.pixel(5, 5), 0xFF0000FFu);
}

TEST(Composition, AChangeRecomposesOnlyTheControlsArea) {
  HostFixture f;
  auto& bar = f.host.create<Solid>(nullptr, Rect{10, 20, 30, 5}, kBlue);
  f.host.create<Solid>(nullptr, Rect{100, 20, 30, 30}, kGreen);
  // Discards the areas presented while the two controls were created, so only the changes below
  // are counted.
  f.port.takePresented();
  bar.setColour(kRed);
  // Only the bar's rectangle; the green control at 100 is not recomposed.
  EXPECT_EQ(f.port.takePresented(), (std::vector<Rect>{{10, 20, 30, 5}}));
  bar.setRect({12, 20, 30, 5});
  // setRect requests the old area first, then the new one.
  EXPECT_EQ(f.port.takePresented(), (std::vector<Rect>{{10, 20, 30, 5}, {12, 20, 30, 5}}));
  // Column 11 lay under the bar only before the move, so recomposing the old area shows the
  // background there.
  EXPECT_EQ(f.port.pixel(11, 22), kWhite);
}

TEST(Composition, HiddenAndUpdatesOffControlsAreNotShown) {
  HostFixture f;
  auto& c = f.host.create<Solid>(nullptr, Rect{0, 0, 10, 10}, kBlue);
  c.updatesOff();
  // repaint draws red into the bitmap but, with updates off, skips the recomposition.
  c.setColour(kRed);
  EXPECT_EQ(f.port.pixel(5, 5), 0xFF0000FFu) << "the old look stays while updates are off";
  c.updatesOn();
  // updatesOn redraws, and this time the redraw recomposes.
  EXPECT_EQ(f.port.pixel(5, 5), 0xFFFF0000u);
  c.setVisible(false);
  // Hiding still recomposes the area although the control is no longer shown, which erases it.
  EXPECT_EQ(f.port.pixel(5, 5), kWhite);
}

// The 100-pixel control with transition style 3 (from the left) and four
// steps: each tick moves the new look in by 25 pixels and pushes the old
// one right by as much; the fourth tick ends the transition.
TEST(Transition, FromTheLeftInFourSteps) {
  HostFixture f;
  Solid::Options o;
  o.colour = kRed;
  o.base.transitionIntervalMs = 60;
  o.base.transitionStyle = TransitionStyle::kFromLeft;
  std::vector<std::string> log;
  auto& c = f.host.create<Solid>(nullptr, Rect{50, 10, 100, 20}, "c", &log, o);
  // The steps are set after creation, so the first drawing ran without a transition and only the
  // colour change starts one.
  c.setTransitionSteps(4);
  c.setColour(kBlue);
  // The transition timer's id is the control's address plus one, as Control uses it.
  const uintptr_t timer = reinterpret_cast<uintptr_t>(&c) + 1;
  ASSERT_EQ(f.port.timers().count(timer), 1u);
  EXPECT_EQ(f.port.timers().at(timer), 60u);
  for (int tick = 1; tick <= 3; ++tick) {
    // Each tick adds one to the counter and recomposes: the old red look is drawn at 50 + 25 ×
    // tick and the new blue one 100 pixels to its left, so at tick 1 column 74 is blue and column
    // 75 red.
    f.host.timer(timer);
    const int edge = 50 + 25 * tick;  // first column of the old look
    EXPECT_EQ(f.port.pixel(edge - 1, 15), 0xFF0000FFu) << "tick " << tick;
    EXPECT_EQ(f.port.pixel(edge, 15), 0xFFFF0000u) << "tick " << tick;
    EXPECT_EQ(f.port.pixel(149, 15), 0xFFFF0000u) << "tick " << tick;
    EXPECT_EQ(f.port.pixel(150, 15), kWhite) << "the old look is cut at the control's edge";
    EXPECT_EQ(c.transitionCounter(), tick);
  }
  // The fourth tick recomposes with the counter at 4, no longer below the step count, so the plain
  // bitmap is drawn; the transition then ends and its timer stops.
  f.host.timer(timer);
  EXPECT_EQ(f.port.pixel(50, 15), 0xFF0000FFu);
  EXPECT_EQ(f.port.pixel(149, 15), 0xFF0000FFu);
  EXPECT_EQ(f.port.timers().count(timer), 0u);
  EXPECT_EQ(c.transitionCounter(), 0);
  EXPECT_FALSE(c.inTransition());
  EXPECT_EQ(log, (std::vector<std::string>{"c:10263", "c:10264"}));
}

TEST(Transition, SlidesAndCrossFadeHalfway) {
  struct Case {
    TransitionStyle style;
    Point oldAt, newAt;  // a pixel showing the old look and one the new, at tick 2 of 4
  };
  const Case cases[] = {
      {TransitionStyle::kFromTop, {10, 15}, {10, 9}},      // 20 high: old pushed down by 10
      {TransitionStyle::kFromBottom, {10, 9}, {10, 10}},
      {TransitionStyle::kFromRight, {49, 5}, {50, 5}},    // 100 wide: old pushed left by 50
  };
  // At tick 2 of 4 the old look is moved by 2 × (size / 4), which is 10 pixels for the 20-high
  // control and 50 for the 100-wide one, with the new look one full size beyond it.
  for (const Case& k : cases) {
    HostFixture f;
    Solid::Options o;
    o.colour = kRed;
    o.base.transitionIntervalMs = 10;
    o.base.transitionSteps = 4;
    o.base.transitionStyle = k.style;
    auto& c = f.host.create<Solid>(nullptr, Rect{0, 0, 100, 20}, "c", nullptr, o);
    c.setColour(kBlue);
    const uintptr_t timer = reinterpret_cast<uintptr_t>(&c) + 1;
    f.host.timer(timer);
    f.host.timer(timer);
    EXPECT_EQ(f.port.pixel(k.oldAt.x, k.oldAt.y), 0xFFFF0000u) << static_cast<int>(k.style);
    EXPECT_EQ(f.port.pixel(k.newAt.x, k.newAt.y), 0xFF0000FFu) << static_cast<int>(k.style);
  }
  HostFixture f;
  Solid::Options o;
  o.colour = kRed;
  o.base.transitionIntervalMs = 10;
  o.base.transitionSteps = 4;
  // Options with no style give the cross-fade.
  auto& c = f.host.create<Solid>(nullptr, Rect{0, 0, 100, 20}, "c", nullptr, o);
  c.setColour(kBlue);
  const uintptr_t timer = reinterpret_cast<uintptr_t>(&c) + 1;
  // The repaint took a snapshot, so it started the timer instead of recomposing.
  EXPECT_EQ(f.port.pixel(5, 5), 0xFFFF0000u) << "the old look until the first tick";
  f.host.timer(timer);
  f.host.timer(timer);
  // The new blue is blended in fully, then the old red is mixed in by 255 × (4 − 2) / 4 = 127: red
  // is 0x7F and blue 255 − 127 = 128 (0x80).
  EXPECT_EQ(f.port.pixel(5, 5), 0xFF7F0080u) << "halfway: an even mix";
}

TEST(Transition, ARedrawDuringATransitionStartsAgainFromWhatIsShown) {
  HostFixture f;
  Solid::Options o;
  o.colour = kRed;
  o.base.transitionIntervalMs = 10;
  o.base.transitionSteps = 4;
  o.base.transitionStyle = TransitionStyle::kFromLeft;
  auto& c = f.host.create<Solid>(nullptr, Rect{0, 0, 100, 20}, "c", nullptr, o);
  c.setColour(kBlue);
  const uintptr_t timer = reinterpret_cast<uintptr_t>(&c) + 1;
  f.host.timer(timer);
  // repaint sets the counter to the step count before the snapshot, so composition draws the
  // current blue bitmap instead of the slide in progress; the new transition then starts from 0.
  c.setColour(kGreen);
  EXPECT_EQ(c.transitionCounter(), 0);
  // The old look is the blue one (the transition's end state), not a mix.
  EXPECT_EQ(c.transitionImage().pixel(5, 5), 0xFF0000FFu);
}

TEST(RepaintQueue, RequestsMadeWhileComposingJoinTheQueueInsteadOfNesting) {
  std::vector<Rect> composed;
  int depth = 0, deepest = 0;
  RepaintQueue* self = nullptr;
  // Records each area and, during the first composition only, makes four more requests.
  RepaintQueue queue([&](const Rect& r) {
    deepest = std::max(deepest, ++depth);
    composed.push_back(r);
    if (composed.size() == 1) {
      self->request({10, 0, 5, 5});
      self->request({20, 0, 5, 5}, RepaintPriority::kUrgent);
      self->request({0, 0, 5, 5});   // the one being composed may change again
      self->request({11, 1, 2, 2});  // inside a waiting one
    }
    --depth;
  });
  self = &queue;
  queue.request({0, 0, 5, 5});
  // The depth never passed 1, because the inner requests waited until the first composition
  // returned.
  EXPECT_EQ(deepest, 1);
  // The urgent request comes first, then the earlier normal one; the request inside it adds
  // nothing, and the area that was being composed is composed again at the end.
  EXPECT_EQ(composed, (std::vector<Rect>{{0, 0, 5, 5}, {20, 0, 5, 5}, {10, 0, 5, 5}, {0, 0, 5, 5}}));
  EXPECT_EQ(queue.pending(), 0u);
  EXPECT_FALSE(queue.working());
}

TEST(RepaintQueue, HandlersRunDuringCompositionDoNotNest) {
  // A control that changes a sibling while it is being composed.
  struct Meddler : Solid {
    Meddler(Host& h, const Rect& r, Solid* other) : Solid(h, r, kGreen), other_(other) {}
    int32_t onEvent(EventCode code, WParam w, LParam l) override {
      if (code == EventCode::kComposeSelf && other_ && !done_) {
        // Only the first composition changes the sibling, so later compositions do not trigger it
        // again.
        done_ = true;
        // A request made while the host is composing; it joins the queue and runs after the
        // current composition.
        other_->setColour(kRed);
      }
      return Solid::onEvent(code, w, l);
    }
    Solid* other_;
    bool done_ = false;
  };
  HostFixture f;
  auto& other = f.host.create<Solid>(nullptr, Rect{50, 0, 10, 10}, kBlue);
  f.host.create<Meddler>(nullptr, Rect{0, 0, 10, 10}, &other);
  // The sibling's new colour still reaches the screen once the queued composition runs.
  EXPECT_EQ(f.port.pixel(55, 5), 0xFFFF0000u);
}

TEST(Colour, WindowsColoursAndTheDarkTest) {
  // Red, green and blue from 0x00FF8800 are 0x00, 0x88 and 0xFF, and 210 is 0xD2.
  EXPECT_EQ(fromWindowsColour(0x00FF8800u, 210).argb, 0xD20088FFu);
  EXPECT_EQ(fromWindowsColour(0x00123456u).argb, 0xFE563412u) << "alpha 255 is stored as 254";
  EXPECT_EQ(fromWindowsColour(0x00123456u, 255).alpha(), 254);
  // The alpha is dropped, so the 254 does not come back.
  EXPECT_EQ(toWindowsColour(Colour(0xFE563412u)), 0x00123456u);
  const struct {
    uint32_t argb;
    bool dark;
  } cases[] = {
      {0xFF000000u, true},  {0xFFFFFFFFu, false}, {0xFF0088FFu, true},   // 0.587 × 136 + 0.114 × 255 = 108.9
      {0xFFC0C0C0u, false},                                              // exactly 192: not below
      {0xFFBFBFBFu, true},  {0x00FFFFFFu, false},                        // alpha does not count
  };
  for (const auto& c : cases) EXPECT_EQ(isDark(Colour(c.argb)), c.dark) << std::hex << c.argb;
}

TEST(Colour, PremultiplyRoundTrips) {
  // Red 255 at alpha 128 premultiplies to 255 × 128 / 255 = 128 (0x80).
  EXPECT_EQ(premultiply(0x80FF0000u), 0x80800000u);
  EXPECT_EQ(unpremultiply(0x80800000u), 0x80FF0000u);
  // Zero alpha clears every channel.
  EXPECT_EQ(premultiply(0x00FFFFFFu), 0u);
  // Over white at full opacity: red is 128 + 255 × 127 / 255 = 255, and green and blue are 127.
  EXPECT_EQ(blendPixel(0xFFFFFFFFu, 0x80800000u, 255), 0xFFFF7F7Fu);
}

}  // namespace
}  // namespace zul::toolkit
