// The text of a text box: lines of GBK bytes, a caret and a selection anchor,
// and the editing operations the box's keys and mouse map to.
//
// Lines are stored without their breaks; the text joins them with "\r\n".
// A position is a line index (from 0) and a column, the byte offset in that
// line. Every position the buffer hands out, or accepts and keeps, lies on a
// character start: the caret steps over both bytes of a double-byte
// character and deletions remove it whole.
#pragma once

#include <compare>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace zul::toolkit {

struct TextPosition {
  int line = 0;    // from 0
  int column = 0;  // bytes from the start of the line

  friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

enum class LineMode { kSingle, kMulti };

// What a caret move does to the selection.
enum class SelectionMove { kCollapse, kExtend };

class TextBuffer {
 public:
  explicit TextBuffer(LineMode mode = LineMode::kSingle);

  LineMode lineMode() const { return mode_; }

  // Replaces the content. Every line feed that does not follow a carriage
  // return becomes "\r\n"; a single-line buffer keeps only the text before
  // the first "\r\n". Caret and anchor go to the start.
  void setText(std::string_view text);
  // The content, lines joined by "\r\n".
  Text text() const;
  bool empty() const { return lines_.size() == 1 && lines_[0].empty(); }

  int lineCount() const { return static_cast<int>(lines_.size()); }
  // Line `index` (0 .. lineCount() - 1) without its break.
  const Text& line(int index) const { return lines_[static_cast<size_t>(index)]; }
  // What a box shows for line `index`: the line itself, or with a non-empty
  // `mask` the mask once per byte of the line (password display).
  Text displayLine(int index, std::string_view mask) const;

  TextPosition caret() const { return caret_; }
  TextPosition anchor() const { return anchor_; }
  TextPosition end() const;
  bool hasSelection() const { return caret_ != anchor_; }
  TextPosition selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  TextPosition selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  // The selected bytes, breaks as "\r\n"; empty without a selection.
  Text selectedText() const;

  // Both positions are clamped into the text and moved back onto the start
  // of the character they fall in.
  void setSelection(TextPosition anchor, TextPosition caret);
  void moveCaret(TextPosition to, SelectionMove move);
  void selectAll();
  // Grows the selection left and right from the caret over ASCII letters and
  // digits; a double-byte character, '_' or any other byte ends the word.
  void selectWord();
  // Selects the caret's whole line, its break excluded.
  void selectLine();

  // One character to the left or right of `from`, crossing line breaks; the
  // text's start and end stay where they are.
  TextPosition previousCharacter(TextPosition from) const;
  TextPosition nextCharacter(TextPosition from) const;
  // `at` clamped into the text and moved onto its character's start.
  TextPosition snap(TextPosition at) const;

  // Replaces the selection with `text` as if the whole content were set
  // again (so a single-line buffer drops everything after the first break,
  // the rest of the old line included); the caret ends behind the inserted
  // text and the anchor on it. An empty `text` only deletes the selection.
  void insert(std::string_view text);
  // Removes the selected bytes; false (and no change) without a selection.
  bool deleteSelection();
  // The selection, else the character before the caret, else (at a line's
  // start) the break before it.
  void backspace();
  // The selection, else the character after the caret, else (at a line's
  // end) the break after it.
  void deleteForward();

 private:
  size_t offsetOf(TextPosition at) const;
  TextPosition positionAt(size_t offset) const;
  void removeRange(TextPosition from, TextPosition to);

  LineMode mode_;
  std::vector<Text> lines_{Text()};
  TextPosition caret_;
  TextPosition anchor_;
};

// Byte length of the character that starts at `at` in `line`: 2 for a GBK
// lead byte followed by a valid trail byte, else 1; 0 at the end.
int characterLength(std::string_view line, size_t at);
// Start of the character that contains byte `at` (at most line.size()).
size_t characterStart(std::string_view line, size_t at);

}  // namespace zul::toolkit
