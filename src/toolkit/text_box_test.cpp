/*
 * Drives a TextBox through the fake services host. The fixture creates one box and turns ASCII
 * columns into screen points using the 6-pixel font. Each test feeds clicks, drags, keys, chords,
 * wheel steps and raw messages, then checks the box's text, selection, caret, clipboard, popup
 * menus, timers and accessibility answers. Every test builds its own fixture, so host, port and
 * services state start fresh.
 */
#include "toolkit/text_box.h"

#include <gtest/gtest.h>

#include "toolkit/fake/services_fixture.h"

namespace zul::toolkit {
namespace {

using testing::ServicesHostFixture;

// Key codes the tests send: Ctrl and Shift are held or chorded as modifiers, while Left and End
// move the caret.
constexpr int kCtrl = 0x11, kShift = 0x10;
constexpr int kLeftKey = 0x25, kEndKey = 0x23;

// The memory surface's 12-pixel font: ASCII 6 pixels wide, lines of 15.
struct BoxFixture : ServicesHostFixture {
  // The box sits at (20, 20) and is 200 by 24 pixels unless a test passes another rect; the wheel
  // test passes a taller one so that rows overflow.
  explicit BoxFixture(const Text& text = "", TextBoxOptions options = {}, Rect rect = {20, 20, 200, 24}) {
    box = &host.create<TextBox>(nullptr, rect, text, options);
  }
  // A point on the box's text row, `column` ASCII characters in.
  Point at(int column) const {
    // textArea is in control pixels, so it is shifted by the box's window origin to get the screen
    // points that press and release take. Column 3 gives area.left + 18, the x the caret test
    // expects; the +5 lands inside the 15-pixel row rather than on its edge.
    const Rect area = box->textArea().translated(box->windowRect().origin());
    return {area.left + column * 6, area.top + 5};
  }
  // A press and release at one spot is a single click: it focuses the box and puts the caret at
  // that column.
  void clickAt(int column) {
    const Point p = at(column);
    press(p.x, p.y);
    release(p.x, p.y);
  }
  TextBox* box = nullptr;
};

TextBoxOptions withMode(TextMode mode, LineMode lines = LineMode::kSingle) {
  TextBoxOptions o;
  o.mode = mode;
  o.lines = lines;
  return o;
}

TEST(TextBoxTest, TypingSelectingAndTheClipboard) {
  BoxFixture f;
  f.clickAt(0);
  f.type("C:\\Tools");
  EXPECT_EQ(f.box->text(), "C:\\Tools");
  f.port.holdKey(kShift, true);
  // Each Left step crosses one ASCII byte, so five Shift+Left steps from the end select exactly
  // "Tools".
  for (int i = 0; i < 5; ++i) f.key(kLeftKey);
  f.port.holdKey(kShift, false);
  EXPECT_EQ(f.box->selectedText(), "Tools");
  f.chord(kCtrl, 'C');
  EXPECT_EQ(f.services().memoryClipboard.content, "Tools");
  // Cut removes the selected text after copy has already been checked, leaving the text up to the
  // backslash.
  f.chord(kCtrl, 'X');
  EXPECT_EQ(f.box->text(), "C:\\");
  f.services().memoryClipboard.content = "\xD6\xD0\xCE\xC4\r\nsecond line";  // 中文, two lines
  f.chord(kCtrl, 'V');
  // The single-line box keeps only what comes before the first break of the pasted text, so
  // "second line" is dropped.
  EXPECT_EQ(f.box->text(), "C:\\\xD6\xD0\xCE\xC4");
  // The mouse selects too: press at one place, drag to another.
  const Point from = f.at(0), to = f.at(2);
  f.press(from.x, from.y);
  // The move between press and release is what extends the selection from column 0 to column 2.
  f.move(to.x, to.y, 1);
  f.release(to.x, to.y);
  EXPECT_EQ(f.box->selectedText(), "C:");
  // A text set from outside replaces the content.
  f.box->setText("D:\\Other");
  EXPECT_EQ(f.box->editor().text(), "D:\\Other");
  EXPECT_EQ(f.box->caret(), (TextPosition{0, 0}));
}

TEST(TextBoxTest, ContextMenuEntriesAndCommandsByMode) {
  struct Case {
    const char* what;
    TextMode mode;
    bool menu;
    std::vector<MenuEntryState> states;  // cut, copy, paste, select all
  };
  // The order follows Case::states; read-only keeps only copy and select all enabled.
  const auto on = MenuEntryState::kNormal, off = MenuEntryState::kDisabled;
  const Case cases[] = {
      {"read-only", TextMode::kReadOnly, true, {off, on, off, on}},
      {"normal", TextMode::kNormal, true, {on, on, on, on}},
      {"password: no menu", TextMode::kPassword, false, {}},
  };
  for (const Case& c : cases) {
    BoxFixture f("licence text", withMode(c.mode));
    f.services().memoryClipboard.content = "pasted";
    f.clickAt(1);
    // Ctrl+A selects everything, so cut and copy have something to act on and copy yields the
    // whole text.
    f.chord(kCtrl, 'A');
    const Point p = f.at(3);
    f.rightClick(p.x, p.y);
    ASSERT_EQ(f.services().shownMenus.size(), c.menu ? 1u : 0u) << c.what;
    if (!c.menu) continue;
    const PopupMenu& shown = f.services().shownMenus.front();
    // Menu entry indices for cut, copy, paste and select all, in the order of Case::states.
    const int entries[] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shown.entry(entries[i])->state, c.states[i]) << c.what << " " << i;
    // The menu's copy arrives as WM_COMMAND at the focused box.
    f.services().memoryClipboard.content.clear();
    // The clipboard was cleared just before, so the check shows that this command copied the whole
    // text again.
    f.host.keyMessage(273, 'C', 0);
    EXPECT_EQ(f.services().memoryClipboard.content, "licence text") << c.what;
    // The cut command empties a normal box but leaves a read-only box unchanged.
    f.host.keyMessage(273, 'X', 0);
    EXPECT_EQ(f.box->text(), c.mode == TextMode::kReadOnly ? "licence text" : "") << c.what;
  }
}

TEST(TextBoxTest, PasswordBoxesShowMasksAndTellNothing) {
  BoxFixture f("abc", withMode(TextMode::kPassword));
  // Three bytes of content show as three copies of the default "*" mask.
  EXPECT_EQ(f.box->editor().rowText(0), "***");
  EXPECT_EQ(f.box->accessibleValue(), "");
  EXPECT_TRUE(f.box->accessibleStates() & kAccessibleProtected);
  f.clickAt(0);
  f.chord(kCtrl, 'A');
  f.chord(kCtrl, 'C');
  // Counting writes, not only comparing content, shows the copy chord never reached the clipboard.
  EXPECT_EQ(f.services().memoryClipboard.writes, 0);
  // The check passes either when the box refuses the value or when it accepts it and the text
  // really becomes "x".
  EXPECT_FALSE(f.box->setAccessibleValue("x") && f.box->text() != "x");

  BoxFixture readOnly("fixed", withMode(TextMode::kReadOnly));
  EXPECT_EQ(readOnly.box->accessibleValue(), "fixed");
  EXPECT_FALSE(readOnly.box->setAccessibleValue("changed"));
  EXPECT_EQ(readOnly.box->text(), "fixed");
}

TEST(TextBoxTest, CaretAndInputMethodFollowTheFocus) {
  BoxFixture f("abc", withMode(TextMode::kReadOnly));
  EXPECT_FALSE(f.services().caretAlive);
  f.clickAt(3);
  EXPECT_TRUE(f.services().caretAlive);
  // The caret is 1 pixel wide and 3 pixels taller than the 15-pixel line.
  EXPECT_EQ(f.services().caretSize, (Size{1, 15 + 3}));
  const Rect area = f.box->textArea().translated(f.box->windowRect().origin());
  // Column 3 at 6 pixels per character gives 18; the caret starts one pixel above the text area.
  EXPECT_EQ(f.services().caretAt, (Point{area.left + 18, area.top - 1}));
  EXPECT_TRUE(f.services().inputMethodDetached);
  // Focusing the box starts its blink timer at 500 ms under the box's own timer id.
  EXPECT_EQ(f.port.timers().at(ownTimerId(*f.box)), 500u);
  f.chord(kCtrl, 'A');

  // The focus moves elsewhere: caret gone, timer stopped, selection collapsed.
  TextBox& other = f.host.create<TextBox>(nullptr, Rect{20, 60, 200, 24}, "", TextBoxOptions{});
  f.host.setFocus(&other);
  EXPECT_EQ(f.port.timers().count(ownTimerId(*f.box)), 0u);
  EXPECT_FALSE(f.box->editor().buffer().hasSelection());
  EXPECT_FALSE(f.services().inputMethodDetached);  // the normal box keeps it attached
  EXPECT_TRUE(f.services().caretAlive);             // the other box's caret
  // With no box focused, no caret remains.
  f.host.setFocus(nullptr);
  EXPECT_FALSE(f.services().caretAlive);
}

TEST(TextBoxTest, InputMethodResultsAreTyped) {
  BoxFixture f("ab");
  f.clickAt(1);
  f.services().composition = "\xD6\xD0";  // 中
  // With these message bits the box types the fake service's composition string at the caret,
  // between a and b, and reports the message as handled.
  EXPECT_TRUE(f.host.keyMessage(271, 0, 0x800));
  EXPECT_EQ(f.box->text(), "a\xD6\xD0" "b");
  EXPECT_FALSE(f.host.keyMessage(271, 0, 0x8));  // a composition still running
  f.key(kLeftKey);
  f.key(kLeftKey);
  EXPECT_EQ(f.box->caret(), (TextPosition{0, 0}));  // over 中 in one step, then over a
}

TEST(TextBoxTest, WheelScrollsALongLicenceText) {
  Text licence;
  for (int i = 1; i <= 40; ++i) licence += "clause " + std::to_string(i) + "\r\n";
  // Forty "clause N\r\n" lines make 41 rows, the last one empty, far more than the 137-pixel box
  // shows.
  BoxFixture f(licence, withMode(TextMode::kReadOnly, LineMode::kMulti), {20, 20, 250, 137});
  ASSERT_NE(f.box->verticalBar(), nullptr);
  const Point p = f.at(2);
  f.press(p.x, p.y);  // the focus: the wheel goes to the focused control
  f.release(p.x, p.y);
  f.wheel(p.x, p.y, -120);
  // One -120 wheel step scrolls 45 pixels, three 15-pixel rows; the bar's position mirrors the
  // offset with the opposite sign.
  EXPECT_EQ(f.box->editor().verticalOffset(), -45);
  EXPECT_EQ(f.box->verticalBar()->position(), 45);
  // Thirty more steps would go well past the text's end, so the offset stops at the editor's
  // maximum.
  for (int i = 0; i < 30; ++i) f.wheel(p.x, p.y, -120);
  EXPECT_EQ(f.box->editor().verticalOffset(), -f.box->editor().verticalMaximum());
  EXPECT_EQ(f.box->editor().visibleRows().second, 40);  // the empty row after the last break
  f.key(kEndKey);
}

TEST(TextBoxTest, DoubleClickSelectsAWordAndAThirdClickTheLine) {
  BoxFixture f("setup_v2 tool");
  const Point p = f.at(2);
  f.press(p.x, p.y);
  f.release(p.x, p.y);
  // The first click places the caret at column 2; the double click then selects the word around
  // it, which stops at the underscore.
  f.doubleClick(p.x, p.y);
  f.release(p.x, p.y);
  EXPECT_EQ(f.box->selectedText(), "setup");
  // After 300 ms more on the fake clock, another press at the same point selects the whole line.
  f.services().clockMs += 300;
  f.press(p.x, p.y);
  f.release(p.x, p.y);
  EXPECT_EQ(f.box->selectedText(), "setup_v2 tool");
}

}  // namespace
}  // namespace zul::toolkit
