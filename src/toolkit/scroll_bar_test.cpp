/*
 * Drives a real ScrollBar through a host on a fake port and checks what its change handler hears,
 * its auto-repeat timer, its mouse capture and its drawn pixels. BarFixture puts a 10 × 200
 * vertical bar at (50, 10) in a 100 × 220 window, so bar coordinates are window coordinates less
 * 50 in x and 10 in y; each position the handler reports is appended to heard.
 */
#include "toolkit/scroll_bar.h"

#include <gtest/gtest.h>

#include "toolkit/control_timer.h"
#include "toolkit/test_support.h"

namespace zul::toolkit {
namespace {

using testing::HostFixture;

struct BarFixture : HostFixture {
  explicit BarFixture(ScrollBarOptions options = vertical()) : HostFixture({100, 220}) {
    bar = &host.create<ScrollBar>(nullptr, Rect{50, 10, 10, 200}, options);
    // The bar was created with no parent, so the handler is handed null.
    bar->setChangeHandler([this](Control* parent, ScrollBar&, int position) {
      EXPECT_EQ(parent, nullptr);
      heard.push_back(position);
    });
  }
  static ScrollBarOptions vertical() {
    ScrollBarOptions o;
    o.orientation = ScrollOrientation::kVertical;
    return o;
  }
  // The auto-repeat timer is keyed by the bar's own timer id; an entry in the fake port means it
  // is running.
  bool timerRunning() const { return port.timers().count(ownTimerId(*bar)) != 0; }
  // Delivers one tick as the host would on a timer message.
  void tick() { host.timer(ownTimerId(*bar)); }

  ScrollBar* bar = nullptr;
  std::vector<int> heard;
};

TEST(ScrollBarTest, HeldArrowRepeatsEveryHundredMillisecondsUntilTheEnd) {
  BarFixture f;
  f.bar->setPosition(95);
  f.bar->setStep(2);
  // The bar is 200 high, so its second arrow covers bar y 191…199 and 195 is inside it.
  f.press(55, 10 + 195);  // the second arrow: the last 9 pixels
  ASSERT_TRUE(f.timerRunning());
  EXPECT_EQ(f.port.timers().at(ownTimerId(*f.bar)), 100u);
  EXPECT_TRUE(f.port.captured());
  // 95 → 97 → 99 → 100; the third tick reaches the maximum and kills the timer.
  for (int i = 0; i < 3; ++i) f.tick();
  EXPECT_EQ(f.heard, (std::vector<int>{97, 99, 100}));
  EXPECT_FALSE(f.timerRunning());
  // The arrow has stepped during ticks, so the release adds no extra step or notification.
  f.release(55, 205);
  EXPECT_EQ(f.heard.size(), 3u);
}

TEST(ScrollBarTest, ThumbDragNotifiesLiveOrAtTheRelease) {
  for (const ScrollNotify notify : {ScrollNotify::kLive, ScrollNotify::kOnRelease}) {
    ScrollBarOptions o = BarFixture::vertical();
    o.notify = notify;
    BarFixture f(o);
    // Track 180 long from y 10 of the bar; thumb 115 long at the top.
    f.press(55, 10 + 20);
    // The thumb start moves to 36: 26 × 100 ÷ 65 = 40.
    f.move(55, 10 + 46);
    f.move(55, 10 + 500);  // far past the end
    EXPECT_EQ(f.bar->position(), 100);
    f.release(55, 10 + 500);
    if (notify == ScrollNotify::kLive) {
      EXPECT_EQ(f.heard, (std::vector<int>{40, 100}));
    } else {
      EXPECT_EQ(f.heard, std::vector<int>{100});
    }
  }
}

TEST(ScrollBarTest, TrackAndArrowsShowOnlyWhileTheMouseIsNear) {
  BarFixture f;
  f.bar->setTransitionSteps(0);
  const auto alphaAt = [&](int x, int y) { return f.port.pixel(x, y) >> 24; };
  // Window background is white and opaque: compare against it.
  const uint32_t white = f.port.pixel(0, 0);
  // At position 0 the 115-pixel thumb spans bar y 10…124, so bar y 150 is bare track.
  EXPECT_EQ(f.port.pixel(55, 10 + 150), white);  // track below the thumb: not drawn
  EXPECT_NE(f.port.pixel(55, 10 + 60), white);   // the thumb
  f.move(55, 10 + 150);
  // The fade runs its five steps; then the full look stays.
  for (int i = 0; i < 5; ++i) f.host.timer(ownTimerId(*f.bar) + 1);
  EXPECT_EQ(f.bar->transitionSteps(), 0);
  EXPECT_NE(f.port.pixel(55, 10 + 150), white);
  EXPECT_EQ(alphaAt(55, 10 + 150), 255u);
  f.host.mouseLeftWindow();
  for (int i = 0; i < 5; ++i) f.host.timer(ownTimerId(*f.bar) + 1);
  EXPECT_EQ(f.port.pixel(55, 10 + 150), white);
}

TEST(ScrollBarTest, ABarWithoutRangeHasNoThumb) {
  ScrollBarOptions o = BarFixture::vertical();
  // A maximum of 0 makes the thumb length 0, so nothing along the track is drawn.
  o.maximum = 0;
  BarFixture f(o);
  const uint32_t white = f.port.pixel(0, 0);
  for (int y = 20; y < 200; y += 10) EXPECT_EQ(f.port.pixel(55, 10 + y), white) << y;
}

}  // namespace
}  // namespace zul::toolkit
