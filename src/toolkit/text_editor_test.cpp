/*
 * Drives TextEditor directly with a fixed-width measure and an in-memory clipboard. The tests
 * cover clipboard shortcuts per mode, paste into single- and multi-line boxes, key editing and
 * navigation, the decimal filter, mouse selection timing, context-menu states, scrolling and word
 * wrapping. Each case builds a fresh Box, so no state carries over between cases. The exception is
 * the step tables, which run in order on one Box.
 */
#include "toolkit/text_editor.h"

#include <gtest/gtest.h>

#include "toolkit/fake/fake_services.h"

namespace zul::toolkit {
namespace {

// ASCII 7 pixels wide, a double-byte character 12, rows of 16.
class FixedMeasure : public TextMeasure {
 public:
  // Rows of 16, so a box 48 pixels high shows three rows.
  int lineHeight() const override { return 16; }
  void edges(std::string_view text, std::vector<int>& edges) const override {
    // One edge per byte boundary, plus the end.
    edges.assign(text.size() + 1, 0);
    int x = 0;
    for (size_t i = 0; i < text.size();) {
      const int length = characterLength(text, i);
      edges[i] = x;
      // Both bytes of a double-byte character get its left edge, so a column inside it measures
      // like its start.
      if (length == 2) edges[i + 1] = x;
      x += length == 2 ? 12 : 7;
      i += static_cast<size_t>(length);
    }
    edges[text.size()] = x;
  }
};


constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{false, true};
constexpr KeyModifiers kCtrl{true, false};

struct Box {
  // By default the box is 200 by 48 pixels, three rows of 16.
  explicit Box(LineMode lines, TextMode mode = TextMode::kNormal, int w = 200, int h = 48) : editor(lines, measure) {
    editor.setMode(mode);
    editor.setViewport(w, h);
  }
  // Declared before editor, so it is constructed first; the editor's constructor already lays out
  // through it.
  FixedMeasure measure;
  MemoryClipboard clipboard;
  TextEditor editor;
};

TEST(TextEditorTest, ClipboardShortcutsFollowTheMode) {
  struct Case {
    const char* what;
    TextMode mode;
    std::vector<char> letters;  // Ctrl + each, in order, after selecting "bc"
    const char* text;
    const char* clipboard;
  };
  // Integer mode filters out the pasted "Q", so the selection stays. Password mode swallows Ctrl
  // with A, C and X with no effect. In read-only mode, Ctrl+X and then Ctrl+V change neither the
  // text nor the clipboard.
  const Case cases[] = {
      {"copy", TextMode::kNormal, {'C'}, "abcd", "bc"},
      {"cut", TextMode::kNormal, {'X'}, "ad", "bc"},
      {"paste over the selection", TextMode::kNormal, {'V'}, "aQd", "Q"},
      {"read-only copies", TextMode::kReadOnly, {'C'}, "abcd", "bc"},
      {"read-only neither cuts nor pastes", TextMode::kReadOnly, {'X', 'V'}, "abcd", "Q"},
      {"password: no shortcut at all", TextMode::kPassword, {'A', 'C', 'X'}, "abcd", "Q"},
      {"integer paste keeps digits", TextMode::kInteger, {'V'}, "abcd", "Q"},
      {"select all then copy", TextMode::kReadOnly, {'A', 'C'}, "abcd", "abcd"},
  };
  for (const Case& c : cases) {
    Box box(LineMode::kSingle, c.mode);
    box.editor.setText("abcd");
    // Anchor at column 1 and caret at 3 select "bc".
    box.editor.setSelection({0, 1}, {0, 3});
    box.clipboard.content = "Q";
    // Each letter must come back handled, even where it is refused.
    for (char letter : c.letters) EXPECT_TRUE(box.editor.keyDown(letter, kCtrl, box.clipboard).handled) << c.what;
    EXPECT_EQ(box.editor.text(), c.text) << c.what;
    EXPECT_EQ(box.clipboard.content, c.clipboard) << c.what;
  }
  // Copy with nothing selected leaves the clipboard alone.
  Box box(LineMode::kSingle);
  box.editor.setText("abcd");
  box.editor.keyDown('C', kCtrl, box.clipboard);
  EXPECT_EQ(box.clipboard.writes, 0);
}

TEST(TextEditorTest, PastingTwoLinesIntoASingleLineBox) {
  Box box(LineMode::kSingle);
  box.editor.setText("abcd");
  box.editor.setSelection({0, 2}, {0, 2});
  // In the single-line box, only the clipboard's first line is kept, and the caret lands just
  // after it, at column 4.
  box.clipboard.content = "XY\r\nZ";
  box.editor.shortcut('V', box.clipboard);
  EXPECT_EQ(box.editor.text(), "abXY");
  EXPECT_EQ(box.editor.buffer().caret(), (TextPosition{0, 4}));

  Box multi(LineMode::kMulti);
  multi.editor.setText("abcd");
  multi.editor.setSelection({0, 2}, {0, 2});
  // A bare LF from the clipboard comes out as CR LF in the multi-line buffer.
  multi.clipboard.content = "XY\nZ";
  multi.editor.shortcut('V', multi.clipboard);
  EXPECT_EQ(multi.editor.text(), "abXY\r\nZcd");
}

TEST(TextEditorTest, KeysMoveEditAndSelect) {
  struct Step {
    int key;
    KeyModifiers keys;
    const char* text;
    TextPosition anchor, caret;
  };
  // 中 = D6 D0: "a中b" has columns 0, 1, 3, 4.
  const Step steps[] = {
      {key::kEnd, kNone, "a\xD6\xD0" "b", {0, 4}, {0, 4}},
      {key::kLeft, kShift, "a\xD6\xD0" "b", {0, 4}, {0, 3}},
      {key::kLeft, kShift, "a\xD6\xD0" "b", {0, 4}, {0, 1}},
      {key::kRight, kNone, "a\xD6\xD0" "b", {0, 3}, {0, 3}},  // the selection collapses
      {key::kBackspace, kNone, "ab", {0, 1}, {0, 1}},
      {key::kEnter, kNone, "a\r\nb", {1, 0}, {1, 0}},
      {key::kUp, kNone, "a\r\nb", {0, 0}, {0, 0}},
      {key::kDelete, kNone, "\r\nb", {0, 0}, {0, 0}},
      {key::kDelete, kNone, "b", {0, 0}, {0, 0}},
      {key::kHome, kShift, "b", {0, 0}, {0, 0}},
  };
  // Each step starts from the previous step's text and selection. The second Shift+Left skips both
  // bytes of the double-byte character, from 3 to 1. Right from caret 1 moves to 3 and collapses.
  // Backspace then removes the whole character.
  Box box(LineMode::kMulti);
  box.editor.setText("a\xD6\xD0" "b");
  for (const Step& s : steps) {
    EXPECT_TRUE(box.editor.keyDown(s.key, s.keys, box.clipboard).handled) << s.key;
    EXPECT_EQ(box.editor.text(), s.text) << s.key;
    EXPECT_EQ(box.editor.buffer().anchor(), s.anchor) << s.key;
    EXPECT_EQ(box.editor.buffer().caret(), s.caret) << s.key;
  }
  EXPECT_FALSE(box.editor.keyDown(0x70, kNone, box.clipboard).handled);  // F1 is not ours

  // Enter does nothing in a single-line box; read-only refuses edits;
  // password mode ignores Shift.
  struct Refusal {
    LineMode lines;
    TextMode mode;
    int key;
    KeyModifiers keys;
  };
  const Refusal refusals[] = {
      {LineMode::kSingle, TextMode::kNormal, key::kEnter, kNone},
      {LineMode::kMulti, TextMode::kReadOnly, key::kEnter, kNone},
      {LineMode::kSingle, TextMode::kReadOnly, key::kBackspace, kNone},
      {LineMode::kSingle, TextMode::kReadOnly, key::kDelete, kNone},
      {LineMode::kSingle, TextMode::kPassword, key::kLeft, kShift},
  };
  for (const Refusal& r : refusals) {
    Box b(r.lines, r.mode);
    // The caret starts at the end, so Backspace would have something to delete and Shift+Left
    // something to select.
    b.editor.setText("xyz", CaretAt::kEnd);
    b.editor.keyDown(r.key, r.keys, b.clipboard);
    EXPECT_EQ(b.editor.text(), "xyz") << r.key;
    EXPECT_FALSE(b.editor.buffer().hasSelection()) << r.key;
  }
}

TEST(TextEditorTest, TypedCharactersAndInputMethodResults) {
  Box box(LineMode::kSingle, TextMode::kDecimal);
  // The second dot is filtered out because the text already holds one, which gives "1.23".
  for (uint32_t code : {'1', '.', '2', '.', '3'}) EXPECT_TRUE(box.editor.character(code).handled);
  EXPECT_EQ(box.editor.text(), "1.23");
  EXPECT_FALSE(box.editor.character(13).handled);   // Enter arrives as a key
  EXPECT_FALSE(box.editor.character(127).handled);
  // Replacing the selection that holds the point lets a new one in.
  box.editor.setSelection({0, 1}, {0, 2});
  box.editor.character('.');
  EXPECT_EQ(box.editor.text(), "1.23");
  // Selecting "1." frees the dot, so the whole "9." is accepted.
  box.editor.setSelection({0, 0}, {0, 2});
  box.editor.inputMethodResult("9.");
  EXPECT_EQ(box.editor.text(), "9.23");

  Box normal(LineMode::kSingle);
  normal.editor.inputMethodResult("\xD6\xD0\xCE\xC4");  // 中文
  EXPECT_EQ(normal.editor.text(), "\xD6\xD0\xCE\xC4");
  // The caret ends after both double-byte characters, 4 bytes in.
  EXPECT_EQ(normal.editor.buffer().caret(), (TextPosition{0, 4}));
}

TEST(TextEditorTest, MousePressDragDoubleAndThirdClick) {
  Box box(LineMode::kSingle);
  box.editor.setText("setup_v2 tool");
  // x 16 lies in "setup" (7 pixels a byte): nearest boundary column 2.
  box.editor.press(16, 5, false, 1000);
  EXPECT_EQ(box.editor.buffer().caret(), (TextPosition{0, 2}));
  box.editor.drag(58, 5);  // nearest boundary: column 8 at 56
  EXPECT_EQ(box.editor.selectedText(), "tup_v2");
  // The double click selects the word around column 2.
  box.editor.press(16, 5, true, 1100);  // the double click
  EXPECT_EQ(box.editor.selectedText(), "setup");
  // 1599 - 1100 = 499, under 500, so the whole line is selected.
  box.editor.press(16, 5, false, 1599);  // within 500 ms
  EXPECT_EQ(box.editor.selectedText(), "setup_v2 tool");
  box.editor.press(16, 5, true, 2000);
  // 2500 - 2000 is 500, not under the limit, so the press collapses the selection.
  box.editor.press(16, 5, false, 2500);  // too late: a plain press
  EXPECT_FALSE(box.editor.buffer().hasSelection());

  Box password(LineMode::kSingle, TextMode::kPassword);
  password.editor.setText("secret");
  // In password mode, press, drag and double click never create a selection.
  password.editor.press(20, 5, false, 0);
  password.editor.drag(0, 5);
  password.editor.press(20, 5, true, 10);
  EXPECT_FALSE(password.editor.buffer().hasSelection());
  EXPECT_FALSE(password.editor.offersContextMenu());
  // Six bytes, each shown as the default "*" mask.
  EXPECT_EQ(password.editor.rowText(0), "******");
}

TEST(TextEditorTest, ContextMenuEntriesFollowTheRules) {
  struct Case {
    const char* what;
    TextMode mode;
    const char* text;
    bool select, clipboard;
    bool cut, copy, paste, all;
  };
  // Select all is enabled only when the box has text. Paste needs an editable mode and text on the
  // clipboard, and cut needs a selection in an editable mode.
  const Case cases[] = {
      {"read-only with a selection", TextMode::kReadOnly, "abc", true, true, false, true, false, true},
      {"normal without a selection", TextMode::kNormal, "abc", false, true, false, false, true, true},
      {"normal, empty clipboard", TextMode::kNormal, "abc", true, false, true, true, false, true},
      {"empty box", TextMode::kNormal, "", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Box box(LineMode::kSingle, c.mode);
    box.editor.setText(c.text);
    if (c.select) box.editor.selectAll();
    const TextEditor::MenuStates s = box.editor.menuStates(c.clipboard);
    EXPECT_EQ(s.cut, c.cut) << c.what;
    EXPECT_EQ(s.copy, c.copy) << c.what;
    EXPECT_EQ(s.paste, c.paste) << c.what;
    EXPECT_EQ(s.selectAll, c.all) << c.what;
  }
}

TEST(TextEditorTest, ScrollingKeepsTheCaretInView) {
  // A single-line box 50 pixels wide scrolls sideways with the caret.
  Box line(LineMode::kSingle, TextMode::kNormal, 50, 16);
  // Sixteen characters of 7 pixels make 112. The caret at 112 is drawn at 49, the last pixel of
  // the 50-wide view.
  line.editor.setText("0123456789abcdef", CaretAt::kEnd);  // 112 pixels
  EXPECT_EQ(line.editor.caretRect().left, 49);
  // 49 - 112 = -63, which is also the horizontal maximum: 112 + 1 - 50.
  EXPECT_EQ(line.editor.horizontalOffset(), -63);
  line.editor.keyDown(key::kHome, kNone, line.clipboard);
  EXPECT_EQ(line.editor.horizontalOffset(), 0);
  EXPECT_FALSE(line.editor.wheel(-120).handled);  // no wheel in a single line

  // Twenty lines in a box three rows high.
  Text lines;
  // Each line ends in CR LF, so the buffer has 21 lines and the last one is empty.
  for (int i = 0; i < 20; ++i) lines += "line " + std::to_string(i) + "\r\n";
  Box multi(LineMode::kMulti, TextMode::kReadOnly, 200, 48);
  multi.editor.setText(lines);
  EXPECT_EQ(multi.editor.verticalMaximum(), 21 * 16 - 48);
  // A delta of -120 scrolls down three rows, 48 pixels.
  EXPECT_TRUE(multi.editor.wheel(-120).redraw);
  EXPECT_EQ(multi.editor.verticalOffset(), -48);
  EXPECT_EQ(multi.editor.visibleRows(), std::make_pair(3, 5));
  multi.editor.wheel(120);
  // The second upward notch is clamped at 0.
  multi.editor.wheel(120);
  EXPECT_EQ(multi.editor.verticalOffset(), 0);
  // A page is 48 / 16 = 3 rows, so the caret goes from row 0 to row 3.
  multi.editor.keyDown(key::kPageDown, kNone, multi.clipboard);
  EXPECT_EQ(multi.editor.buffer().caret(), (TextPosition{3, 0}));
  EXPECT_EQ(multi.editor.verticalOffset(), -16);  // row 3 is the last shown
  multi.editor.keyDown(key::kDown, kNone, multi.clipboard);
  // Row 4's bottom at 80 meets the view's bottom: 48 - 16 - 64 = -32.
  EXPECT_EQ(multi.editor.verticalOffset(), -32);
  multi.editor.setText(lines, CaretAt::kEnd);
  // The caret is on the empty last line, row 20, and 48 - 16 - 320 = -288 is exactly minus the
  // maximum.
  EXPECT_EQ(multi.editor.verticalOffset(), -multi.editor.verticalMaximum());

  Box few(LineMode::kMulti, TextMode::kNormal, 200, 48);
  few.editor.setText("a\r\nb");
  // Two rows fit in 48 pixels, so the wheel is not handled.
  EXPECT_FALSE(few.editor.wheel(-120).handled);
}

TEST(TextEditorTest, WrappedRowsBreakAfterSpacesAndBetweenWideCharacters) {
  Box box(LineMode::kMulti, TextMode::kNormal, 50, 100);  // 7 ASCII characters a row
  box.editor.setWrap(TextWrap::kWords);
  const Text zh = "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0";  // 5 × 12 pixels
  box.editor.setText("hello world foo\r\nabcdefghij\r\n" + zh);
  std::vector<Text> shown;
  for (size_t r = 0; r < box.editor.rows().size(); ++r) shown.push_back(box.editor.rowText(static_cast<int>(r)));
  // The first line breaks after its spaces. "abcdefghij" has no space and is cut after 7
  // characters. The double-byte line breaks between characters, because four of 12 pixels fit in
  // 50.
  const std::vector<Text> expected = {"hello ", "world ", "foo", "abcdefg", "hij",
                                      "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4", "\xD6\xD0"};
  EXPECT_EQ(shown, expected);
  // Down keeps the column's x across rows; End goes to the line's end.
  box.editor.setSelection({0, 2}, {0, 2});
  box.editor.keyDown(key::kDown, kNone, box.clipboard);
  // Row "world " spans columns 6 to 12, and x 14 is nearest column 8, two characters in.
  EXPECT_EQ(box.editor.buffer().caret(), (TextPosition{0, 8}));
  EXPECT_EQ(box.editor.caretRect(), (Rect{14, 16, 1, 16}));
  box.editor.keyDown(key::kEnd, kNone, box.clipboard);
  // The line's end, column 15, is on the third row, "foo", whose top is 32.
  EXPECT_EQ(box.editor.buffer().caret(), (TextPosition{0, 15}));
  EXPECT_EQ(box.editor.caretRect().top, 32);
  // A click right of a wrapped row's end stays on that row.
  EXPECT_EQ(box.editor.positionAt(49, 20), (TextPosition{0, 11}));
  // y 40 is the line's last row, whose end column 15 may be chosen.
  EXPECT_EQ(box.editor.positionAt(49, 40), (TextPosition{0, 15}));
}

}  // namespace
}  // namespace zul::toolkit
