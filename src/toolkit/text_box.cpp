/*
 * Implements a text box control: a TextEditor holds the content, selection and scrolling, measured
 * through a SurfaceTextMeasure on a private 1 × 1 surface, while TextBox turns host events into
 * editor calls and draws the result. Each editing call returns an EditResult that goes through
 * applied, which restarts the caret blink, syncs the optional child scroll bars to the editor's
 * offsets, moves the system caret, and either republishes the content as the control's text or
 * just redraws. shownText_ holds the last text published, so syncContent can tell a setText from
 * outside from the box's own.
 */
#include "toolkit/text_box.h"

#include <algorithm>

#include "toolkit/border.h"
#include "toolkit/control_services.h"
#include "toolkit/control_timer.h"
#include "toolkit/host.h"
#include "toolkit/popup_menu.h"

namespace zul::toolkit {
namespace {

// Half the caret's blink cycle: each timer event flips caretOn_.
constexpr uint32_t kBlinkMs = 500;
constexpr int kInsetX = 4;  // text from the border
constexpr int kInsetY = 3;  // first row from the top of a multi-line box
// Used both to shrink the text area and to place the child bars.
constexpr int kBar = 10;    // scroll-bar thickness
constexpr int kControlKey = 0x11, kShiftKey = 0x10;
constexpr LParam kResultString = 0x800;  // GCS_RESULTSTR
constexpr uint32_t kLeftButtonHeld = 1;  // MK_LBUTTON in a mouse message's wParam

}  // namespace

// measure_ draws on measuring_'s surface and editor_ on measure_, so they are built in this order.
TextBox::TextBox(Host& host, const Rect& rect, const Text& text, TextBoxOptions options)
    : Control(host, rect, options.base),
      options_(std::move(options)),
      measuring_(host.port()),
      measure_(measuring_.surface(), options_.font),
      editor_(options_.lines, measure_) {
  setFocusable(true);
  editor_.setMode(options_.mode);
  editor_.setMask(options_.mask);
  // Only multi-line text without a horizontal bar wraps at words; with that bar it scrolls
  // sideways instead.
  const bool wraps = options_.lines == LineMode::kMulti && !(scrollBarBits() & kTextHorizontalBar);
  editor_.setWrap(wraps ? TextWrap::kWords : TextWrap::kNone);
  // Bars do not exist yet, so this only gives the editor its viewport before the text is set.
  layOut();
  editor_.setText(text);
  // The editor's version of the text is what gets published and remembered.
  shownText_ = editor_.text();
  Control::setText(shownText_);
}

TextBox::~TextBox() = default;

int TextBox::scrollBarBits() const {
  // A negative setting means the default: both bars for multi-line text. Single-line boxes never
  // get bars.
  if (options_.scrollBars >= 0) return options_.lines == LineMode::kMulti ? options_.scrollBars : kTextNoBars;
  return options_.lines == LineMode::kMulti ? kTextHorizontalBar | kTextVerticalBar : kTextNoBars;
}

Rect TextBox::textArea() const {
  if (options_.lines == LineMode::kSingle) {
    const int row = editor_.lineHeight();
    // One row, centred vertically: height 24 with a 16-pixel row puts it at 4.
    return {kInsetX, (height() - row) / 2, width() - 2 * kInsetX, row};
  }
  const int bars = scrollBarBits();
  // Bars take their thickness from the area: width 200 with a vertical bar leaves 200 − 8 − 10 =
  // 182.
  return {kInsetX, kInsetY, width() - 2 * kInsetX - (bars & kTextVerticalBar ? kBar : 0),
          height() - 2 * kInsetY - (bars & kTextHorizontalBar ? kBar : 0)};
}

void TextBox::layOut() {
  const Rect area = textArea();
  editor_.setViewport(area.width, area.height);
  const int bars = scrollBarBits();
  if (vertical_) {
    // Both bars sit inside the 1-pixel border, and each is shortened by the other's thickness so
    // they do not overlap in the corner.
    vertical_->setRect({width() - 1 - kBar, 1, kBar, height() - 2 - (bars & kTextHorizontalBar ? kBar : 0)});
  }
  if (horizontal_) {
    horizontal_->setRect({1, height() - 1 - kBar, width() - 2 - (bars & kTextVerticalBar ? kBar : 0), kBar});
  }
  syncBars();
}

void TextBox::syncBars() {
  const auto sync = [](ScrollBar* bar, int maximum, int position) {
    if (!bar) return;
    if (bar->maximum() != maximum) bar->setMaximum(maximum);
    if (bar->position() != position) bar->setPosition(position);
  };
  // Editor offsets grow negative as the view scrolls (paint adds them to row positions), so the
  // bar position is their negation.
  sync(vertical_, editor_.verticalMaximum(), -editor_.verticalOffset());
  sync(horizontal_, editor_.horizontalMaximum(), -editor_.horizontalOffset());
}

// After an edit: the content becomes the control's text again (which
// redraws), or the view alone is drawn again.
void TextBox::applied(const EditResult& result) {
  // Nothing changed and nothing to redraw: the blink and caret stay as they are.
  if (!result.redraw && !result.changed) return;
  caretOn_ = true;
  // Restarting the timer begins a fresh phase, so the caret stays visible right after an edit.
  if (hasCaret_) host().port().startTimer(ownTimerId(*this), kBlinkMs);  // a fresh blink phase
  syncBars();
  placeCaret();
  if (result.changed) {
    shownText_ = editor_.text();
    Control::setText(shownText_);
  } else {
    redraw();
  }
}

// Control::setText from outside changed the content.
void TextBox::syncContent() {
  // The box's own publishes match shownText_, so only text set from outside reaches the editor.
  if (text() == shownText_) return;
  editor_.setText(text());
  shownText_ = editor_.text();
  syncBars();
  placeCaret();
}

void TextBox::setTextAtEnd(const Text& text) {
  editor_.setText(text, CaretAt::kEnd);
  // Reported as a change so the new content is published.
  applied({true, true, true});
}

void TextBox::insert(const Text& text) { applied(editor_.insert(text)); }
void TextBox::deleteSelection() { applied(editor_.deleteSelection()); }
void TextBox::selectAll() { applied(editor_.selectAll()); }
void TextBox::setSelection(TextPosition anchor, TextPosition caret) { applied(editor_.setSelection(anchor, caret)); }

void TextBox::setMode(TextMode mode) {
  const bool focused = hasCaret_;
  // The input method is switched only while focused, since focusGained and focusLost handle it
  // otherwise.
  if (focused && modeDetachesInputMethod(options_.mode) != modeDetachesInputMethod(mode)) {
    if (modeDetachesInputMethod(mode)) host().port().services().detachInputMethod();
    else host().port().services().attachInputMethod();
  }
  options_.mode = mode;
  editor_.setMode(mode);
  applied({true, true, false});
}

void TextBox::setMask(const Text& mask) {
  options_.mask = mask;
  editor_.setMask(mask);
  applied({true, true, false});
}

void TextBox::setColours(Colour text, Colour background, uint32_t border) {
  options_.textColour = text;
  options_.background = background;
  options_.border = border;
  redraw();
}

void TextBox::setFont(const Font& font) {
  options_.font = font;
  measure_.setFont(font);
  layOut();
  applied({true, true, false});
}

Text TextBox::accessibleValue() const { return options_.mode == TextMode::kPassword ? Text() : editor_.text(); }

uint32_t TextBox::accessibleStates() const {
  uint32_t states = 0;
  if (options_.mode == TextMode::kReadOnly) states |= kAccessibleReadOnly;
  if (options_.mode == TextMode::kPassword) states |= kAccessibleProtected;
  return states;
}

bool TextBox::setAccessibleValue(const Text& value) {
  // Modes that are not editable refuse changes from accessibility clients.
  if (!modeEditable(options_.mode)) return false;
  editor_.setText(value, CaretAt::kEnd);
  applied({true, true, true});
  return true;
}

// ----- caret and focus

void TextBox::placeCaret() {
  if (!hasCaret_) return;
  const Rect area = textArea().translated(windowRect().origin());
  const Rect caret = editor_.caretRect();
  // Window coordinates, one pixel above the row, matching the caret made at lineHeight + 3 high.
  host().port().services().placeCaret({area.left + caret.left, area.top + caret.top - 1});
}

void TextBox::focusGained() {
  ControlServices& services = host().port().services();
  services.createCaret({1, editor_.lineHeight() + 3});
  // Set before placeCaret, which does nothing without a caret.
  hasCaret_ = true;
  placeCaret();
  if (modeDetachesInputMethod(options_.mode)) services.detachInputMethod();
  caretOn_ = true;
  host().port().startTimer(ownTimerId(*this), kBlinkMs);
  redraw();
}

void TextBox::focusLost() {
  ControlServices& services = host().port().services();
  host().port().stopTimer(ownTimerId(*this));
  if (hasCaret_) services.destroyCaret();
  hasCaret_ = false;
  caretOn_ = false;
  if (modeDetachesInputMethod(options_.mode)) services.attachInputMethod();
  // Cleared so a move after regaining focus does not extend a selection.
  dragging_ = false;
  editor_.focusLost();
  redraw();
}

void TextBox::showContextMenu() {
  if (!editor_.offersContextMenu()) return;
  ControlServices& services = host().port().services();
  PopupMenu& menu = textBoxMenu();
  const TextEditor::MenuStates states = editor_.menuStates(services.clipboard().hasText());
  const auto enable = [&](uint32_t command, bool on) {
    // Menu entries count from 1; every command entry with that id is updated.
    for (int i = 1; i <= menu.count(); ++i) {
      if (menu.entry(i)->command == command && menu.entry(i)->kind == MenuEntryKind::kCommand) {
        menu.setState(i, on ? MenuEntryState::kNormal : MenuEntryState::kDisabled);
      }
    }
  };
  enable(kMenuCut, states.cut);
  enable(kMenuCopy, states.copy);
  enable(kMenuPaste, states.paste);
  enable(kMenuSelectAll, states.selectAll);
  services.showMenu(menu, MenuPlacement{});
}

Point TextBox::editorPoint(LParam l) const {
  const Rect area = textArea().translated(windowRect().origin());
  return {pointX(l) - area.left, pointY(l) - area.top};
}

int32_t TextBox::onEvent(EventCode code, WParam w, LParam l) {
  ControlServices& services = host().port().services();
  switch (code) {
    case EventCode::kCreated: {
      const int bars = scrollBarBits();
      ScrollBarOptions o;
      // Bars start with no thumb; syncBars gives them the editor's range in layOut.
      o.maximum = 0;
      if (bars & kTextVerticalBar) {
        o.orientation = ScrollOrientation::kVertical;
        vertical_ = &host().create<ScrollBar>(this, Rect{}, o);
        vertical_->setChangeHandler([this](Control*, ScrollBar&, int position) {
          // The editor decides whether the view moves; applied then syncs the bars back to it.
          if (editor_.setVerticalPosition(position)) applied({true, true, false});
        });
      }
      if (bars & kTextHorizontalBar) {
        o.orientation = ScrollOrientation::kHorizontal;
        horizontal_ = &host().create<ScrollBar>(this, Rect{}, o);
        horizontal_->setChangeHandler([this](Control*, ScrollBar&, int position) {
          if (editor_.setHorizontalPosition(position)) applied({true, true, false});
        });
      }
      // Now that the bars exist, this places them and syncs their range and position.
      layOut();
      return 0;
    }
    case EventCode::kDestroying:
      if (hasCaret_) services.destroyCaret();
      hasCaret_ = false;
      return 0;
    case EventCode::kRedraw:
      // Picks up text set from outside before painting it.
      syncContent();
      return Control::onEvent(code, w, l);
    case EventCode::kResized:
      layOut();
      return 0;
    case EventCode::kOpacityChanged:
      for (ScrollBar* bar : {vertical_, horizontal_}) {
        if (bar) bar->setOpacity(opacity());
      }
      return 0;
    case EventCode::kFocusGained:
      focusGained();
      return 0;
    case EventCode::kFocusLost:
      focusLost();
      return 0;
    case EventCode::kTimer:
      caretOn_ = !caretOn_;
      redraw();
      return 0;
    case EventCode::kChar: {
      const EditResult r = editor_.character(static_cast<uint32_t>(w));
      applied(r);
      // Keys the editor does not handle go back to the host as unhandled.
      return r.handled ? 0 : kNotHandled;
    }
    case EventCode::kKeyDown: {
      const KeyModifiers keys{host().port().keyHeld(kControlKey), host().port().keyHeld(kShiftKey)};
      const EditResult r = editor_.keyDown(static_cast<int>(w), keys, services.clipboard());
      applied(r);
      return r.handled ? 0 : kNotHandled;
    }
    case EventCode::kImeComposition:
      // Only a finished composition is taken; intermediate ones are left to the host.
      if (!(l & kResultString)) return kNotHandled;
      applied(editor_.inputMethodResult(services.inputMethodResult()));
      return 0;
    case EventCode::kCommand:
      // The command id is the low word of wParam.
      applied(editor_.shortcut(static_cast<uint32_t>(w & 0xFFFF), services.clipboard()));
      return 0;
    case EventCode::kLeftDown: {
      const Point p = editorPoint(l);
      dragging_ = true;
      applied(editor_.press(p.x, p.y, w == kDoubleClickMark, services.nowMs()));
      return 0;
    }
    case EventCode::kMouseMove:
      // Requires the button still held, so a release the box never saw ends the drag.
      if (dragging_ && (w & kLeftButtonHeld)) {
        const Point p = editorPoint(l);
        applied(editor_.drag(p.x, p.y));
      }
      return 0;
    case EventCode::kLeftUp:
      dragging_ = false;
      return 0;
    case EventCode::kRightUp:
      showContextMenu();
      return 0;
    case EventCode::kMouseWheel:
      // The wheel delta is the signed high word of wParam.
      applied(editor_.wheel(static_cast<int16_t>((w >> 16) & 0xFFFF)));
      return 0;
    default:
      return Control::onEvent(code, w, l);
  }
}

// ----- drawing

void TextBox::paint(Surface& s) {
  const Rect all = localRect();
  s.fillRect(all, options_.background);
  drawBorder(s, all, options_.border);
  const Rect area = textArea();
  const int row = editor_.lineHeight();
  const Colour selection = host().themeColour().withAlpha(110);
  const TextFormat format = SurfaceTextMeasure::format();
  ClipScope clip(s, area);
  const auto [first, last] = editor_.visibleRows();
  for (int r = first; r <= last; ++r) {
    const int y = area.top + r * row + editor_.verticalOffset();
    const int x = area.left + editor_.horizontalOffset();
    const auto [from, to] = editor_.selectionSpan(r);
    // The selection span is in pixels from the row's start, drawn under the text.
    if (to > from) s.fillRect({x + from, y, to - from, row}, selection);
    const Text shown = editor_.rowText(r);
    if (!shown.empty()) {
      // The box is at least as wide as the content, so a row scrolled left is still laid out in
      // full on its single line.
      s.drawText(shown, {x, y, std::max(area.width - editor_.horizontalOffset(), editor_.contentWidth() + 1), row},
                 options_.font, options_.textColour, format);
    }
  }
  // The caret is painted here, 1 pixel wide and a row tall, only during the on phase of the blink.
  if (hasCaret_ && caretOn_) {
    const Rect caret = editor_.caretRect();
    s.fillRect({area.left + caret.left, area.top + caret.top, 1, row}, options_.textColour);
  }
}

}  // namespace zul::toolkit
