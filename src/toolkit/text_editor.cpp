/*
 * Keeps a text buffer's rows, pixel edges, scroll offsets and caret view in step, and turns typed
 * characters, keys, clipboard shortcuts, mouse presses and the wheel into buffer calls. Every
 * setter, and every edit that changes content, calls layOut. layOut rebuilds the per-line edges
 * and the row list, then clamps the offsets. Edits then pass through edited, which scrolls the
 * caret into view and reports what needs a redraw. rowOf and rowX map buffer positions to rows and
 * pixels; columnNear and positionAt map pixels back to positions. goalX_ carries the caret's x
 * across consecutive Up, Down and page moves.
 */
#include "toolkit/text_editor.h"

#include <algorithm>
#include <cstdlib>

namespace zul::toolkit {
namespace {

constexpr uint32_t kLineClickMs = 500;  // a press this soon after a double click selects the line

}  // namespace

// Laying out at once means rows_ and edges_ exist before the first setter or query runs.
TextEditor::TextEditor(LineMode lines, const TextMeasure& measure) : buffer_(lines), measure_(measure) {
  layOut();
}

void TextEditor::setMode(TextMode mode) {
  mode_ = mode;
  // A mode that disallows selection must not keep one, so the anchor collapses onto the caret.
  // Layout follows because the mode decides whether the mask is measured.
  if (!modeAllowsSelection(mode)) buffer_.moveCaret(buffer_.caret(), SelectionMove::kCollapse);
  layOut();
}

void TextEditor::setMask(std::string_view mask) {
  // A new mask changes every masked width, so the layout is rebuilt whatever the current mode.
  mask_ = Text(mask);
  layOut();
}

void TextEditor::setWrap(TextWrap wrap) {
  wrap_ = wrap;
  layOut();
}

void TextEditor::setViewport(int width, int height) {
  // Negative sizes clamp to 0, and a width of 0 switches wrapping off in layOut.
  viewWidth_ = std::max(0, width);
  viewHeight_ = std::max(0, height);
  layOut();
}

void TextEditor::setText(std::string_view text, CaretAt caret) {
  buffer_.setText(text);
  // New content starts at the top with no remembered goal x, before layOut clamps the offsets
  // against the new size.
  verticalOffset_ = horizontalOffset_ = 0;
  goalX_ = -1;
  layOut();
  // With kEnd the caret moves only after layOut, because scrollCaretIntoView reads the freshly
  // built rows.
  if (caret == CaretAt::kEnd) {
    buffer_.moveCaret(buffer_.end(), SelectionMove::kCollapse);
    scrollCaretIntoView();
  }
}

Text TextEditor::selectedText() const { return buffer_.selectedText(); }

int TextEditor::displayColumn(int column) const {
  // In password mode each byte shows as the whole mask, so buffer column c sits at shown column c
  // times the mask length. With a 2-byte mask, column 3 is shown column 6.
  return mode_ == TextMode::kPassword ? column * static_cast<int>(mask_.size()) : column;
}

void TextEditor::layOut() {
  // At least 1, because rows are found by dividing pixel offsets by lineHeight_.
  lineHeight_ = std::max(1, measure_.lineHeight());
  const bool masked = mode_ == TextMode::kPassword;
  // Wrapping needs word mode, a multi-line buffer and a known width; otherwise each buffer line
  // becomes exactly one row.
  const bool wrap = wrap_ == TextWrap::kWords && buffer_.lineMode() == LineMode::kMulti && viewWidth_ > 0;
  edges_.resize(static_cast<size_t>(buffer_.lineCount()));
  rows_.clear();
  contentWidth_ = 0;
  for (int i = 0; i < buffer_.lineCount(); ++i) {
    std::vector<int>& edges = edges_[static_cast<size_t>(i)];
    // The measure fills the pixel x of each shown byte boundary. In password mode it measures the
    // masked line, so every lookup goes through displayColumn.
    measure_.edges(buffer_.displayLine(i, masked ? std::string_view(mask_) : std::string_view()), edges);
    const Text& line = buffer_.line(i);
    const int length = static_cast<int>(line.size());
    // x gives a buffer column's pixel offset from the start of its line.
    const auto x = [&](int column) { return edges[static_cast<size_t>(displayColumn(column))]; };
    int start = 0;
    // A do-while, so an empty line still gets one row, [0, 0).
    do {
      int end = length;
      // Only the part of the line wider than the view is cut; otherwise the rest of the line
      // becomes the last row.
      if (wrap && x(length) - x(start) > viewWidth_) {
        // The longest run that fits, cut after its last space or next to a
        // double-byte character where there is one; at least one character.
        int k = start, lastBreak = -1;
        // k walks whole characters. The first character always enters, even when it alone is too
        // wide, so each row advances by at least one character and the outer loop ends.
        while (k < length) {
          const int step = characterLength(line, static_cast<size_t>(k));
          if (k > start && x(k + step) - x(start) > viewWidth_) break;
          const bool wide = step == 2;
          k += step;
          const bool nextWide = k < length && characterLength(line, static_cast<size_t>(k)) == 2;
          // A break is allowed after a space, after a double-byte character, or just before one.
          if (line[static_cast<size_t>(k - 1)] == ' ' || wide || nextWide) lastBreak = k;
        }
        // At 50 pixels and 7 a character, "hello world foo" stops at k 7; the space gave lastBreak
        // 6, so the row is "hello ". Without any break, the row is cut wherever the run stopped.
        end = k < length && lastBreak > start ? lastBreak : k;
      }
      rows_.push_back({i, start, end});
      // contentWidth_ is the widest row, including spaces left at the end of a wrapped row.
      contentWidth_ = std::max(contentWidth_, x(end) - x(start));
      start = end;
    } while (start < length);
  }
  // Content may have shrunk, so the offsets are pulled back into range.
  clampOffsets();
}

int TextEditor::rowOf(TextPosition at) const {
  // rows_ is sorted by line and start, so upper_bound finds the first row starting after at, and
  // the row before it holds at. A position equal to a wrapped row's end therefore lands on the
  // next row.
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), at, [](TextPosition p, const TextRow& r) {
    return p.line < r.line || (p.line == r.line && p.column < r.start);
  });
  // The max guards a position before the first row.
  return std::max(0, static_cast<int>(after - rows_.begin()) - 1);
}

