/*
 * Holds a list view's columns, items and cells plus the selection, focus and hot item, all
 * numbered from 1 with 0 for none. Column 1's cell is each item's first field and later columns
 * live in more, which may be shorter than the column count; column changes shift cells so they
 * keep their column numbers. Selection is kept both as each item's state and as selection_ in
 * adding order, and add and drop update the two together.
 */
#include "toolkit/list_model.h"

#include <algorithm>

namespace zul::toolkit {

const ListCell* ListItem::cell(int column) const {
  if (column == 1) return &first;
  // Column n ≥ 2 is more[n − 2]; a column the item has no cell for yet yields null.
  if (column >= 2 && static_cast<size_t>(column - 2) < more.size()) return &more[static_cast<size_t>(column - 2)];
  return nullptr;
}

// ----- columns

int ListModel::insertColumn(int position, ListColumn column) {
  const int count = columnCount();
  // A position of 0 or past the end appends; otherwise the column goes before column `position`.
  const int at = position <= 0 || position > count ? count : position - 1;
  columns_.insert(columns_.begin() + at, std::move(column));
  // Appending adds no cells: items gain them only when a cell of the new column is written.
  if (at == count) return at + 1;
  // Cells belong to column numbers: the cells at and after `at` move right.
  for (ListItem& item : items_) {
    if (at == 0) {
      item.more.insert(item.more.begin(), std::move(item.first));
      // The old first cell becomes column 2's and column 1 starts blank.
      item.first = ListCell{};
    } else if (static_cast<size_t>(at - 1) < item.more.size()) {
      item.more.insert(item.more.begin() + (at - 1), ListCell{});
    }
  }
  return at + 1;
}

bool ListModel::removeColumn(int column) {
  if (column < 1 || column > columnCount()) return false;
  columns_.erase(columns_.begin() + (column - 1));
  for (ListItem& item : items_) {
    if (column == 1) {
      // Column 2's cell, if any, is promoted to column 1.
      item.first = item.more.empty() ? ListCell{} : std::move(item.more.front());
      if (!item.more.empty()) item.more.erase(item.more.begin());
    } else if (static_cast<size_t>(column - 2) < item.more.size()) {
      item.more.erase(item.more.begin() + (column - 2));
    }
  }
  return true;
}

const ListColumn* ListModel::column(int column) const {
  if (column < 1 || column > columnCount()) return nullptr;
  return &columns_[static_cast<size_t>(column - 1)];
}

ListColumn* ListModel::column(int column) {
  return const_cast<ListColumn*>(static_cast<const ListModel*>(this)->column(column));
}

int ListModel::totalColumnWidth() const {
  int total = 0;
  for (const ListColumn& c : columns_) total += c.width;
  return total;
}

// ----- items

int ListModel::insertItem(int position, Text text, const NewItem& fields) {
  const int count = itemCount();
  const int at = position <= 0 || position > count ? count : position - 1;
  ListItem item;
  item.first = {std::move(text), fields.image};
  item.value = fields.value;
  item.indent = fields.indent;
  item.textColour = fields.textColour;
  items_.insert(items_.begin() + at, std::move(item));
  const int number = at + 1;
  // Only an insertion before the end moves numbers: with items 2 and 3 selected, inserting at 2
  // makes them 3 and 4.
  if (number <= count) {
    const auto shift = [number](int& n) {
      if (n >= number) ++n;
    };
    for (int& n : selection_) shift(n);
    shift(focus_);
    shift(hot_);
  }
  return number;
}

bool ListModel::removeItem(int item) {
  if (!this->item(item)) return false;
  items_.erase(items_.begin() + (item - 1));
  // The removed item goes first, so the shift below only renumbers later items down by one.
  selection_.erase(std::remove(selection_.begin(), selection_.end(), item), selection_.end());
  const auto shift = [item](int& n) {
    if (n == item) n = 0;
    else if (n > item) --n;
  };
  for (int& n : selection_) shift(n);
  shift(focus_);
  shift(hot_);
  if (hot_ == 0) hotColumn_ = 0;
  return true;
}

void ListModel::removeAllItems() {
  items_.clear();
  selection_.clear();
  focus_ = hot_ = hotColumn_ = 0;
}

const ListItem* ListModel::item(int item) const {
  if (item < 1 || item > itemCount()) return nullptr;
  return &items_[static_cast<size_t>(item - 1)];
}

// Column 1 is valid even before any columns exist, so items can hold text without columns.
bool ListModel::cellColumn(int column) const { return column >= 1 && column <= std::max(1, columnCount()); }

ListItem* ListModel::mutableItem(int item) { return const_cast<ListItem*>(this->item(item)); }

ListCell* ListModel::mutableCell(int item, int column) {
  ListItem* it = mutableItem(item);
  if (!it || !cellColumn(column)) return nullptr;
  if (column == 1) return &it->first;
  // Grows more to reach the column: column 4 needs 3 entries.
  if (it->more.size() < static_cast<size_t>(column - 1)) it->more.resize(static_cast<size_t>(column - 1));
  return &it->more[static_cast<size_t>(column - 2)];
}

Text ListModel::text(int item, int column) const {
  const ListItem* it = this->item(item);
  const ListCell* c = it ? it->cell(column) : nullptr;
  return c ? c->text : Text();
}

bool ListModel::setText(int item, int column, Text text) {
  ListCell* c = mutableCell(item, column);
  if (!c) return false;
  c->text = std::move(text);
  return true;
}

int ListModel::image(int item, int column) const {
  const ListItem* it = this->item(item);
  const ListCell* c = it ? it->cell(column) : nullptr;
  return c ? c->image : -1;
}

bool ListModel::setImage(int item, int column, int image) {
  ListCell* c = mutableCell(item, column);
  if (!c) return false;
  c->image = image;
  return true;
}

bool ListModel::setValue(int item, uint32_t value) {
  ListItem* it = mutableItem(item);
  if (it) it->value = value;
  return it != nullptr;
}

bool ListModel::setIndent(int item, int indent) {
  ListItem* it = mutableItem(item);
  if (it) it->indent = indent;
  return it != nullptr;
}

bool ListModel::setTextColour(int item, Colour colour) {
  ListItem* it = mutableItem(item);
  if (it) it->textColour = colour;
  return it != nullptr;
}

bool ListModel::checked(int item) const {
  const ListItem* it = this->item(item);
  return it && it->checked;
}

bool ListModel::setChecked(int item, bool checked) {
  ListItem* it = mutableItem(item);
  if (it) it->checked = checked;
  return it != nullptr;
}

bool ListModel::toggleChecked(int item) {
  ListItem* it = mutableItem(item);
  if (!it) return false;
  it->checked = !it->checked;
  // Returns the new state, so false means now unchecked or no such item.
  return it->checked;
}

int ListModel::findText(std::string_view text, int start, int column) const {
  if (!cellColumn(column)) return 0;
  // The start is raised to 1; missing cells compare as an empty Text.
  for (int i = std::max(start, 1); i <= itemCount(); ++i) {
    const ListCell* c = items_[static_cast<size_t>(i - 1)].cell(column);
    if (std::string_view(c ? c->text : Text()) == text) return i;
  }
  return 0;
}

int ListModel::findValue(uint32_t value, int start) const {
  for (int i = std::max(start, 1); i <= itemCount(); ++i) {
    if (items_[static_cast<size_t>(i - 1)].value == value) return i;
  }
  return 0;
}

// ----- selection

bool ListModel::isSelected(int item) const {
  const ListItem* it = this->item(item);
  return it && it->state == ItemState::kSelected;
}

// No range check: callers pass a valid item; a selected item is never listed twice.
void ListModel::add(int item) {
  ListItem& it = items_[static_cast<size_t>(item - 1)];
  if (it.state == ItemState::kSelected) return;
  it.state = ItemState::kSelected;
  selection_.push_back(item);
}

void ListModel::drop(int item) {
  ListItem& it = items_[static_cast<size_t>(item - 1)];
  if (it.state != ItemState::kSelected) return;
  // A deselected item under the mouse goes back to hot, since state holds only one value.
  it.state = item == hot_ ? ItemState::kHot : ItemState::kNormal;
  selection_.erase(std::find(selection_.begin(), selection_.end(), item));
}

void ListModel::setSelectionMode(SelectionMode mode) {
  selectionMode_ = mode;
  // Leaving multiple mode keeps one item: the focus if selected, else the earliest in selection_.
  if (mode == SelectionMode::kMultiple || selection_.size() <= 1) return;
  const int keep = isSelected(focus_) ? focus_ : selection_.front();
  clearSelection();
  add(keep);
}

bool ListModel::select(int item) {
  if (!this->item(item)) return false;
  if (selectionMode_ == SelectionMode::kSingle) {
    while (!selection_.empty() && selection_.front() != item) drop(selection_.front());
    while (selection_.size() > 1) drop(selection_.back());
  }
  add(item);
  focus_ = item;
  return true;
}

bool ListModel::deselect(int item) {
  if (!isSelected(item)) return false;
  drop(item);
  return true;
}

void ListModel::selectAll() {
  if (selectionMode_ == SelectionMode::kSingle) return;
  for (int i = 1; i <= itemCount(); ++i) add(i);
}

void ListModel::clearSelection() {
  while (!selection_.empty()) drop(selection_.back());
}

// ----- mouse rules

bool ListModel::press(int item, MouseButton button, KeyModifiers keys) {
  if (!this->item(item)) return false;
  const std::vector<int> before = selection_;
  if (selectionMode_ == SelectionMode::kSingle) {
    if (focus_ != item && isSelected(focus_)) drop(focus_);
    select(item);
  } else if (keys.ctrl) {
    if (isSelected(item)) drop(item);
    else add(item);
    focus_ = item;
  } else if (keys.shift && this->item(focus_)) {
    clearSelection();
    const int step = item >= focus_ ? 1 : -1;
    for (int i = focus_;; i += step) {
      add(i);
      if (i == item) break;
    }
  } else {
    // A non-left press on an already selected item keeps the selection.
    if (button == MouseButton::kLeft || !isSelected(item)) {
      clearSelection();
      add(item);
    }
    focus_ = item;
  }
  // Compared in order, so a selection rebuilt in a new order counts as changed.
  return selection_ != before;
}

ListModel::Hover ListModel::hover(int item, int column) {
  Hover change;
  if (!this->item(item)) item = column = 0;
  if (item == hot_ && column == hotColumn_) return change;
  change.tooltipChanged = true;
  hotColumn_ = column;
  if (item == hot_) return change;
  // Selected items keep their state while hot; only unselected ones turn kHot and are reported.
  if (hot_ != 0 && !isSelected(hot_)) {
    items_[static_cast<size_t>(hot_ - 1)].state = ItemState::kNormal;
    change.unhot = hot_;
  }
  hot_ = item;
  if (item != 0 && !isSelected(item)) {
    items_[static_cast<size_t>(item - 1)].state = ItemState::kHot;
    change.hot = item;
  }
  return change;
}

int ListModel::leave() {
  const int was = hot_;
  if (was != 0 && !isSelected(was)) items_[static_cast<size_t>(was - 1)].state = ItemState::kNormal;
  hot_ = hotColumn_ = 0;
  return was;
}

bool ListModel::hotTrack(int item) {
  // The focus item's selection passes to `item`, which becomes the focus; other selected items are
  // left alone.
  if (!this->item(item) || item == focus_) return false;
  if (isSelected(focus_)) drop(focus_);
  add(item);
  focus_ = item;
  return true;
}

}  // namespace zul::toolkit
