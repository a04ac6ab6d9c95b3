/*
 * Implements TextBuffer as a vector of lines stored without breaks, plus GBK helpers that find
 * character boundaries by scanning from the start of a line. setText splits the text and resets
 * caret and anchor; kept positions go through snap so they sit on a character start. Insert
 * flattens the content, splices in the new bytes, re-splits it and maps the caret back from a byte
 * offset. Deletions edit the vector in place through removeRange, which never removes the first
 * line of the range, so at least one line remains.
 */
#include "toolkit/text_buffer.h"

#include <algorithm>

namespace zul::toolkit {
namespace {

// Valid trail bytes span 0x40 to 0xFE, except 0x7F.
bool isGbkTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Only ASCII letters and digits count as word bytes, so '_', spaces and every byte of 0x80 or
// above end a word.
bool isWordByte(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// The lines of `text`: a break is "\r\n" or a lone "\n"; a lone "\r" stays a
// byte of its line. With `Single`, everything from the first break on goes.
std::vector<Text> splitLines(std::string_view text, LineMode mode) {
  // The vector starts with one empty line, so empty text still yields a single line, which is what
  // empty() tests for.
  std::vector<Text> lines(1);
  for (char c : text) {
    if (c != '\n') {
      lines.back().push_back(c);
      continue;
    }
    // Only a carriage return directly before the line feed is dropped: "x\r\r\n" leaves "x\r".
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    // In single-line mode the scan stops at the first line feed, so its line is finished but
    // nothing after it is kept.
    if (mode == LineMode::kSingle) break;
    lines.emplace_back();
  }
  return lines;
}

// Length of `text` once every lone line feed has become "\r\n", given the
// byte before it (0 for none).
size_t normalisedLength(std::string_view text, char before) {
  // Each line feed not preceded by a carriage return grows by one byte. Seeding `before` with the
  // byte ahead of the insertion point means an inserted "\n" right after a stored lone "\r" forms
  // a break and adds nothing. Example: "X\nY" after 'b' gives 4.
  size_t length = text.size();
  for (char c : text) {
    if (c == '\n' && before != '\r') ++length;
    before = c;
  }
  return length;
}

}  // namespace

int characterLength(std::string_view line, size_t at) {
  if (at >= line.size()) return 0;
  // A lead byte at the line's end, or one followed by a byte that is not a trail byte, counts as a
  // character of its own.
  if (isGbkLeadByte(static_cast<unsigned char>(line[at])) && at + 1 < line.size() &&
      isGbkTrailByte(static_cast<unsigned char>(line[at + 1]))) {
    return 2;
  }
  return 1;
}

// The scan starts at byte 0 because a byte alone cannot tell a lead from a trail. For "a" followed
// by a double-byte character and "b", at=2 gives i=0, then i=1 with next=3 > 2, so 1 is returned.
size_t characterStart(std::string_view line, size_t at) {
  at = std::min(at, line.size());
  size_t i = 0;
  while (i < at) {
    const size_t next = i + static_cast<size_t>(characterLength(line, i));
    if (next > at) return i;
    i = next;
  }
  return i;
}

TextBuffer::TextBuffer(LineMode mode) : mode_(mode) {}

void TextBuffer::setText(std::string_view text) {
  lines_ = splitLines(text, mode_);
  caret_ = anchor_ = TextPosition{};
}

Text TextBuffer::text() const {
  Text joined;
  size_t size = 0;
  // Each line is counted with 2 extra bytes for its break, two more than the joined text needs.
  for (const Text& l : lines_) size += l.size() + 2;
  joined.reserve(size);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += lines_[i];
  }
  return joined;
}

Text TextBuffer::displayLine(int index, std::string_view mask) const {
  const Text& l = line(index);
  // Otherwise the mask repeats once per byte, so a double-byte character shows as two masks.
  if (mask.empty()) return l;
  Text shown;
  shown.reserve(l.size() * mask.size());
  for (size_t i = 0; i < l.size(); ++i) shown += mask;
  return shown;
}

TextPosition TextBuffer::end() const {
  return {lineCount() - 1, static_cast<int>(lines_.back().size())};
}

TextPosition TextBuffer::snap(TextPosition at) const {
  // A negative line maps to the text's start and a line past the last to end(); a negative column
  // becomes 0, and a column past the line is clamped by characterStart.
  if (at.line < 0) return {};
  if (at.line >= lineCount()) return end();
  const Text& l = line(at.line);
  const size_t column = at.column < 0 ? 0 : characterStart(l, static_cast<size_t>(at.column));
  return {at.line, static_cast<int>(column)};
}

Text TextBuffer::selectedText() const {
  const TextPosition from = selectionStart(), to = selectionEnd();
  if (from == to) return {};
  // Both ends are snapped positions, so these substrings never cut a double-byte character in
  // half.
  if (from.line == to.line) return line(from.line).substr(from.column, to.column - from.column);
  Text out = line(from.line).substr(from.column);
  for (int i = from.line + 1; i < to.line; ++i) out += "\r\n" + line(i);
  out += "\r\n" + line(to.line).substr(0, to.column);
  return out;
}

void TextBuffer::setSelection(TextPosition anchor, TextPosition caret) {
  anchor_ = snap(anchor);
  caret_ = snap(caret);
}

void TextBuffer::moveCaret(TextPosition to, SelectionMove move) {
  caret_ = snap(to);
  // With kExtend the anchor stays put, so the selection runs from it to the new caret.
  if (move == SelectionMove::kCollapse) anchor_ = caret_;
}

void TextBuffer::selectAll() {
  anchor_ = {};
  caret_ = end();
}

void TextBuffer::selectWord() {
  const Text& l = line(caret_.line);
  std::vector<size_t> starts;
  // The starts of the line's characters; lower_bound then finds the first start at or after the
  // caret. For "setup_v2" with the caret at 5, right stays at '_' and left walks back to 0, giving
  // "setup".
  for (size_t i = 0; i < l.size(); i += static_cast<size_t>(characterLength(l, i))) starts.push_back(i);
  const auto isWordAt = [&](size_t k) {
    return characterLength(l, starts[k]) == 1 && isWordByte(static_cast<unsigned char>(l[starts[k]]));
  };
  size_t right = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(),
                                                      static_cast<size_t>(caret_.column)) - starts.begin());
  size_t left = right;
  while (right < starts.size() && isWordAt(right)) ++right;
  while (left > 0 && isWordAt(left - 1)) --left;
  // An index equal to starts.size() means the line's end, so it maps to the line's byte length.
  anchor_ = {caret_.line, static_cast<int>(left < starts.size() ? starts[left] : l.size())};
  caret_ = {caret_.line, static_cast<int>(right < starts.size() ? starts[right] : l.size())};
}

