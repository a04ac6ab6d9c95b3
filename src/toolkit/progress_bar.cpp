/*
 * Stores the bar's options and redraws after each change. filledLength maps the position within
 * minimum … maximum onto a length of pixels; paint uses it for the filled part and accessibleValue
 * uses it with a length of 100 to give whole percent. paint draws the background, a darkened well
 * clipped to the inner rectangle, then clips to the filled part and draws the bar gradient over
 * the whole outer rectangle, so the filled part shows the beginning of it, and the border last.
 */
#include "toolkit/progress_bar.h"

#include <algorithm>
#include <string>

#include "toolkit/border.h"
#include "toolkit/host.h"

namespace zul::toolkit {

ProgressBar::ProgressBar(Host& host, const Rect& rect, ProgressBarOptions options)
    : Control(host, rect, options.base), options_(options) {}

// Only the position skips an unchanged value and tells assistive technology of the change; the
// other setters always redraw.
void ProgressBar::setPosition(int position) {
  if (position == options_.position) return;
  options_.position = position;
  host().port().accessibilityEvent(AccessibilityEvent::kStateChange, *this);
  redraw();
}
void ProgressBar::setRange(int minimum, int maximum) {
  options_.minimum = minimum;
  options_.maximum = maximum;
  redraw();
}
void ProgressBar::setBarColours(Colour first, Colour second) {
  options_.bar1 = first;
  options_.bar2 = second;
  redraw();
}
void ProgressBar::setBorder(uint32_t border) {
  options_.border = border;
  redraw();
}
void ProgressBar::setBackground(Colour background) {
  options_.background = background;
  redraw();
}
void ProgressBar::setOrientation(Orientation orientation) {
  options_.orientation = orientation;
  redraw();
}

int ProgressBar::filledLength(int inner) const {
  // The span is taken in 64 bits so that maximum − minimum cannot overflow; a maximum at or below
  // the minimum gives an empty bar.
  const int64_t span = static_cast<int64_t>(options_.maximum) - options_.minimum;
  if (span <= 0 || inner <= 0) return 0;
  const int64_t done = std::clamp<int64_t>(static_cast<int64_t>(options_.position) - options_.minimum, 0, span);
  // This is done × inner / span plus one half, floored. Example: range 0 … 3, inner 100: position
  // 1 gives (200 + 3) / 6 = 33, position 2 gives 403 / 6 = 67.
  return static_cast<int>((2 * done * inner + span) / (2 * span));
}

Text ProgressBar::accessibleValue() const { return std::to_string(filledLength(100)) + "%"; }

void ProgressBar::paint(Surface& s) {
  const Rect r = localRect();
  const Rect inner = r.inset(2);
  // Without its own setting the bar follows the host's button face style.
  const bool rounded = options_.rounded.value_or(host().look().buttonFaceStyle) != 0;
  const int clipCorner = rounded ? 3 : 0;
  const bool horizontal = options_.orientation == Orientation::kHorizontal;
  const GradientDirection darkening = horizontal ? GradientDirection::kTopToBottom : GradientDirection::kLeftToRight;
  const Colour clear = Colour::fromArgb(0, 0, 0, 0);

  if (options_.background.argb != 0) {
    if (rounded) {
      s.fillRoundRect(r, 6, options_.background);
    } else {
      s.fillRect(r, options_.background);
    }
  }
  {
    ClipScope clip(s, inner, clipCorner);
    // The darkening spans the outer rectangle, but the clip limits it to the well.
    s.fillGradient(r, clear, Colour::fromArgb(51, 0, 0, 0), darkening);
  }
  Rect filled = inner;
  if (horizontal) {
    filled.width = filledLength(inner.width);
  } else {
    filled.height = filledLength(inner.height);
    // Vertical bars fill from the bottom, so the top moves down by the unfilled height.
    filled.top = inner.bottom() - filled.height;
  }
  if (!filled.empty()) {
    ClipScope clip(s, filled, clipCorner);
    if (horizontal) {
      // The gradient spans the outer rectangle rather than the filled part, so its colours stay
      // put as the bar grows; vertical bars swap the colours so bar1 is at the bottom.
      s.fillGradient(r, options_.bar1, options_.bar2, GradientDirection::kLeftToRight);
    } else {
      s.fillGradient(r, options_.bar2, options_.bar1, GradientDirection::kTopToBottom);
    }
    s.fillGradient(r, clear, Colour::fromArgb(81, 0, 0, 0), darkening);
  }
  if (options_.border == 0) return;
  if (rounded) {
    // Border values up to kBorderDashed take the default frame colour; larger values are used as
    // the colour itself.
    s.outlineRoundRect(r, 6, options_.border > kBorderDashed ? Colour(options_.border) : kDefaultFrameColour);
  } else {
    drawBorder(s, r, options_.border);
  }
}

}  // namespace zul::toolkit
