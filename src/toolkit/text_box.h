// The text box: one line or several, in one of five modes (normal,
// read-only, password, integer, decimal), with keyboard, mouse, clipboard,
// input-method and context-menu editing, a blinking caret, and in
// multi-line boxes two owned scroll bars. The text lives in a TextEditor;
// this control draws it and feeds it the input.
//
// The content is also the control's text: Control::text() reads it and
// Control::setText() replaces it (caret and view at the start).
#pragma once

#include "toolkit/control.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/surface_text_measure.h"
#include "toolkit/text_editor.h"

namespace zul::toolkit {

// Scroll-bar bits of a text box.
enum TextScrollBars : int {
  kTextNoBars = 0,
  kTextHorizontalBar = 1,
  kTextVerticalBar = 2,
};

struct TextBoxOptions {
  Colour textColour = Colour(0xE6000000u);  // black α230
  Colour background = Colour(0xA0FFFFFFu);  // white α160
  uint32_t border = 0x50000000u;            // a border value (border.h): black α80
  Font font;
  LineMode lines = LineMode::kSingle;
  TextMode mode = TextMode::kNormal;
  int scrollBars = -1;                      // TextScrollBars bits; -1: both when multi-line, none otherwise
  Text mask = "*";                          // shown per byte in password mode
  ControlOptions base;
};

class TextBox : public Control {
 public:
  TextBox(Host& host, const Rect& rect, const Text& text, TextBoxOptions options = {});
  ~TextBox() override;

  // Replaces the content with the caret at its end and the end in view.
  void setTextAtEnd(const Text& text);
  Text selectedText() const { return editor_.selectedText(); }
  // At the caret, replacing the selection; nothing in read-only mode.
  void insert(const Text& text);
  void deleteSelection();
  void selectAll();
  TextPosition anchor() const { return editor_.buffer().anchor(); }
  TextPosition caret() const { return editor_.buffer().caret(); }
  void setSelection(TextPosition anchor, TextPosition caret);

  TextMode mode() const { return options_.mode; }
  void setMode(TextMode mode);
  const Text& mask() const { return options_.mask; }
  void setMask(const Text& mask);
  const TextBoxOptions& options() const { return options_; }
  void setColours(Colour text, Colour background, uint32_t border);
  void setFont(const Font& font);

  const TextEditor& editor() const { return editor_; }
  ScrollBar* verticalBar() const { return vertical_; }
  ScrollBar* horizontalBar() const { return horizontal_; }
  // Where the text rows go, in control pixels.
  Rect textArea() const;

  AccessibleRole accessibleRole() const override { return AccessibleRole::kEditableText; }
  // A password box never tells its content.
  Text accessibleName() const override { return {}; }
  Text accessibleValue() const override;
  uint32_t accessibleStates() const override;
  // Screen readers may set the value of an editable box.
  bool setAccessibleValue(const Text& value) override;

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override;
  void paint(Surface& s) override;

 private:
  int scrollBarBits() const;
  void layOut();
  void applied(const EditResult& result);
  void syncContent();
  void syncBars();
  void placeCaret();
  void focusGained();
  void focusLost();
  void showContextMenu();
  Point editorPoint(LParam l) const;

  TextBoxOptions options_;
  MeasuringSurface measuring_;
  SurfaceTextMeasure measure_;
  TextEditor editor_;
  Text shownText_;  // the content as Control::text() last had it
  ScrollBar* vertical_ = nullptr;
  ScrollBar* horizontal_ = nullptr;
  bool dragging_ = false;
  bool caretOn_ = false;    // the blink phase
  bool hasCaret_ = false;   // the system caret exists
};

}  // namespace zul::toolkit