int TextEditor::rowX(int row, int column) const {
  const TextRow& r = rows_[static_cast<size_t>(row)];
  const std::vector<int>& edges = edges_[static_cast<size_t>(r.line)];
  // Both edges come from the same line, so the result is measured from the row's first character,
  // whatever earlier rows hold.
  return edges[static_cast<size_t>(displayColumn(column))] - edges[static_cast<size_t>(displayColumn(r.start))];
}

int TextEditor::columnNear(int row, int x) const {
  const TextRow& r = rows_[static_cast<size_t>(row)];
  const Text& line = buffer_.line(r.line);
  // A wrapped row's end is the next row's start: the caret stops before it.
  const bool lastOfLine = static_cast<size_t>(row) + 1 == rows_.size() || rows_[static_cast<size_t>(row) + 1].line != r.line;
  // A column replaces best only when it is strictly nearer, so ties go to the left.
  int best = r.start;
  for (int c = r.start; c <= r.end;) {
    // On a row that is not the line's last, the end column is skipped unless the row is empty,
    // because rowOf puts that position on the next row.
    if (c == r.end && !lastOfLine && c > r.start) break;
    if (std::abs(rowX(row, c) - x) < std::abs(rowX(row, best) - x)) best = c;
    if (c == r.end) break;
    // Stepping by characterLength keeps the caret off the second byte of a double-byte character.
    c += characterLength(line, static_cast<size_t>(c));
  }
  return best;
}

TextPosition TextEditor::positionAt(int x, int y) const {
  const int rowY = y - verticalOffset_;
  // Points above the text map to row 0 and points below it to the last row. With rows of 16 and
  // offset -48, y 20 is content y 68, which is row 4.
  const int row = std::clamp(rowY < 0 ? 0 : rowY / lineHeight_, 0, static_cast<int>(rows_.size()) - 1);
  return {rows_[static_cast<size_t>(row)].line, columnNear(row, x - horizontalOffset_)};
}

// For example, 21 rows of 16 in a 48-pixel view give 336 - 48 = 288.
int TextEditor::verticalMaximum() const { return std::max(0, contentHeight() - viewHeight_); }

