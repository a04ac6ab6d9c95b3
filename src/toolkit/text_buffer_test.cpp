/*
 * Table-driven tests for TextBuffer and its character helpers. Each case builds a fresh buffer,
 * sets the text and sometimes a selection, runs one operation and compares the stored lines, the
 * joined text and the caret. The tests cover break handling and single-line cutting, insert as a
 * re-set of the whole text, double-byte characters never being split, Backspace and Delete joining
 * lines, word and line selection, and password masking.
 */
#include "toolkit/text_buffer.h"

#include <gtest/gtest.h>

namespace zul::toolkit {
namespace {

// GBK: 中 = D6 D0, 文 = CE C4. "\xA1\xB0\xA1" is the character A1 B0 followed
// by a lone lead byte at the line's end (one byte of its own).
const char kZhong[] = "\xD6\xD0";
const char kWen[] = "\xCE\xC4";

// Copying the stored lines lets a case compare them directly, so breaks that text() would join
// show up as separate lines.
std::vector<Text> linesOf(const TextBuffer& b) {
  std::vector<Text> lines;
  for (int i = 0; i < b.lineCount(); ++i) lines.push_back(b.line(i));
  return lines;
}

TEST(TextBufferTest, SettingTheTextNormalisesBreaksAndCutsSingleLines) {
  struct Case {
    const char* input;
    LineMode mode;
    std::vector<Text> lines;
    const char* text;
  };
  // Among the rows, "x\r\r\ny" keeps one carriage return as a byte of its line, and a lone "\n" in
  // single-line mode leaves one empty line.
  const Case cases[] = {
      {"a\nb", LineMode::kMulti, {"a", "b"}, "a\r\nb"},
      {"a\nb", LineMode::kSingle, {"a"}, "a"},
      {"a\r\nb\n", LineMode::kMulti, {"a", "b", ""}, "a\r\nb\r\n"},
      {"a\r\nb", LineMode::kSingle, {"a"}, "a"},
      {"a\rb", LineMode::kMulti, {"a\rb"}, "a\rb"},  // a lone CR is no break
      {"x\r\r\ny", LineMode::kMulti, {"x\r", "y"}, "x\r\r\ny"},
      {"\n", LineMode::kSingle, {""}, ""},
      {"", LineMode::kMulti, {""}, ""},
  };
  // Every row also checks that setting the text puts the caret at (0, 0).
  for (const Case& c : cases) {
    TextBuffer b(c.mode);
    b.setText(c.input);
    EXPECT_EQ(linesOf(b), c.lines) << c.input;
    EXPECT_EQ(b.text(), c.text) << c.input;
    EXPECT_EQ(b.caret(), (TextPosition{0, 0}));
  }
}

TEST(TextBufferTest, InsertReplacesTheSelectionAndSetsTheTextAgain) {
  struct Case {
    const char* what;
    LineMode mode;
    const char* initial;
    TextPosition anchor, caret;
    const char* inserted;
    const char* text;
    TextPosition after;
  };
  const Case cases[] = {
      {"typing in the middle", LineMode::kSingle, "abcd", {0, 2}, {0, 2}, "X", "abXcd", {0, 3}},
      {"two lines pasted into a single line", LineMode::kSingle, "abcd", {0, 2}, {0, 2}, "X\r\nY", "abX", {0, 3}},
      {"a lone LF pasted into a single line", LineMode::kSingle, "abcd", {0, 2}, {0, 2}, "X\nY", "abX", {0, 3}},
      {"two lines into a multi-line box", LineMode::kMulti, "abcd", {0, 2}, {0, 2}, "X\nY", "abX\r\nYcd", {1, 1}},
      {"the selection goes first", LineMode::kSingle, "hello", {0, 4}, {0, 1}, "i", "hio", {0, 2}},
      {"a selection across lines", LineMode::kMulti, "ab\r\ncd", {0, 1}, {1, 1}, "-", "a-d", {0, 2}},
      {"Enter at the end", LineMode::kMulti, "ab", {0, 2}, {0, 2}, "\r\n", "ab\r\n", {1, 0}},
      {"empty text only deletes", LineMode::kSingle, "abc", {0, 0}, {0, 2}, "", "c", {0, 0}},
  };
  for (const Case& c : cases) {
    TextBuffer b(c.mode);
    b.setText(c.initial);
    b.setSelection(c.anchor, c.caret);
    b.insert(c.inserted);
    EXPECT_EQ(b.text(), c.text) << c.what;
    EXPECT_EQ(b.caret(), c.after) << c.what;
    // After every insert the anchor sits on the caret, whatever the selection was before.
    EXPECT_FALSE(b.hasSelection()) << c.what;
  }
}

TEST(TextBufferTest, DoubleByteCharactersAreNeverSplit) {
  TextBuffer b(LineMode::kMulti);
  const Text line = Text("a") + kZhong + "b" + kWen;  // a 中 b 文: starts 0 1 3 4, end 6
  b.setText(line + "\r\nz");

  // Caret steps.
  struct Step {
    TextPosition from, next, previous;
  };
  // Each row gives a start position and the positions expected one step right and one step left.
  // (1,1) is the text's end, so the step right stays put.
  const Step steps[] = {
      {{0, 0}, {0, 1}, {0, 0}}, {{0, 1}, {0, 3}, {0, 0}}, {{0, 3}, {0, 4}, {0, 1}},
      {{0, 4}, {0, 6}, {0, 3}}, {{0, 6}, {1, 0}, {0, 4}}, {{1, 1}, {1, 1}, {1, 0}},
      {{0, 2}, {0, 3}, {0, 0}},  // a column inside 中 counts as its start
  };
  for (const Step& s : steps) {
    EXPECT_EQ(b.nextCharacter(s.from), s.next) << s.from.column;
    EXPECT_EQ(b.previousCharacter(s.from), s.previous) << s.from.column;
  }
  // Column 5 falls inside the character at 4 and 5, so the caret snaps to 4.
  b.moveCaret({0, 5}, SelectionMove::kCollapse);
  EXPECT_EQ(b.caret(), (TextPosition{0, 4}));

  // A selection that ends inside a character stops before it.
  b.setSelection({0, 0}, {0, 2});
  EXPECT_EQ(b.selectedText(), "a");
  b.setSelection({0, 1}, {0, 4});
  EXPECT_EQ(b.selectedText(), Text(kZhong) + "b");

  // Backspace and Delete remove whole characters.
  b.moveCaret({0, 3}, SelectionMove::kCollapse);
  b.backspace();
  EXPECT_EQ(b.line(0), Text("ab") + kWen);
  EXPECT_EQ(b.caret(), (TextPosition{0, 1}));
  // Column 2 sits right before the double-byte character at 2 and 3 in the shortened line, so
  // Delete removes both of its bytes.
  b.moveCaret({0, 2}, SelectionMove::kCollapse);
  b.deleteForward();
  EXPECT_EQ(b.line(0), "ab");

  // A lead byte's neighbour decides nothing by itself: the scan starts at
  // the line's start.
  TextBuffer odd;
  odd.setText("\xA1\xB0\xA1");
  // The scan pairs bytes 0 and 1 and leaves byte 2 alone, so one step left from 3 is 2, and from 2
  // it crosses the pair to 0.
  EXPECT_EQ(odd.previousCharacter({0, 3}), (TextPosition{0, 2}));
  EXPECT_EQ(odd.previousCharacter({0, 2}), (TextPosition{0, 0}));
  odd.moveCaret({0, 3}, SelectionMove::kCollapse);
  odd.backspace();
  EXPECT_EQ(odd.text(), "\xA1\xB0");
}

TEST(TextBufferTest, BackspaceAndDeleteJoinLinesAtTheirEnds) {
  TextBuffer b(LineMode::kMulti);
  b.setText("ab\r\ncd\r\nef");
  b.moveCaret({1, 0}, SelectionMove::kCollapse);
  // Backspace at a line's start joins it to the line above; the caret ends at the old end of that
  // line, (0, 2).
  b.backspace();
  EXPECT_EQ(b.text(), "abcd\r\nef");
  EXPECT_EQ(b.caret(), (TextPosition{0, 2}));
  b.moveCaret({0, 4}, SelectionMove::kCollapse);
  b.deleteForward();
  EXPECT_EQ(b.text(), "abcdef");
  // Nothing to remove at the text's ends.
  b.moveCaret({0, 0}, SelectionMove::kCollapse);
  b.backspace();
  b.moveCaret(b.end(), SelectionMove::kCollapse);
  b.deleteForward();
  EXPECT_EQ(b.text(), "abcdef");
  // A selection goes whole, whichever key.
  b.setSelection({0, 4}, {0, 1});
  b.deleteForward();
  EXPECT_EQ(b.text(), "aef");
}

TEST(TextBufferTest, WordAndLineSelection) {
  struct Case {
    const char* line;
    int caret;
    const char* word;
  };
  const Text zh = Text("ab") + kZhong + "cd";
  // "Go 123 x" at 4 selects the digits around it; "a  b" at 2 lies between two spaces, so the
  // selection stays empty.
  const Case cases[] = {
      {"setup_v2", 2, "setup"},    // the underscore ends the word
      {"setup_v2", 7, "v2"},
      {"setup_v2", 5, "setup"},    // between p and _: grows left only
      {"Go 123 x", 4, "123"},
      {"ABC def", 0, "ABC"},
      {zh.c_str(), 1, "ab"},       // the double-byte character ends it
      {zh.c_str(), 4, "cd"},
      {"a  b", 2, ""},
  };
  for (const Case& c : cases) {
    TextBuffer b;
    b.setText(c.line);
    b.moveCaret({0, c.caret}, SelectionMove::kCollapse);
    b.selectWord();
    EXPECT_EQ(b.selectedText(), c.word) << c.line << " @" << c.caret;
  }

  TextBuffer b(LineMode::kMulti);
  b.setText("one\r\ntwo words\r\nthree");
  b.moveCaret({1, 5}, SelectionMove::kCollapse);
  b.selectLine();
  EXPECT_EQ(b.selectedText(), "two words");
  b.selectAll();
  EXPECT_EQ(b.selectedText(), "one\r\ntwo words\r\nthree");
  EXPECT_EQ(b.caret(), (TextPosition{2, 5}));
}

TEST(TextBufferTest, PasswordDisplayShowsTheMaskOncePerByte) {
  TextBuffer b;
  b.setText(Text("ab") + kZhong);
  EXPECT_EQ(b.displayLine(0, ""), Text("ab") + kZhong);
  // The double-byte character counts as two bytes, so three characters show as four masks.
  EXPECT_EQ(b.displayLine(0, "*"), "****");
  EXPECT_EQ(b.displayLine(0, "\xA1\xF1"), "\xA1\xF1\xA1\xF1\xA1\xF1\xA1\xF1");  // ●
}

}  // namespace
}  // namespace zul::toolkit
