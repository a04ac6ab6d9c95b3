// A text box without pixels of its own: the buffer, the input mode, the
// rows the text is laid out in (wrapped or not), the scroll offsets, and
// what keys, characters, menu commands, the mouse and the wheel do to them.
// The control draws what this reports; tests drive it directly.
//
// Coordinates are pixels of the text area (the box less its border, inset
// and scroll bars), origin at its top-left corner, offsets included.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/clipboard.h"
#include "toolkit/geometry.h"
#include "toolkit/list_model.h"
#include "toolkit/text_buffer.h"
#include "toolkit/text_measure.h"
#include "toolkit/text_mode.h"

namespace zul::toolkit {

// Virtual-key codes of the keys a text box handles (WM_KEYDOWN's wParam).
namespace key {
inline constexpr int kBackspace = 0x08;
inline constexpr int kEnter = 0x0D;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kDelete = 0x2E;
}  // namespace key

// One row of laid-out text: bytes [start, end) of buffer line `line`.
struct TextRow {
  int line = 0;
  int start = 0;
  int end = 0;
};

// Whether lines longer than the text area break into several rows.
enum class TextWrap { kNone, kWords };

enum class CaretAt { kStart, kEnd };

struct EditResult {
  bool handled = false;  // the input was the box's (else: left to others)
  bool redraw = false;   // content, selection or view changed
  bool changed = false;  // the content changed
};

class TextEditor {
 public:
  TextEditor(LineMode lines, const TextMeasure& measure);

  const TextBuffer& buffer() const { return buffer_; }
  TextMode mode() const { return mode_; }
  void setMode(TextMode mode);
  // Shown once per byte in password mode.
  const Text& mask() const { return mask_; }
  void setMask(std::string_view mask);
  void setWrap(TextWrap wrap);
  // The text area's size in pixels.
  void setViewport(int width, int height);
  int viewWidth() const { return viewWidth_; }
  int viewHeight() const { return viewHeight_; }

  // Replaces the content; the caret (and anchor) at its start with the view
  // at the top, or at its end scrolled into view.
  void setText(std::string_view text, CaretAt caret = CaretAt::kStart);
  Text text() const { return buffer_.text(); }
  Text selectedText() const;
  // Inserts as typing does (mode filter, read-only refused), replacing the
  // selection.
  EditResult insert(std::string_view text);
  EditResult deleteSelection();
  EditResult selectAll();
  EditResult setSelection(TextPosition anchor, TextPosition caret);

  // WM_CHAR: only codes 28 to 126 are the box's.
  EditResult character(uint32_t code);
  // An input method's result string, inserted as typed.
  EditResult inputMethodResult(std::string_view text);
  // WM_KEYDOWN with the virtual-key code.
  EditResult keyDown(int virtualKey, KeyModifiers keys, Clipboard& clipboard);
  // Ctrl + letter (A, C, V, X), as the keys and the context menu send it.
  EditResult shortcut(uint32_t letter, Clipboard& clipboard);

  // A left press; `doubleClick` for the second press of a double click;
  // `nowMs` a millisecond clock, to tell a third click within 500 ms.
  EditResult press(int x, int y, bool doubleClick, uint32_t nowMs);
  // The mouse moved with the left button held.
  EditResult drag(int x, int y);
  EditResult wheel(int delta);
  // Losing the focus collapses the selection onto the caret.
  EditResult focusLost();

  // The context menu: none in password mode; entries enabled by the rules.
  bool offersContextMenu() const { return modeAllowsSelection(mode_); }
  struct MenuStates {
    bool cut = false, copy = false, paste = false, selectAll = false;
  };
  MenuStates menuStates(bool clipboardHasText) const;

  // ----- view
  const std::vector<TextRow>& rows() const { return rows_; }
  int lineHeight() const { return lineHeight_; }
  int contentWidth() const { return contentWidth_; }
  int contentHeight() const { return static_cast<int>(rows_.size()) * lineHeight_; }
  int verticalOffset() const { return verticalOffset_; }      // 0 or negative
  int horizontalOffset() const { return horizontalOffset_; }  // 0 or negative
  int verticalMaximum() const;
  int horizontalMaximum() const;
  bool setVerticalPosition(int position);
  bool setHorizontalPosition(int position);
  // Rows whose band meets the text area: [first, last], last < first: none.
  std::pair<int, int> visibleRows() const;
  // Row `row`'s text as shown (masked in password mode).
  Text rowText(int row) const;
  // Pixels from the row's start to its column `column` (a buffer column
  // inside the row).
  int rowX(int row, int column) const;
  // The caret's 1-pixel rectangle, one row high.
  Rect caretRect() const;
  // The selected part of row `row` as [from, to) pixels from the row's
  // start; from == to: none.
  std::pair<int, int> selectionSpan(int row) const;

  // The position under a point of the text area.
  TextPosition positionAt(int x, int y) const;

 private:
  void layOut();
  int rowOf(TextPosition at) const;
  int displayColumn(int column) const;
  int columnNear(int row, int x) const;
  void scrollCaretIntoView();
  void clampOffsets();
  EditResult edited(bool changed);
  EditResult moved(TextPosition to, KeyModifiers keys);
  EditResult insertAccepted(std::string_view text);

  TextBuffer buffer_;
  const TextMeasure& measure_;
  TextMode mode_ = TextMode::kNormal;
  Text mask_ = "*";
  TextWrap wrap_ = TextWrap::kNone;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
  int lineHeight_ = 0;
  std::vector<TextRow> rows_;
  std::vector<std::vector<int>> edges_;  // per buffer line, of its shown text
  int contentWidth_ = 0;
  int verticalOffset_ = 0;
  int horizontalOffset_ = 0;
  int goalX_ = -1;                  // kept across Up and Down, -1: none
  uint32_t lastDoubleClickMs_ = 0;
  bool doubleClicked_ = false;
};

}  // namespace zul::toolkit