// One pixel more than the widest row, for the caret behind its last character.
int TextEditor::horizontalMaximum() const { return std::max(0, contentWidth_ + 1 - viewWidth_); }

void TextEditor::clampOffsets() {
  // Offsets stay between minus the maximum and 0.
  verticalOffset_ = std::clamp(verticalOffset_, -verticalMaximum(), 0);
  horizontalOffset_ = std::clamp(horizontalOffset_, -horizontalMaximum(), 0);
}

bool TextEditor::setVerticalPosition(int position) {
  const int before = verticalOffset_;
  // position counts pixels scrolled, with the opposite sign of the offset. The result tells
  // whether anything moved after clamping.
  verticalOffset_ = -position;
  clampOffsets();
  return verticalOffset_ != before;
}

bool TextEditor::setHorizontalPosition(int position) {
  const int before = horizontalOffset_;
  horizontalOffset_ = -position;
  clampOffsets();
  return horizontalOffset_ != before;
}

void TextEditor::scrollCaretIntoView() {
  const int row = rowOf(buffer_.caret());
  const int top = row * lineHeight_;
  // A row above the view, or a view shorter than one row, puts the caret's row at the top.
  if (top + verticalOffset_ < 0 || lineHeight_ > viewHeight_) {
    verticalOffset_ = -top;
  } else if (top + lineHeight_ + verticalOffset_ > viewHeight_) {
    // A row below the view is scrolled so its bottom meets the view's bottom. Row 3 of 16 in a
    // 48-pixel view gets 48 - 16 - 48 = -16.
    verticalOffset_ = viewHeight_ - lineHeight_ - top;
  }
  const int x = rowX(row, buffer_.caret().column);
  // The caret is 1 pixel wide, so the last usable x is viewWidth_ - 1. A caret at 112 in a
  // 50-pixel view gets offset 49 - 112 = -63.
  if (x + horizontalOffset_ < 0) {
    horizontalOffset_ = -x;
  } else if (x + horizontalOffset_ > viewWidth_ - 1) {
    horizontalOffset_ = viewWidth_ - 1 - x;
  }
  // Clamping last keeps the offsets in range when the content is smaller than the view.
  clampOffsets();
}

std::pair<int, int> TextEditor::visibleRows() const {
  if (rows_.empty() || viewHeight_ <= 0) return {0, -1};
  // The first row is the one cut by the top edge; the last is the row holding the view's bottom
  // pixel, capped at the last row. Offset -48, view 48 and rows of 16 give rows 3 to 5.
  const int first = -verticalOffset_ / lineHeight_;
  const int last = std::min(static_cast<int>(rows_.size()) - 1, (viewHeight_ - verticalOffset_ - 1) / lineHeight_);
  return {first, last};
}

Text TextEditor::rowText(int row) const {
  const TextRow& r = rows_[static_cast<size_t>(row)];
  if (mode_ == TextMode::kPassword) {
    Text shown;
    // One mask per byte, matching the widths displayColumn assumes.
    for (int i = r.start; i < r.end; ++i) shown += mask_;
    return shown;
  }
  return buffer_.line(r.line).substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start));
}

Rect TextEditor::caretRect() const {
  const int row = rowOf(buffer_.caret());
  return {rowX(row, buffer_.caret().column) + horizontalOffset_, row * lineHeight_ + verticalOffset_, 1, lineHeight_};
}

std::pair<int, int> TextEditor::selectionSpan(int row) const {
  const TextRow& r = rows_[static_cast<size_t>(row)];
  const TextPosition from = buffer_.selectionStart(), to = buffer_.selectionEnd();
  // An empty selection, or a row on a line outside the selection, shows nothing.
  if (from == to || r.line < from.line || r.line > to.line) return {0, 0};
  // Only the selection's first and last lines are cut at its columns; lines in between are covered
  // across the whole row.
  const int start = r.line == from.line ? std::max(r.start, from.column) : r.start;
  const int end = r.line == to.line ? std::min(r.end, to.column) : r.end;
  // start >= end when the selection lies on another row of the same wrapped line.
  if (start >= end) return {0, 0};
  return {rowX(row, start), rowX(row, end)};
}

// ----- editing

