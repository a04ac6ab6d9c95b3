// The data of a list view: columns, items with every field, the selection,
// the focus and hot items, and the rules by which the mouse changes them.
// Nothing here draws or knows pixels; the list's layout is ListLayout.
//
// Items and columns are numbered from 1; an operation on a number outside
// 1 … count does nothing and returns 0 (or an empty value).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "toolkit/colour.h"
#include "toolkit/text_format.h"

namespace zul::toolkit {

enum class ItemState : uint8_t { kNormal = 0, kHot = 1, kSelected = 4 };

enum class SelectionMode { kSingle, kMultiple };

enum class MouseButton { kLeft, kRight };

struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
};

struct ListColumn {
  Text title;
  Alignment align = Alignment::kNear;
  int width = 50;   // pixels
  int image = -1;   // header image index, -1: none
};

struct ListCell {
  Text text;
  int image = -1;  // item image index, -1: none
};

struct ListItem {
  ListCell first;               // column 1, kept inline: most lists have one column
  std::vector<ListCell> more;   // columns 2 …, only as many as were ever set
  uint32_t value = 0;           // the caller's own
  Colour textColour;            // transparent: the list's text colour
  int32_t indent = 0;           // first column, in item-image widths
  ItemState state = ItemState::kNormal;
  bool checked = false;

  const ListCell* cell(int column) const;
};

// Insert-item arguments beyond the first column's text.
struct NewItem {
  int image = -1;
  uint32_t value = 0;
  int indent = 0;
  Colour textColour;
};

class ListModel {
 public:
  // ----- columns
  // Inserts before column `position` (0 or past the end: appended); returns
  // its number.
  int insertColumn(int position, ListColumn column);
  bool removeColumn(int column);
  int columnCount() const { return static_cast<int>(columns_.size()); }
  const ListColumn* column(int column) const;
  ListColumn* column(int column);
  // Sum of the column widths in pixels.
  int totalColumnWidth() const;

  // ----- items
  // Inserts before item `position` (0 or past the end: appended); returns its
  // number. Later item numbers in the selection, focus and hot item move up.
  int insertItem(int position, Text text, const NewItem& fields = {});
  bool removeItem(int item);
  void removeAllItems();
  int itemCount() const { return static_cast<int>(items_.size()); }
  const ListItem* item(int item) const;

  // Empty / -1 for a column the item never had.
  Text text(int item, int column) const;
  bool setText(int item, int column, Text text);
  int image(int item, int column) const;
  bool setImage(int item, int column, int image);
  bool setValue(int item, uint32_t value);
  bool setIndent(int item, int indent);
  bool setTextColour(int item, Colour colour);
  bool checked(int item) const;
  bool setChecked(int item, bool checked);
  // Returns the new state; 0 for no such item.
  bool toggleChecked(int item);

  // The first item from `start` (1 when 0) on whose cell in `column` holds
  // exactly `text`; 0 when none.
  int findText(std::string_view text, int start = 1, int column = 1) const;
  int findValue(uint32_t value, int start = 1) const;

  // ----- selection
  SelectionMode selectionMode() const { return selectionMode_; }
  // Going to single selection keeps only the focus item (or the first
  // selected one).
  void setSelectionMode(SelectionMode mode);
  // Adds the item to the selection (state Selected) and makes it the focus
  // item; in a single-selection list the previous selection goes.
  bool select(int item);
  bool deselect(int item);
  // Every item, in order; a single-selection list keeps its selection.
  void selectAll();
  void clearSelection();
  // Item numbers in the order they were selected.
  const std::vector<int>& selection() const { return selection_; }
  bool isSelected(int item) const;
  int focusItem() const { return focus_; }
  int hotItem() const { return hot_; }
  int hotColumn() const { return hotColumn_; }

  // ----- mouse rules
  // A press of `button` over `item` (not on its check box), after the
  // selection handler has been told. Returns true when the selection
  // changed. The item becomes the focus item, except for a Shift range.
  bool press(int item, MouseButton button, KeyModifiers keys);

  // The mouse moved over `item` (0: over no item) and `column` (0: none).
  struct Hover {
    bool tooltipChanged = false;  // the tooltip becomes the hovered cell's text
    int unhot = 0;                // item that lost the hot look, to redraw
    int hot = 0;                  // item that got the hot look, to redraw
  };
  Hover hover(int item, int column);
  // The mouse left the list: the hot item loses its hot look. Returns it.
  int leave();
  // Hot-track selection: the item under the mouse replaces the focus item in
  // the selection and becomes the focus item. False when nothing changed
  // (the mouse is over the focus item or over no item).
  bool hotTrack(int item);

 private:
  // Column 1 holds the item's text even before the list has columns.
  bool cellColumn(int column) const;
  ListItem* mutableItem(int item);
  ListCell* mutableCell(int item, int column);
  void add(int item);
  void drop(int item);

  std::vector<ListColumn> columns_;
  std::vector<ListItem> items_;
  std::vector<int> selection_;
  SelectionMode selectionMode_ = SelectionMode::kSingle;
  int focus_ = 0;
  int hot_ = 0;
  int hotColumn_ = 0;
};

}  // namespace zul::toolkit