void TextBuffer::selectLine() {
  anchor_ = {caret_.line, 0};
  caret_ = {caret_.line, static_cast<int>(line(caret_.line).size())};
}

TextPosition TextBuffer::previousCharacter(TextPosition from) const {
  from = snap(from);
  // Inside a line, the caret moves to the start of the character that holds the byte before it; at
  // a line's start it goes to the end of the previous line, and at the text's start it stays put.
  if (from.column > 0) {
    return {from.line, static_cast<int>(characterStart(line(from.line), static_cast<size_t>(from.column) - 1))};
  }
  if (from.line > 0) return {from.line - 1, static_cast<int>(line(from.line - 1).size())};
  return from;
}

TextPosition TextBuffer::nextCharacter(TextPosition from) const {
  from = snap(from);
  const Text& l = line(from.line);
  if (static_cast<size_t>(from.column) < l.size()) {
    return {from.line, from.column + characterLength(l, static_cast<size_t>(from.column))};
  }
  // At a line's end the caret moves to the start of the next line; at the text's end it stays.
  if (from.line + 1 < lineCount()) return {from.line + 1, 0};
  return from;
}

size_t TextBuffer::offsetOf(TextPosition at) const {
  size_t offset = 0;
  // Each earlier line adds its bytes plus 2 for "\r\n", matching the layout of text().
  for (int i = 0; i < at.line; ++i) offset += line(i).size() + 2;
  return offset + static_cast<size_t>(at.column);
}

TextPosition TextBuffer::positionAt(size_t offset) const {
  for (int i = 0; i < lineCount(); ++i) {
    const size_t length = line(i).size();
    // An offset between the two bytes of a break counts as the line's end.
    if (offset < length + 2 || i + 1 == lineCount()) {
      return snap({i, static_cast<int>(std::min(offset, length))});
    }
    offset -= length + 2;
  }
  return end();
}

void TextBuffer::insert(std::string_view inserted) {
  // Deleting first puts the caret at the selection's start, where the new text goes.
  deleteSelection();
  if (inserted.empty()) return;
  // The insert happens in the flattened content so that setText normalises breaks and, in
  // single-line mode, cuts at the first break. For "abcd" with the caret at 2 and "X\nY" in
  // multi-line mode, the caret offset is 2+4=6, which positionAt maps to (1, 1) in "abX", "Ycd".
  // In single-line mode, min clamps it to (0, 3).
  const Text all = text();
  const size_t at = offsetOf(caret_);
  Text joined;
  joined.reserve(all.size() + inserted.size());
  joined.append(all, 0, at).append(inserted).append(all, at);
  // The text before the caret is already normalised.
  const size_t caretOffset = at + normalisedLength(inserted, at > 0 ? all[at - 1] : 0);
  // setText resets caret and anchor to the start, so both are restored afterwards.
  setText(joined);
  caret_ = anchor_ = positionAt(caretOffset);
}

void TextBuffer::removeRange(TextPosition from, TextPosition to) {
  const Text tail = line(to.line).substr(static_cast<size_t>(to.column));
  Text& first = lines_[static_cast<size_t>(from.line)];
  first.erase(static_cast<size_t>(from.column));
  first += tail;
  // When both ends lie on one line, this range is empty and no line is removed.
  lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
  caret_ = anchor_ = from;
}

bool TextBuffer::deleteSelection() {
  if (!hasSelection()) return false;
  removeRange(selectionStart(), selectionEnd());
  return true;
}

void TextBuffer::backspace() {
  if (deleteSelection()) return;
  // At the text's start previousCharacter returns the caret itself, so the range is empty and
  // nothing changes; deleteForward behaves the same way at the end.
  removeRange(previousCharacter(caret_), caret_);
}

void TextBuffer::deleteForward() {
  if (deleteSelection()) return;
  removeRange(caret_, nextCharacter(caret_));
}

}  // namespace zul::toolkit