EditResult TextEditor::edited(bool changed) {
  // Only content changes need a new layout; selection and caret moves just rescroll. Each result
  // is handled and asks for a redraw.
  if (changed) layOut();
  scrollCaretIntoView();
  return {true, true, changed};
}

EditResult TextEditor::insert(std::string_view text) {
  // Refused input still counts as handled, so it is not passed on to other handlers.
  if (!modeEditable(mode_) || text.empty()) return {true, false, false};
  // Typing forgets the goal x, so the next vertical move starts from the new caret.
  goalX_ = -1;
  buffer_.insert(text);
  return edited(true);
}

EditResult TextEditor::insertAccepted(std::string_view text) {
  // Of the text that stays around the input, the decimal filter asks only
  // whether it holds a ".".
  std::string_view kept;
  if (mode_ == TextMode::kDecimal) {
    const Text all = buffer_.text(), selected = buffer_.selectedText();
    // With "1.23" and only the dot selected, both counts are 1, so kept stays empty and a newly
    // typed dot is accepted in its place.
    if (std::count(all.begin(), all.end(), '.') > std::count(selected.begin(), selected.end(), '.')) kept = ".";
  }
  // acceptedInput filters by mode; if nothing survives, insert returns handled with no change.
  return insert(acceptedInput(mode_, text, kept));
}

EditResult TextEditor::deleteSelection() {
  // With no selection, or in a mode that refuses edits, the call is handled without a redraw.
  if (!modeEditable(mode_) || !buffer_.deleteSelection()) return {true, false, false};
  return edited(true);
}

EditResult TextEditor::selectAll() {
  buffer_.selectAll();
  return edited(false);
}

EditResult TextEditor::setSelection(TextPosition anchor, TextPosition caret) {
  buffer_.setSelection(anchor, caret);
  return edited(false);
}

EditResult TextEditor::character(uint32_t code) {
  // Codes outside 28..126, such as 13 for Enter, stay unhandled; keyDown deals with those keys.
  if (code < 28 || code > 126) return {};
  const char c = static_cast<char>(code);
  return insertAccepted(std::string_view(&c, 1));
}

EditResult TextEditor::inputMethodResult(std::string_view text) { return insertAccepted(text); }

EditResult TextEditor::shortcut(uint32_t letter, Clipboard& clipboard) {
  // In a mode without selection, every letter is swallowed as handled with no effect.
  if (!modeAllowsSelection(mode_)) return {true, false, false};
  switch (letter) {
    case 'A':
      return selectAll();
    case 'C':
      // Copy with nothing selected leaves the clipboard untouched.
      if (buffer_.hasSelection()) clipboard.setText(buffer_.selectedText());
      return {true, false, false};
    case 'V': {
      if (!modeEditable(mode_)) return {true, false, false};
      // Paste goes through the mode filter like typing and replaces the selection.
      return insertAccepted(clipboard.text());
    }
    case 'X':
      if (!modeEditable(mode_) || !buffer_.hasSelection()) return {true, false, false};
      clipboard.setText(buffer_.selectedText());
      // The clipboard is written first, while selectedText still holds the text being cut.
      return deleteSelection();
    default:
      return {};
  }
}

EditResult TextEditor::moved(TextPosition to, KeyModifiers keys) {
  // Shift extends the selection only where selection is allowed; otherwise every move collapses
  // it.
  const bool extend = keys.shift && modeAllowsSelection(mode_);
  buffer_.moveCaret(to, extend ? SelectionMove::kExtend : SelectionMove::kCollapse);
  return edited(false);
}

