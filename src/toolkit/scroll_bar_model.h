// The numbers behind a scroll bar: range and position, the parts' rectangles,
// the thumb, dragging and the arrows' auto-repeat. Pixels are relative to
// the bar's own rectangle; positions are in the caller's units.
#pragma once

#include "toolkit/geometry.h"

namespace zul::toolkit {

enum class ScrollOrientation { kHorizontal = 1, kVertical = 2 };

enum class ScrollPart { kNone = 0, kFirstArrow = 1, kSecondArrow = 2, kThumb = 3, kTrack = 4 };

// When the change handler hears of a thumb drag.
enum class ScrollNotify { kLive, kOnRelease };

class ScrollBarModel {
 public:
  explicit ScrollBarModel(ScrollOrientation orientation = ScrollOrientation::kHorizontal);

  ScrollOrientation orientation() const { return orientation_; }
  // Lays the parts out for a bar of `width` × `height` pixels.
  void resize(int width, int height);

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int position() const { return position_; }
  int page() const { return page_; }
  int step() const { return step_; }
  ScrollNotify notify() const { return notify_; }

  // Raises the position to the new minimum when it lies below.
  void setMinimum(int minimum);
  // Brings the position back into minimum … maximum.
  void setMaximum(int maximum);
  // Stored unchanged; the thumb is kept inside the track when drawn.
  void setPosition(int position);
  // Stored for the caller; the bar itself never uses it.
  void setPage(int page) { page_ = page; }
  void setStep(int step) { step_ = step; }
  void setNotify(ScrollNotify notify) { notify_ = notify; }

  Rect firstArrow() const { return firstArrow_; }
  Rect secondArrow() const { return secondArrow_; }
  Rect track() const { return track_; }
  // Empty when the bar has no thumb (maximum 0 or less).
  Rect thumb() const;
  // Pixels along the track: L × L ÷ (L + maximum), at least 30 (but never
  // longer than the track); 0 when the maximum is 0 or less.
  int thumbLength() const;

  // The part under a point, tested first arrow, second arrow, thumb, track.
  ScrollPart partAt(int x, int y) const;
  ScrollPart pressed() const { return pressed_; }

  // A left press: the part under the point becomes the pressed part (a press
  // on the track moves nothing). Returns that part.
  ScrollPart press(int x, int y);
  // The mouse moved with the button held. True when the thumb's drag moved
  // the position (the caller notifies when the notification is live).
  bool drag(int x, int y);
  // The button went up. True when the caller is to notify now: after a thumb
  // drag whose notification waits for the release, or after an arrow click
  // too short for the first auto-repeat tick, which then makes its one step.
  bool release();

  struct Tick {
    bool moved = false;      // the position changed: redraw and notify
    bool stopTimer = false;  // kill the auto-repeat timer
  };
  // One auto-repeat tick: an arrow held moves one step towards its end and
  // stops the timer on reaching it; a tick with no arrow held stops it.
  Tick tick();

 private:
  int along(int x, int y) const { return orientation_ == ScrollOrientation::kHorizontal ? x : y; }
  int trackStart() const;
  int trackLength() const;
  bool stepArrow(ScrollPart arrow);

  ScrollOrientation orientation_;
  int minimum_ = 0;
  int maximum_ = 100;
  int page_ = 10;
  int step_ = 1;
  int position_ = 0;
  ScrollNotify notify_ = ScrollNotify::kLive;
  ScrollPart pressed_ = ScrollPart::kNone;
  int dragOffset_ = 0;      // from the thumb's start to the press, pixels
  bool arrowStepped_ = false;  // the held arrow has made a step already
  Rect firstArrow_, secondArrow_, track_;
};

}  // namespace zul::toolkit
