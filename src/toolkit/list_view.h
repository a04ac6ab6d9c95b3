// The list control: report view (columns under a header), grid view (cells
// in rows) and list view (one text per row); items with check boxes,
// images, indents and colours; single or multiple selection; hot tracking;
// two owned scroll bars shown only when needed. Only the visible rows are
// drawn and hit-tested, so a list of any length costs the same per change.
//
// Item and column numbers count from 1; an operation on a number outside
// 1 … count does nothing and returns 0 (false, an empty text).
//
// Drawing is gathered: every change asks for refresh(), which draws at once
// when the list was not drawn in the last 30 ms and otherwise when those
// end, so a burst of changes (an install log filling up) costs one drawing
// per 30 ms.
#pragma once

#include <functional>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/image_list.h"
#include "toolkit/list_layout.h"
#include "toolkit/list_model.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/surface_text_measure.h"
#include "toolkit/text_format.h"

namespace zul::toolkit {

// Grid-line bits.
enum GridLines : uint8_t {
  kGridRowLines = 1,     // under every row (report and list view)
  kGridColumnLines = 2,  // at every column's right edge (report view)
};

struct ListViewOptions {
  ListViewType view = ListViewType::kReport;
  bool headerHidden = false;           // always hidden outside report view
  int gridLines = -1;                  // GridLines bits; -1: both in report view, none otherwise
  SelectionMode selection = SelectionMode::kSingle;
  bool checkBoxes = false;             // report view only
  Colour textColour = kDefaultTextColour;
  Colour background = Colour(0xD2FFFFFFu);  // white α210
  uint32_t border = 0x50000000u;       // a border value (border.h); a colour gets a white inner line
  Colour headerTextColour;             // transparent: the text default
  Colour hotBackground;                // transparent: the theme colour at α51
  Colour selectedBackground;           // transparent: the theme colour at α102
  Colour hotTextColour;                // transparent: the item's text colour
  Colour selectedTextColour;
  Font font;
  ControlOptions base;
};

class ListView : public Control {
 public:
  // Called like bound handlers: the parent first. `value` is the new check
  // state for the check-change handler, 0 for the others.
  using ItemHandler = std::function<void(Control* parent, ListView& list, int item, int value)>;

  ListView(Host& host, const Rect& rect, ListViewOptions options = {});

  // ----- columns
  int insertColumn(int position, const Text& title, int width = 50, Alignment align = Alignment::kNear,
                   int image = -1);
  bool removeColumn(int column);
  int columnCount() const { return model_.columnCount(); }
  Text columnTitle(int column) const;
  bool setColumnTitle(int column, const Text& title);
  int columnWidth(int column) const;
  bool setColumnWidth(int column, int width);
  int columnImage(int column) const;
  bool setColumnImage(int column, int image);

  // ----- items
  // Returns the new item's number (0 and no change for a bad position).
  int insertItem(int position, const Text& text, const NewItem& fields = {});
  bool removeItem(int item);
  void removeAllItems();
  int itemCount() const { return model_.itemCount(); }
  Text itemText(int item, int column = 1) const { return model_.text(item, column); }
  bool setItemText(int item, int column, const Text& text);
  int itemImage(int item, int column = 1) const { return model_.image(item, column); }
  bool setItemImage(int item, int column, int image);
  uint32_t itemValue(int item) const;
  bool setItemValue(int item, uint32_t value);
  int itemIndent(int item) const;
  bool setItemIndent(int item, int indent);
  Colour itemTextColour(int item) const;
  bool setItemTextColour(int item, Colour colour);
  ItemState itemState(int item) const;
  // Selected adds the item to the selection, anything else removes it.
  bool setItemState(int item, ItemState state);
  bool checked(int item) const { return model_.checked(item); }
  // Redraws; no handler runs.
  bool setChecked(int item, bool checked);
  int findText(const Text& text, int start = 1, int column = 1) const { return model_.findText(text, start, column); }
  int findValue(uint32_t value, int start = 1) const { return model_.findValue(value, start); }

