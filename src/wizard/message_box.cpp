/*
 * Turns a button set number into captioned buttons with results, sizes the box around the measured
 * text, and places buttons and a wrapped label on a toolkit host. Each button carries a
 * "result|number" tag in its second text. The click callback reads the result half and the size
 * callback reads the number half, so the tag is the only link between a control and its role. The
 * background is drawn apart from the controls, on each composition, from the built-in strip and
 * icon pictures.
 */
#include "wizard/message_box.h"

#include <algorithm>
#include <string>

#include "toolkit/button.h"
#include "toolkit/host.h"
#include "toolkit/label.h"
#include "toolkit/surface.h"

namespace zul {
namespace {

using toolkit::Point;
using toolkit::Rect;
using toolkit::Size;

constexpr Size kBaseBox{320, 150};
constexpr int kButtonWidth = 70, kButtonPitch = 75;
constexpr int kShortText = 30;

// GBK captions.
const char kOk[] = "\xC8\xB7\xC8\xCF";          // 确认
const char kCancel[] = "\xC8\xA1\xCF\xFB";      // 取消
const char kAbort[] = "\xB7\xC5\xC6\xFA";       // 放弃
const char kRetry[] = "\xD6\xD8\xCA\xD4";       // 重试
const char kIgnore[] = "\xBA\xF6\xC2\xD4";      // 忽略
const char kYes[] = "\xCA\xC7(&Y)";             // 是(&Y)
const char kNo[] = "\xB7\xF1(&N)";              // 否(&N)

// The tag a button carries: its result and its number, "5|2".
Text tagOf(MessageBoxResult result, int i) {
  // The yes button of set 4 is second from the right and kYes is 5, so its tag is "5|2".
  return std::to_string(static_cast<int>(result)) + "|" + std::to_string(i);
}

// The button number of a tag; 0 for a control that is no box button.
int buttonNumberOf(const Text& tag) {
  // Any second text that doesn't split into exactly two parts yields 0, which the size callback
  // skips.
  const std::vector<Text> parts = splitGbk(tag, '|');
  return parts.size() == 2 ? toInt(parts[1]) : 0;
}

}  // namespace

std::vector<MessageBoxButton> messageBoxButtons(int32_t buttonSet) {
  using R = MessageBoxResult;
  // Element 0 sits at the right edge. Sets outside 0-5 give no buttons, and the box then holds
  // only its text.
  switch (buttonSet) {
    case 0:
      return {{kOk, R::kOk}};
    case 1:
      return {{kCancel, R::kCancel}, {kOk, R::kOk}};
    case 2:
      return {{kIgnore, R::kIgnore}, {kRetry, R::kRetry}, {kAbort, R::kAbort}};
    case 3:
      return {{kCancel, R::kCancel}, {kNo, R::kNo}, {kYes, R::kYes}};
    case 4:
      return {{kNo, R::kNo}, {kYes, R::kYes}};
    case 5:
      return {{kCancel, R::kCancel}, {kRetry, R::kRetry}};
    default:
      return {};
  }
}

MessageBoxGeometry messageBoxGeometry(Size text, bool hasIcon) {
  MessageBoxGeometry g{kBaseBox, {}};
  // With an icon and a 400 × 15 text, the area starts 200 × 50 at 85, 43. Since 400 > 200, the box
  // widens by 200 to 520 and the area becomes 410. The height of 15 fits, and being under 30 it
  // moves the area's top to 47.
  g.textArea = {hasIcon ? 85 : 30, 43, kBaseBox.width - (hasIcon ? 120 : 60), kBaseBox.height - 100};
  if (text.width > g.textArea.width) {
    g.box.width += text.width - g.textArea.width;
    g.textArea.width = text.width + 10;
  }
  if (text.height > g.textArea.height) {
    g.box.height += text.height - g.textArea.height;
    g.textArea.height = text.height + 5;
  }
  if (text.height < kShortText) g.textArea.top += 4;
  return g;
}

Rect messageBoxButtonRect(Size box, int i, int buttonHeight) {
  // For a box 520 × 150 and i = 1 this gives left 437 and top 115. Each further button sits 75
  // pixels further left, leaving 5 pixels between the 70-wide buttons.
  return {box.width - kButtonPitch * i - 8, box.height - 35, kButtonWidth, buttonHeight};
}

Point centredIn(const Rect& area, Size size) {
  // For the area 0, 0, 1024 × 768 and a box 520 × 150: (1024 − 520) / 2 = 252 and (768 − 150) / 2
  // = 309.
  return {area.left + (area.width - size.width) / 2, area.top + (area.height - size.height) / 2};
}

MessageBoxContents buildMessageBox(toolkit::Host& host, const MessageBoxGeometry& geometry, const Text& text,
                                   int32_t buttonSet, const std::vector<Text>& captions, int defaultButton,
                                   int buttonHeight, MessageBoxResult* result, std::function<void()> close) {
  MessageBoxContents contents;
  const std::vector<MessageBoxButton> set = messageBoxButtons(buttonSet);
  for (size_t k = 0; k < set.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    // Given captions replace the set's by position; missing ones fall back to the set's, extra
    // ones are ignored, and the results always stay the set's.
    const Text& caption = k < captions.size() ? captions[k] : set[k].caption;
    auto& b = host.create<toolkit::Button>(nullptr, messageBoxButtonRect(geometry.box, i, buttonHeight), caption);
    b.setSecondText(tagOf(set[k].result, i));
    contents.buttons.push_back(&b);
  }
  toolkit::LabelOptions o;
  o.wrapping = toolkit::Wrapping::kWords;
  contents.text = &host.create<toolkit::Label>(nullptr, geometry.textArea, text, o);

  // The host is kept by reference and the result by pointer, so both must last while the host can
  // fire clicks. A control without a two-part tag, or one the host no longer holds, neither sets
  // the result nor calls close.
  host.setControlClickCallback([&host, result, close = std::move(close)](toolkit::Control& clicked) {
    const std::vector<Text> parts = splitGbk(clicked.secondText(), '|');
    if (parts.size() != 2 || !host.alive(&clicked)) return;
    *result = static_cast<MessageBoxResult>(toInt(parts[0]));
    close();
  });
  host.setSizeCallback([&host, buttonHeight](Size box) {
    for (const auto& c : host.topLevel()) {
      const int i = buttonNumberOf(c->secondText());
      // Uses the same 75-pixel pitch as at creation, 10 pixels from the right edge, and keeps each
      // button's current width.
      if (i > 0) c->setRect({box.width - kButtonPitch * i - 10, box.height - 35, c->width(), buttonHeight});
    }
  });
  // A default outside 1 to the button count leaves the focus where the host had it.
  if (defaultButton >= 1 && static_cast<size_t>(defaultButton) <= contents.buttons.size()) {
    host.setFocus(contents.buttons[static_cast<size_t>(defaultButton) - 1]);
  }
  return contents;
}

void drawMessageBoxBackground(toolkit::Surface& s, Size box, const toolkit::BuiltinImages& images, int32_t iconCode) {
  // Without a strip picture only the icon is drawn. The three bands fill the top 96 rows, a
  // stretched middle and the bottom 35 rows, each stretched from a source one pixel wide.
  if (!images.messageBoxStrip.empty()) {
    const toolkit::PixelView strip = images.messageBoxStrip.frame(0).view();
    const int w = box.width - 14;
    s.drawImage(strip, {7, 7, w, 96}, {0, 0, 1, 96});
    s.drawImage(strip, {7, 103, w, box.height - 145}, {0, 97, 1, -21});
    s.drawImage(strip, {7, box.height - 42, w, 35}, {0, 129, 1, 31});
  }
  const Rect cell = toolkit::messageBoxIconCell(iconCode);
  // An empty cell, or no icon picture, draws no icon.
  if (!cell.empty() && !images.messageBoxIcons.empty()) {
    s.drawImage(images.messageBoxIcons.frame(0).view(), {30, 40, 40, 40}, cell);
  }
}

}  // namespace zul
