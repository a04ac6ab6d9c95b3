// The owner-drawn message box's model: its button sets and results, its
// geometry, and its contents on a toolkit host (buttons, text, background).
// The window and the modal loop around it are win32/message_box_win32.h.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/text.h"
#include "toolkit/builtin_images.h"
#include "toolkit/geometry.h"

namespace zul::toolkit {
class Button;
class Host;
class Label;
class Surface;
}  // namespace zul::toolkit

namespace zul {

// What the message box returns: which button ended it.
enum class MessageBoxResult : int32_t {
  kOk = 0,      // 确认
  kCancel = 1,  // 取消; also Esc and the close box
  kAbort = 2,   // 放弃
  kRetry = 3,   // 重试
  kIgnore = 4,  // 忽略
  kYes = 5,     // 是
  kNo = 6,      // 否
};

struct MessageBoxButton {
  Text caption;  // GBK
  MessageBoxResult result;
};

// The buttons of button set 0-5, rightmost first; none for any other set.
std::vector<MessageBoxButton> messageBoxButtons(int32_t buttonSet);

// Where the parts of a box go (window pixels).
struct MessageBoxGeometry {
  toolkit::Size box;
  toolkit::Rect textArea;
};

// The box's size and text area for a text that measures `text` (pixels,
// laid out without width limit but `widest`): a 320 × 150 box, the text
// area at 85, 43 (30, 43 without an icon), 120 (60) narrower and 100 lower
// than the box; widened (area = text + 10) and heightened (area = text + 5)
// to fit the text, and the area moved down 4 pixels for a text under 30
// pixels high.
MessageBoxGeometry messageBoxGeometry(toolkit::Size text, bool hasIcon);

// Button i (from 1, rightmost first) of a box of the given size: 70 × 24
// (70 × 26 for image buttons) at the box's width − 75 i − 8, height − 35.
toolkit::Rect messageBoxButtonRect(toolkit::Size box, int i, int buttonHeight = 24);

// The centre of `area` for a box of `size` (area's left + (width − size) / 2).
toolkit::Point centredIn(const toolkit::Rect& area, toolkit::Size size);

// What the box holds, made on `host` by buildMessageBox.
struct MessageBoxContents {
  toolkit::Label* text = nullptr;
  std::vector<toolkit::Button*> buttons;  // rightmost first
};

// Creates the buttons (captions from `captions` when given, else the
// set's), the wrapped text label over the text area, and binds the host's
// callbacks: a click on a button stores its result in `*result` and calls
// `close`; a new size moves the buttons to width − 75 i − 10, height − 35.
// Button `defaultButton` (from 1) gets the focus. `*result` must outlive
// the host.
MessageBoxContents buildMessageBox(toolkit::Host& host, const MessageBoxGeometry& geometry, const Text& text,
                                   int32_t buttonSet, const std::vector<Text>& captions, int defaultButton,
                                   int buttonHeight, MessageBoxResult* result, std::function<void()> close);

// The box's background, drawn on every composition: the three bands of the
// strip picture stretched across (7, 7, W − 14, 96), (7, 103, W − 14,
// H − 145) from rows 97 up to 76, and (7, H − 42, W − 14, 35), then the
// icon cell of `iconCode` at 30, 40 (none for 0).
void drawMessageBoxBackground(toolkit::Surface& s, toolkit::Size box, const toolkit::BuiltinImages& images,
                              int32_t iconCode);

}  // namespace zul
