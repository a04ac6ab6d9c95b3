// The toolkit's own pictures and where their cells lie. The platform loads
// them once (on Windows from the program's resources) and hands them to
// every host.
#pragma once

#include <cstdint>

#include "toolkit/geometry.h"
#include "toolkit/image.h"

namespace zul::toolkit {

struct BuiltinImages {
  Image captionButtons;   // 729 × 20: close cells 39 × 19, the other kinds 28 × 19
  Image checkBoxes;       // 68 × 17: four cells of 17 × 17
  Image messageBoxStrip;  // 2 × 160: the message box's background bands
  Image messageBoxIcons;  // 200 × 40: five icon cells of 40 × 40
};

// Caption-button kinds in the order of their cells after the close button.
enum class CaptionButtonKind : uint8_t {
  kClose = 0xFF,
  kZoom = 0,
  kRestore = 1,
  kMinimise = 2,
  kExtra1 = 3,
  kExtra2 = 4,
  kExtra3 = 5,
  kExtra4 = 6,
};

// Mouse look of a caption button or check box cell.
enum class CellState : uint8_t { kNormal = 0, kHot = 1, kPressed = 2 };

// The sprite cell of a caption button: close at x 0, 40, 80 (39 wide); kind
// k at 120 + 87 k, + 29, + 58 (28 wide); all at y 0, 19 high.
Rect captionButtonCell(CaptionButtonKind kind, CellState state);

// The check-box cell: x 0 unchecked, 17 unchecked hot or pressed, 34
// checked, 51 checked hot or pressed; 17 × 17.
Rect checkBoxCell(bool checked, CellState state);

// The message-box icon cell of an icon code: 16 → x 0, 48 → 40, 32 → 80,
// 64 → 120, 128 → 160, any other non-zero code → 0; 40 × 40. Empty for 0.
Rect messageBoxIconCell(int32_t iconCode);

}  // namespace zul::toolkit
