// The progress bar: a background, a darkened inner well, the filled part
// showing the beginning of a gradient that spans the whole bar, and a
// border; horizontal bars fill from the left, vertical ones from the bottom.
#pragma once

#include <optional>

#include "toolkit/control.h"

namespace zul::toolkit {

enum class Orientation : uint8_t { kHorizontal, kVertical };

struct ProgressBarOptions {
  int position = 0;
  int minimum = 0;
  int maximum = 100;
  Orientation orientation = Orientation::kHorizontal;
  Colour bar1 = Colour(0xE60088FFu);        // Windows colour 0xFF8800 at α230
  Colour bar2 = Colour(0xE600E080u);        // Windows colour 0x80E000 at α230
  uint32_t border = 0x50000000u;            // a border value (border.h): black α80
  std::optional<int> rounded;               // default: the host's button face style; 0 square
  Colour background = Colour(0xD2FFFFFFu);  // white α210; 0: none
  ControlOptions base;
};

class ProgressBar : public Control {
 public:
  ProgressBar(Host& host, const Rect& rect, ProgressBarOptions options = {});

  int position() const { return options_.position; }
  int minimum() const { return options_.minimum; }
  int maximum() const { return options_.maximum; }
  const ProgressBarOptions& options() const { return options_; }
  // Each setter redraws.
  void setPosition(int position);
  void setRange(int minimum, int maximum);
  void setBarColours(Colour first, Colour second);
  void setBorder(uint32_t border);
  void setBackground(Colour background);
  void setOrientation(Orientation orientation);

  // Pixels of an inner length `inner` that the position fills: rounded to
  // the nearest pixel (halves away from zero), within 0 … inner.
  int filledLength(int inner) const;

  AccessibleRole accessibleRole() const override { return AccessibleRole::kProgressBar; }
  // The filled share in whole percent, "50%".
  Text accessibleValue() const override;

 protected:
  void paint(Surface& s) override;

 private:
  ProgressBarOptions options_;
};

}  // namespace zul::toolkit
