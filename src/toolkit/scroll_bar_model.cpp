/*
 * Computes a scroll bar's geometry and turns presses, drags, releases and timer ticks into
 * position changes, without drawing anything. resize lays out the arrows and track; thumbLength
 * and thumb derive the thumb from them by mapping the position over minimum…maximum onto the
 * track's free room, and partAt hit-tests those rectangles. press records the pressed part and,
 * for the thumb, the grab offset that drag then uses. release and tick read the same pressed part
 * and arrowStepped_ to decide whether an arrow click still owes its one step. A true return tells
 * the caller to redraw and notify.
 */
#include "toolkit/scroll_bar_model.h"

#include <algorithm>
#include <cstdint>

namespace zul::toolkit {

ScrollBarModel::ScrollBarModel(ScrollOrientation orientation) : orientation_(orientation) {}

void ScrollBarModel::resize(int width, int height) {
  if (orientation_ == ScrollOrientation::kHorizontal) {
    // Arrows 9 pixels long at each end, and the track leaves a 1-pixel gap after each: width 200
    // gives the second arrow at 191 and a track 180 long from 10. A bar under 20 pixels gets a
    // negative track length, which trackLength reads as 0.
    firstArrow_ = {0, 0, 9, 10};
    secondArrow_ = {width - 9, 0, 9, 10};
    track_ = {10, 1, width - 20, 8};
  } else {
    firstArrow_ = {0, 0, 10, 9};
    secondArrow_ = {0, height - 9, 10, 9};
    track_ = {1, 10, 8, height - 20};
  }
}

void ScrollBarModel::setMinimum(int minimum) {
  minimum_ = minimum;
  // Only raises; a position above a lowered maximum stays until setMaximum or a move clamps it.
  position_ = std::max(position_, minimum_);
}

void ScrollBarModel::setMaximum(int maximum) {
  maximum_ = maximum;
  // std::max keeps the clamp's upper bound at or above the lower one when maximum lies below
  // minimum: minimum 0 and maximum -5 clamp to 0.
  position_ = std::clamp(position_, minimum_, std::max(minimum_, maximum_));
}

void ScrollBarModel::setPosition(int position) { position_ = position; }

int ScrollBarModel::trackStart() const { return along(track_.left, track_.top); }

int ScrollBarModel::trackLength() const {
  return std::max(0, orientation_ == ScrollOrientation::kHorizontal ? track_.width : track_.height);
}

int ScrollBarModel::thumbLength() const {
  const int64_t l = trackLength();
  if (maximum_ <= 0 || l == 0) return 0;
  // 64-bit so L × L and L + maximum cannot overflow. L 180, maximum 100: 32400 ÷ 280 = 115;
  // maximum 1000 gives 27, raised to 30.
  const int64_t length = std::max<int64_t>(30, l * l / (l + maximum_));
  return static_cast<int>(std::min(length, l));
}

Rect ScrollBarModel::thumb() const {
  const int length = thumbLength();
  if (length == 0) return {};
  const int64_t range = static_cast<int64_t>(maximum_) - minimum_;
  const int64_t room = trackLength() - length;
  int64_t offset = 0;
  // maximum above 0 does not imply maximum above minimum, so range is checked before dividing. L
  // 180, thumb 115, room 65, position 50 of 0…100: 50 × 65 ÷ 100 = 32, thumb start 10 + 32 = 42.
  // Out-of-range stored positions are pinned to the track's ends here.
  if (range > 0) offset = std::clamp<int64_t>((static_cast<int64_t>(position_) - minimum_) * room / range, 0, room);
  const int start = trackStart() + static_cast<int>(offset);
  if (orientation_ == ScrollOrientation::kHorizontal) return {start, track_.top, length, track_.height};
  return {track_.left, start, track_.width, length};
}

ScrollPart ScrollBarModel::partAt(int x, int y) const {
  // Order matters: the thumb lies inside the track, so it is tested before it.
  if (firstArrow_.contains(Point{x, y})) return ScrollPart::kFirstArrow;
  if (secondArrow_.contains(Point{x, y})) return ScrollPart::kSecondArrow;
  if (thumb().contains(Point{x, y})) return ScrollPart::kThumb;
  if (track_.contains(Point{x, y})) return ScrollPart::kTrack;
  return ScrollPart::kNone;
}

ScrollPart ScrollBarModel::press(int x, int y) {
  pressed_ = partAt(x, y);
  // Reset so that release can still step for a click that ends before the first tick.
  arrowStepped_ = false;
  if (pressed_ == ScrollPart::kThumb) {
    const Rect t = thumb();
    // Keeps the grabbed pixel under the mouse: a press at 20 on a thumb starting at 10 stores 10.
    dragOffset_ = along(x, y) - along(t.left, t.top);
  }
  return pressed_;
}

bool ScrollBarModel::drag(int x, int y) {
  if (pressed_ != ScrollPart::kThumb) return false;
  const int length = thumbLength();
  const int64_t start = static_cast<int64_t>(along(x, y)) - dragOffset_;
  const int64_t first = trackStart();
  const int64_t room = trackLength() - length;
  int position;
  // Tested first, so when room is 0 (the thumb fills the track) every drag lands on an end and the
  // division below only runs with room above 0.
  if (start - first >= room) {
    position = maximum_;
  } else if (start <= first) {
    position = minimum_;
  } else {
    // The inverse of thumb(): the mouse at 46 with offset 10 puts the thumb at 36, so position 26
    // × 100 ÷ 65 = 40.
    position = static_cast<int>(minimum_ + (start - first) * (static_cast<int64_t>(maximum_) - minimum_) / room);
  }
  if (position == position_) return false;
  position_ = position;
  return true;
}

bool ScrollBarModel::release() {
  const ScrollPart was = pressed_;
  // Cleared first, so a tick arriving after the release stops the timer.
  pressed_ = ScrollPart::kNone;
  // A live drag has already notified on each move; only the on-release mode owes a notification
  // now.
  if (was == ScrollPart::kThumb) return notify_ == ScrollNotify::kOnRelease;
  if ((was == ScrollPart::kFirstArrow || was == ScrollPart::kSecondArrow) && !arrowStepped_) return stepArrow(was);
  return false;
}

bool ScrollBarModel::stepArrow(ScrollPart arrow) {
  arrowStepped_ = true;
  const int before = position_;
  // 64-bit so position ± step cannot overflow before the clamp.
  const int64_t next = static_cast<int64_t>(position_) + (arrow == ScrollPart::kFirstArrow ? -step_ : step_);
  position_ = static_cast<int>(std::clamp<int64_t>(next, minimum_, std::max(minimum_, maximum_)));
  return position_ != before;
}

ScrollBarModel::Tick ScrollBarModel::tick() {
  Tick result;
  if (pressed_ != ScrollPart::kFirstArrow && pressed_ != ScrollPart::kSecondArrow) {
    result.stopTimer = true;
    return result;
  }
  result.moved = stepArrow(pressed_);
  const int end = pressed_ == ScrollPart::kFirstArrow ? minimum_ : std::max(minimum_, maximum_);
  // Also true when the arrow was already at its end and could not move. Position 95, step 2,
  // maximum 100: ticks give 97, 99, 100, and only the third stops.
  result.stopTimer = position_ == end;
  return result;
}

}  // namespace zul::toolkit