  // ----- selection
  bool select(int item);
  bool deselect(int item);
  void selectAll();
  void clearSelection();
  const std::vector<int>& selection() const { return model_.selection(); }
  int selectionCount() const { return static_cast<int>(model_.selection().size()); }
  bool isSelected(int item) const { return model_.isSelected(item); }
  int focusItem() const { return model_.focusItem(); }
  // Scrolls so the item is wholly shown: one below the view ends up as the
  // last row, one above as the first.
  bool scrollIntoView(int item);

  // ----- settings
  ListViewType viewType() const { return options_.view; }
  void setViewType(ListViewType view);
  SelectionMode selectionMode() const { return model_.selectionMode(); }
  void setSelectionMode(SelectionMode mode);
  bool hotTrackSelection() const { return hotTrack_; }
  void setHotTrackSelection(bool on) { hotTrack_ = on; }
  const ImageList& headerImages() const { return headerImages_; }
  void setHeaderImages(ImageList images);
  const ImageList& itemImages() const { return itemImages_; }
  void setItemImages(ImageList images);

  void setSelectionHandler(ItemHandler h) { onSelection_ = std::move(h); }
  void setItemClickHandler(ItemHandler h) { onItemClick_ = std::move(h); }
  void setItemRightClickHandler(ItemHandler h) { onItemRightClick_ = std::move(h); }
  void setCheckChangeHandler(ItemHandler h) { onCheckChange_ = std::move(h); }

  // Draws now or, after a drawing less than 30 ms ago, when those end.
  void refresh();

  const ListModel& model() const { return model_; }
  const ListLayout& layout() const { return layout_; }
  ScrollBar* verticalBar() const { return vertical_; }
  ScrollBar* horizontalBar() const { return horizontal_; }
  // An item's check box in control pixels (empty without check boxes).
  Rect checkBoxRect(int item) const;

  AccessibleRole accessibleRole() const override { return AccessibleRole::kList; }
  // The items: named by their cells' texts; checked, selected, focused and
  // off-screen states; the default action ticks or unticks a check box, or
  // selects an item of a list without them.
  int accessibleElementCount() const override { return itemCount(); }
  AccessibleElement accessibleElement(int item) const override;
  void doElementDefaultAction(int item) override;
  void selectElement(int item) override { moveFocus(item); }

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override;
  void paint(Surface& s) override;

 private:
  // Lays everything out again after a change of size, view, font, images,
  // columns or item count; the scroll bars follow at the next drawing.
  void relayout();
  void drawNow();
  void placeBars();
  void syncBars();
  ListMetrics metrics() const;
  int indentPixels(const ListItem& item) const { return item.indent * itemImages_.size.width; }
  Colour theme(uint8_t alpha) const;
  void drawCell(Surface& s, Rect cell, const ListCell& content, Colour colour, Alignment align);
  void drawCheckBox(Surface& s, const Rect& box, bool checked);
  void toggle(int item);
  void press(Point p, MouseButton button);
  void release(Point p, MouseButton button);
  void hover(Point p);
  void moveFocus(int item);
  void call(const ItemHandler& h, int item, int value);

  void paintHeader(Surface& s);
  void paintItem(Surface& s, int item);
  void paintGridLines(Surface& s, const ListLayout::Range& range);

  ListViewOptions options_;
  ListModel model_;
  ListLayout layout_;
  ImageList headerImages_;
  ImageList itemImages_;
  MeasuringSurface measure_;  // for the font's line height outside drawing
  int lineHeight_ = 0;
  bool hotTrack_ = false;
  bool throttled_ = false;  // drawn within the last 30 ms
  bool pending_ = false;    // a change waits for the 30 ms to end
  ScrollBar* vertical_ = nullptr;
  ScrollBar* horizontal_ = nullptr;
  ItemHandler onSelection_, onItemClick_, onItemRightClick_, onCheckChange_;
};

}  // namespace zul::toolkit
