/*
 * Maps a caption button, check box or message-box icon to its rectangle in the matching built-in
 * image.
 */
#include "toolkit/builtin_images.h"

namespace zul::toolkit {

Rect captionButtonCell(CaptionButtonKind kind, CellState state) {
  const int s = static_cast<int>(state);
  if (kind == CaptionButtonKind::kClose) return {40 * s, 0, 39, 19};
  // Kinds after close start at 120. For example, kRestore pressed gives 120 + 87 + 58 = 265.
  return {120 + 87 * static_cast<int>(kind) + 29 * s, 0, 28, 19};
}

Rect checkBoxCell(bool checked, CellState state) {
  const int x = (checked ? 34 : 0) + (state == CellState::kNormal ? 0 : 17);
  return {x, 0, 17, 17};
}

Rect messageBoxIconCell(int32_t iconCode) {
  switch (iconCode) {
    case 0:
      return {};
    case 48:
      return {40, 0, 40, 40};
    case 32:
      return {80, 0, 40, 40};
    case 64:
      return {120, 0, 40, 40};
    case 128:
      return {160, 0, 40, 40};
    // Every non-zero code not listed, 16 included, uses the first cell.
    default:
      return {0, 0, 40, 40};
  }
}

}  // namespace zul::toolkit
