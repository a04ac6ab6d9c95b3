#include "toolkit/scroll_bar_model.h"

#include <gtest/gtest.h>

namespace zul::toolkit {
namespace {

ScrollBarModel bar(ScrollOrientation o, int w, int h, int min, int max, int pos) {
  ScrollBarModel b(o);
  b.resize(w, h);
  b.setMinimum(min);
  b.setMaximum(max);
  b.setPosition(pos);
  return b;
}

TEST(ScrollBarModelTest, PartsOfBothOrientations) {
  const ScrollBarModel h = bar(ScrollOrientation::kHorizontal, 200, 10, 0, 100, 0);
  EXPECT_EQ(h.firstArrow(), (Rect{0, 0, 9, 10}));
  EXPECT_EQ(h.secondArrow(), (Rect{191, 0, 9, 10}));
  EXPECT_EQ(h.track(), (Rect{10, 1, 180, 8}));
  const ScrollBarModel v = bar(ScrollOrientation::kVertical, 10, 150, 0, 100, 0);
  EXPECT_EQ(v.firstArrow(), (Rect{0, 0, 10, 9}));
  EXPECT_EQ(v.secondArrow(), (Rect{0, 141, 10, 9}));
  EXPECT_EQ(v.track(), (Rect{1, 10, 8, 130}));
}

TEST(ScrollBarModelTest, ThumbLengthAndPlace) {
  struct Case {
    int length, min, max, pos;
    int thumbLength, thumbStart;
  };
  // A vertical bar 200 high: track from 10, 180 long.
  const Case cases[] = {
      {200, 0, 100, 0, 115, 10},     // 180 × 180 ÷ 280 = 115.7
      {200, 0, 100, 50, 115, 42},    // 10 + 50 × 65 ÷ 100
      {200, 0, 100, 100, 115, 75},
      {200, 0, 1000, 0, 30, 10},     // 27 raised to 30
      {200, 0, 1000, 1000, 30, 160},
      {200, 0, 0, 0, 0, 0},          // no thumb
      {200, 0, -5, 0, 0, 0},
      {200, 0, 100, 500, 115, 75},   // a stored position past the end: thumb at the end
      {40, 0, 100, 0, 20, 10},       // a 20-pixel track: the thumb fills it
  };
  for (const Case& c : cases) {
    const ScrollBarModel b = bar(ScrollOrientation::kVertical, 10, c.length, c.min, c.max, c.pos);
    EXPECT_EQ(b.thumbLength(), c.thumbLength) << c.max << " " << c.pos;
    EXPECT_EQ(b.thumb().top, c.thumbStart) << c.max << " " << c.pos;
    if (c.thumbLength) {
      EXPECT_EQ(b.thumb().height, c.thumbLength);
    }
  }
}

TEST(ScrollBarModelTest, RangeSettersKeepThePositionInside) {
  ScrollBarModel b = bar(ScrollOrientation::kHorizontal, 200, 10, 0, 100, 80);
  b.setMaximum(50);
  EXPECT_EQ(b.position(), 50);
  b.setMinimum(60);
  EXPECT_EQ(b.position(), 60);
  b.setPosition(-7);  // stored as given
  EXPECT_EQ(b.position(), -7);
}

TEST(ScrollBarModelTest, ThumbDragNeverPassesTheEnds) {
  // Horizontal 200 wide, max 100: thumb 115 long, 65 pixels of room.
  ScrollBarModel b = bar(ScrollOrientation::kHorizontal, 200, 10, 0, 100, 0);
  ASSERT_EQ(b.press(20, 5), ScrollPart::kThumb);  // 10 pixels into the thumb
  struct Move {
    int x;
    bool moved;
    int position;
  };
  const Move moves[] = {
      {20, false, 0}, {46, true, 40},   // thumb at 36: 26 × 100 ÷ 65
      {84, true, 98}, {85, true, 100},  // thumb at 75 = end of room
      {900, false, 100}, {-50, true, 0}, {19, false, 0},
  };
  for (const Move& m : moves) {
    EXPECT_EQ(b.drag(m.x, 5), m.moved) << m.x;
    EXPECT_EQ(b.position(), m.position) << m.x;
  }
  EXPECT_FALSE(b.release());  // live: nothing more at the release

  b.setNotify(ScrollNotify::kOnRelease);
  b.press(20, 5);
  b.drag(60, 5);
  EXPECT_TRUE(b.release());
  EXPECT_EQ(b.pressed(), ScrollPart::kNone);
}

TEST(ScrollBarModelTest, ArrowAutoRepeatStopsAtTheEnd) {
  struct Case {
    int min, max, pos, step;
    int x;  // the pressed arrow in a 200-wide horizontal bar
    std::vector<int> positions;
  };
  const Case cases[] = {
      {0, 100, 95, 2, 195, {97, 99, 100}},
      {0, 100, 3, 2, 4, {1, 0}},
      {0, 100, 96, 2, 195, {98, 100}},
      {0, 100, 100, 1, 195, {100}},  // already there: one tick stops it
  };
  for (const Case& c : cases) {
    ScrollBarModel b = bar(ScrollOrientation::kHorizontal, 200, 10, c.min, c.max, c.pos);
    b.setStep(c.step);
    b.press(c.x, 5);
    for (size_t i = 0; i < c.positions.size(); ++i) {
      const ScrollBarModel::Tick t = b.tick();
      EXPECT_EQ(b.position(), c.positions[i]) << c.pos << " tick " << i;
      EXPECT_EQ(t.stopTimer, i + 1 == c.positions.size()) << c.pos << " tick " << i;
    }
  }
  // A tick while no arrow is held stops the timer; a track press moves nothing.
  ScrollBarModel b = bar(ScrollOrientation::kHorizontal, 200, 10, 0, 100, 0);
  EXPECT_EQ(b.press(180, 5), ScrollPart::kTrack);
  const ScrollBarModel::Tick t = b.tick();
  EXPECT_TRUE(t.stopTimer);
  EXPECT_FALSE(t.moved);
  EXPECT_EQ(b.position(), 0);
}

TEST(ScrollBarModelTest, ArrowClickShorterThanATickStillSteps) {
  ScrollBarModel b = bar(ScrollOrientation::kVertical, 10, 200, 0, 100, 10);
  b.setStep(5);
  b.press(5, 195);
  EXPECT_TRUE(b.release());
  EXPECT_EQ(b.position(), 15);
  // After ticks, the release adds nothing.
  b.press(5, 195);
  b.tick();
  EXPECT_FALSE(b.release());
  EXPECT_EQ(b.position(), 20);
}

}  // namespace
}  // namespace zul::toolkit