EditResult TextEditor::keyDown(int virtualKey, KeyModifiers keys, Clipboard& clipboard) {
  if (keys.ctrl && (virtualKey == 'A' || virtualKey == 'C' || virtualKey == 'V' || virtualKey == 'X')) {
    return shortcut(static_cast<uint32_t>(virtualKey), clipboard);
  }
  const TextPosition caret = buffer_.caret();
  const bool vertical = virtualKey == key::kUp || virtualKey == key::kDown || virtualKey == key::kPageUp ||
                        virtualKey == key::kPageDown;
  // Any key that is not a vertical move forgets the goal x, even a key that is then left
  // unhandled.
  if (!vertical) goalX_ = -1;
  switch (virtualKey) {
    case key::kBackspace:
    case key::kDelete:
      if (!modeEditable(mode_)) return {true, false, false};
      if (virtualKey == key::kBackspace) buffer_.backspace();
      else buffer_.deleteForward();
      return edited(true);
    case key::kEnter:
      if (buffer_.lineMode() == LineMode::kSingle) return {true, false, false};
      // Enter inserts CR LF; insert refuses it in modes that are not editable.
      return insert("\r\n");
    case key::kHome:
      return moved({caret.line, 0}, keys);
    case key::kEnd:
      // End goes to the buffer line's end, not to the end of the wrapped row.
      return moved({caret.line, static_cast<int>(buffer_.line(caret.line).size())}, keys);
    case key::kLeft:
      return moved(buffer_.previousCharacter(caret), keys);
    case key::kRight:
      return moved(buffer_.nextCharacter(caret), keys);
    default:
      break;
  }
  if (!vertical) return {};
  const int row = rowOf(caret);
  // A page is the number of whole rows in the view, at least 1.
  const int page = std::max(1, viewHeight_ / lineHeight_);
  int target = row;
  if (virtualKey == key::kUp) target = row - 1;
  if (virtualKey == key::kDown) target = row + 1;
  if (virtualKey == key::kPageUp) target = row - page;
  if (virtualKey == key::kPageDown) target = row + page;
  target = std::clamp(target, 0, static_cast<int>(rows_.size()) - 1);
  // The first vertical move records the caret's x, and later ones reuse it, so a short row does
  // not pull the caret left for good.
  if (goalX_ < 0) goalX_ = rowX(row, caret.column);
  const int x = goalX_;
  EditResult result = moved({rows_[static_cast<size_t>(target)].line, columnNear(target, x)}, keys);
  // The saved x is set again after the move, so the next Up or Down aims at the same x.
  goalX_ = x;
  return result;
}

// ----- mouse and wheel

EditResult TextEditor::press(int x, int y, bool doubleClick, uint32_t nowMs) {
  goalX_ = -1;
  // Every press first collapses onto the clicked position; a word or line selection then grows
  // from there.
  buffer_.moveCaret(positionAt(x, y), SelectionMove::kCollapse);
  const bool selecting = modeAllowsSelection(mode_);
  if (selecting && doubleClick) {
    buffer_.selectWord();
    doubleClicked_ = true;
    lastDoubleClickMs_ = nowMs;
  } else if (selecting && doubleClicked_ && nowMs - lastDoubleClickMs_ < kLineClickMs) {
    buffer_.selectLine();
    // The third-click chance is used up either way, so a fourth press is plain.
    doubleClicked_ = false;
  } else {
    doubleClicked_ = false;
  }
  return edited(false);
}

EditResult TextEditor::drag(int x, int y) {
  if (!modeAllowsSelection(mode_)) return {true, false, false};
  // The anchor stays where the press left it; only the caret follows the mouse.
  buffer_.moveCaret(positionAt(x, y), SelectionMove::kExtend);
  return edited(false);
}

EditResult TextEditor::wheel(int delta) {
  // Single-line boxes, and content that already fits, leave the wheel to others.
  if (buffer_.lineMode() == LineMode::kSingle || verticalMaximum() < 1) return {};
  const int step = 3 * lineHeight_;
  // Each notch scrolls three rows, and a positive delta scrolls up. A delta of -120 with rows of
  // 16 moves the offset by -48.
  const bool moved = setVerticalPosition(-verticalOffset_ + (delta > 0 ? -step : step));
  return {true, moved, false};
}

EditResult TextEditor::focusLost() {
  const bool had = buffer_.hasSelection();
  buffer_.moveCaret(buffer_.caret(), SelectionMove::kCollapse);
  // A redraw is needed only if a selection was visible.
  return {true, had, false};
}

TextEditor::MenuStates TextEditor::menuStates(bool clipboardHasText) const {
  MenuStates states;
  const bool selection = buffer_.hasSelection();
  // Cut needs both a selection and an editable mode, while copy needs only a selection.
  states.cut = selection && modeEditable(mode_);
  states.copy = selection;
  states.paste = modeEditable(mode_) && clipboardHasText;
  states.selectAll = !buffer_.empty();
  return states;
}

}  // namespace zul::toolkit
