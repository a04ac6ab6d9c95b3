/*
 * Draws a list view control and handles its input, using a ListModel for the data and a ListLayout
 * for geometry and scrolling. Each change goes to model_ first, then to relayout or
 * layout_.setItemCount when sizes change, then to refresh. refresh draws at once, then at most
 * once per kRefreshMs while changes keep coming. Mouse and key events become model calls: the
 * selection handler is told first, then the model changes, then the view redraws. Two child scroll
 * bars, made when the control is created, feed their positions back into the layout.
 */
#include "toolkit/list_view.h"

#include <algorithm>

#include "toolkit/border.h"
#include "toolkit/builtin_images.h"
#include "toolkit/control_timer.h"
#include "toolkit/host.h"

namespace zul::toolkit {
namespace {

constexpr uint32_t kRefreshMs = 30;  // at most one drawing per this long
constexpr int kCheckShift = 18;      // a check box pushes the first column's text this far
constexpr int kCellPadding = 4;      // header titles in from the column's edges
constexpr int kControlKey = 0x11, kShiftKey = 0x10;
constexpr int kSpaceKey = 0x20, kUpKey = 0x26, kDownKey = 0x28;

constexpr Colour black(uint8_t alpha) { return Colour::fromArgb(alpha, 0, 0, 0); }
constexpr Colour white(uint8_t alpha) { return Colour::fromArgb(alpha, 255, 255, 255); }

// A colour whose ARGB bits are all zero counts as unset, so a colour option left at its default
// falls back to another colour; fully transparent black cannot be chosen on purpose.
bool isSet(Colour c) { return c.argb != 0; }

// Cells and header titles are drawn on one line, centred vertically, cut with an ellipsis when too
// wide, with no hotkey underline; only the horizontal alignment varies.
TextFormat cellFormat(Alignment align) {
  TextFormat f;
  f.horizontal = align;
  f.vertical = Alignment::kCentre;
  f.wrapping = Wrapping::kSingleLine;
  f.trimming = Trimming::kEllipsisCharacter;
  f.hotkey = Hotkey::kNone;
  f.flags = kTextMeasureTrailingSpaces;
  return f;
}

// Only report view has a header, so the other views always hide it. A negative gridLines asks for
// the default: row and column lines in report view, none in the others.
ListViewOptions normalised(ListViewOptions o) {
  if (o.view != ListViewType::kReport) o.headerHidden = true;
  if (o.gridLines < 0) o.gridLines = o.view == ListViewType::kReport ? kGridRowLines | kGridColumnLines : 0;
  return o;
}

}  // namespace

// The options are normalised before anything reads them. The line height must be measured before
// layout_.update, because metrics passes lineHeight_ to the layout.
ListView::ListView(Host& host, const Rect& rect, ListViewOptions options)
    : Control(host, rect, options.base), options_(normalised(std::move(options))), measure_(host.port()) {
  setFocusable(true);
  model_.setSelectionMode(options_.selection);
  lineHeight_ = measure_.surface().lineHeight(options_.font);
  layout_.update(metrics());
}

// Gathers what the layout needs from the control, the options and the model. An empty image list
// counts as size 0, so no space is kept for pictures.
ListMetrics ListView::metrics() const {
  ListMetrics m;
  m.width = width();
  m.height = height();
  m.view = options_.view;
  m.headerShown = !options_.headerHidden;
  m.lineHeight = lineHeight_;
  m.headerImageHeight = headerImages_.empty() ? 0 : headerImages_.size.height;
  m.itemImageWidth = itemImages_.empty() ? 0 : itemImages_.size.width;
  m.itemImageHeight = itemImages_.empty() ? 0 : itemImages_.size.height;
  m.totalColumnWidth = model_.totalColumnWidth();
  m.itemCount = model_.itemCount();
  return m;
}

void ListView::relayout() { layout_.update(metrics()); }

Colour ListView::theme(uint8_t alpha) const { return host().themeColour().withAlpha(alpha); }

void ListView::call(const ItemHandler& h, int item, int value) {
  if (h) h(parent(), *this, item, value);
}

// ----- drawing schedule

void ListView::refresh() {
  // The first call draws at once and starts the control's timer; further calls before the timer
  // fires only set pending_. At each tick a pending change is drawn and the timer keeps running; a
  // tick with nothing pending clears throttled_ and stops the timer. For example, three calls
  // within one interval draw twice: once at once and once at the tick.
  if (throttled_) {
    pending_ = true;
    return;
  }
  drawNow();
  throttled_ = true;
  pending_ = false;
  host().port().startTimer(ownTimerId(*this), kRefreshMs);
}

void ListView::drawNow() {
  // The bars are placed and synced before the redraw so their visibility and ranges match the
  // layout being drawn.
  placeBars();
  syncBars();
  redraw();
}

void ListView::placeBars() {
  // There is nothing to place until kCreated has made the bars; both are made together, so
  // checking one is enough.
  if (!vertical_) return;
  vertical_->setRect(layout_.verticalBar());
  horizontal_->setRect(layout_.horizontalBar());
  vertical_->setVisible(layout_.verticalBarShown());
  horizontal_->setVisible(layout_.horizontalBarShown());
}

void ListView::syncBars() {
  if (!vertical_) return;
  // Changes a bar only where its maximum or position differs from the layout's.
  const auto sync = [](ScrollBar* bar, int maximum, int position) {
    if (bar->maximum() != maximum) bar->setMaximum(maximum);
    if (bar->position() != position) bar->setPosition(position);
  };
  // Bar positions are the negated layout offsets: a layout offset of -40 shows as position 40.
  sync(vertical_, layout_.verticalMaximum(), -layout_.verticalOffset());
  sync(horizontal_, layout_.horizontalMaximum(), -layout_.horizontalOffset());
}

// ----- columns

int ListView::insertColumn(int position, const Text& title, int width, Alignment align, int image) {
  // A new column changes the total column width, so the layout is recomputed before drawing.
  const int column = model_.insertColumn(position, {title, align, width, image});
  relayout();
  refresh();
  return column;
}

bool ListView::removeColumn(int column) {
  if (!model_.removeColumn(column)) return false;
  relayout();
  refresh();
  return true;
}

Text ListView::columnTitle(int column) const {
  const ListColumn* c = model_.column(column);
  return c ? c->title : Text();
}

// A title change needs no relayout, only a redraw; a width change needs both, as setColumnWidth
// shows.
bool ListView::setColumnTitle(int column, const Text& title) {
  ListColumn* c = model_.column(column);
  if (!c) return false;
  c->title = title;
  refresh();
  return true;
}

int ListView::columnWidth(int column) const {
  const ListColumn* c = model_.column(column);
  return c ? c->width : 0;
}

bool ListView::setColumnWidth(int column, int width) {
  ListColumn* c = model_.column(column);
  if (!c) return false;
  c->width = width;
  relayout();
  refresh();
  return true;
}

int ListView::columnImage(int column) const {
  const ListColumn* c = model_.column(column);
  return c ? c->image : -1;
}

bool ListView::setColumnImage(int column, int image) {
  ListColumn* c = model_.column(column);
  if (!c) return false;
  c->image = image;
  refresh();
  return true;
}

// ----- items

int ListView::insertItem(int position, const Text& text, const NewItem& fields) {
  // A negative position is refused here; the model appends for 0 and for positions past the end.
  if (position < 0) return 0;
  NewItem f = fields;
  // An item given no text colour stores the list's current text colour.
  if (!isSet(f.textColour)) f.textColour = options_.textColour;
  const int item = model_.insertItem(position, text, f);
  // Only the item count changes for the layout here, so setItemCount is enough instead of a full
  // relayout.
  layout_.setItemCount(model_.itemCount());
  refresh();
  return item;
}

bool ListView::removeItem(int item) {
  if (!model_.removeItem(item)) return false;
  layout_.setItemCount(model_.itemCount());
  refresh();
  return true;
}

void ListView::removeAllItems() {
  model_.removeAllItems();
  layout_.setItemCount(0);
  refresh();
}

bool ListView::setItemText(int item, int column, const Text& text) {
  if (!model_.setText(item, column, text)) return false;
  refresh();
  return true;
}

bool ListView::setItemImage(int item, int column, int image) {
  if (!model_.setImage(item, column, image)) return false;
  refresh();
  return true;
}

uint32_t ListView::itemValue(int item) const {
  const ListItem* it = model_.item(item);
  return it ? it->value : 0;
}

// The value is never drawn, so no refresh follows.
bool ListView::setItemValue(int item, uint32_t value) { return model_.setValue(item, value); }

int ListView::itemIndent(int item) const {
  const ListItem* it = model_.item(item);
  return it ? it->indent : 0;
}

bool ListView::setItemIndent(int item, int indent) {
  if (!model_.setIndent(item, indent)) return false;
  refresh();
  return true;
}

Colour ListView::itemTextColour(int item) const {
  const ListItem* it = model_.item(item);
  return it ? it->textColour : Colour();
}

bool ListView::setItemTextColour(int item, Colour colour) {
  if (!model_.setTextColour(item, colour)) return false;
  refresh();
  return true;
}

ItemState ListView::itemState(int item) const {
  const ListItem* it = model_.item(item);
  return it ? it->state : ItemState::kNormal;
}

bool ListView::setItemState(int item, ItemState state) {
  // Asking for Selected selects. Any other state, Hot included, only deselects, and the result
  // then tells whether the item exists, not whether deselect changed anything.
  if (state == ItemState::kSelected) return select(item);
  deselect(item);
  return model_.item(item) != nullptr;
}

bool ListView::setChecked(int item, bool checked) {
  if (!model_.setChecked(item, checked)) return false;
  refresh();
  return true;
}

// ----- selection

bool ListView::select(int item) {
  if (!model_.select(item)) return false;
  refresh();
  return true;
}

bool ListView::deselect(int item) {
  if (!model_.deselect(item)) return false;
  refresh();
  return true;
}

void ListView::selectAll() {
  model_.selectAll();
  refresh();
}

void ListView::clearSelection() {
  model_.clearSelection();
  refresh();
}

bool ListView::scrollIntoView(int item) {
  if (!layout_.scrollIntoView(item)) return false;
  refresh();
  return true;
}

// ----- settings

void ListView::setViewType(ListViewType view) {
  // gridLines is reset to -1 so that normalised picks the new view's default grid lines, replacing
  // any explicit setting.
  ListViewOptions o = options_;
  o.view = view;
  o.gridLines = -1;
  options_ = normalised(o);
  relayout();
  refresh();
}

void ListView::setSelectionMode(SelectionMode mode) {
  model_.setSelectionMode(mode);
  refresh();
}

void ListView::setHeaderImages(ImageList images) {
  headerImages_ = std::move(images);
  relayout();
  refresh();
}

void ListView::setItemImages(ImageList images) {
  itemImages_ = std::move(images);
  relayout();
  refresh();
}

Rect ListView::checkBoxRect(int item) const {
  const ListItem* it = model_.item(item);
  // Check boxes exist only in report view with the option on. Otherwise, and for an item that does
  // not exist, the box is an empty Rect.
  if (!it || !options_.checkBoxes || options_.view != ListViewType::kReport) return {};
  return layout_.checkBoxRect(item, indentPixels(*it));
}

// ----- input

void ListView::hover(Point p) {
  // The column is looked up only over an item; over no item, both are 0.
  const int item = layout_.itemAt(p.x, p.y);
  const int column = item ? layout_.columnAt(p.x, model_) : 0;
  // With hot tracking, the item under the mouse becomes the focused selection at once, and the
  // selection handler is told before the model changes. The hot look and the tooltip are not
  // updated in this mode.
  if (hotTrack_) {
    if (item && item != model_.focusItem()) {
      call(onSelection_, item, 0);
      model_.hotTrack(item);
      refresh();
    }
    return;
  }
  const ListModel::Hover change = model_.hover(item, column);
  // The tooltip shows the hovered cell's text. Column 0 (no column under the mouse) falls back to
  // column 1, and no item clears the tooltip.
  if (change.tooltipChanged) setTooltip(item ? model_.text(item, std::max(column, 1)) : Text());
  if (change.hot || change.unhot) refresh();
}

void ListView::press(Point p, MouseButton button) {
  const int item = layout_.itemAt(p.x, p.y);
  if (!item) return;
  // A press on the check box only toggles it: the selection handler is not called and the
  // selection stays as it was.
  if (checkBoxRect(item).contains(p)) {
    toggle(item);
    return;
  }
  call(onSelection_, item, 0);
  // Ctrl and Shift are read from the port at the time of the press, not from the event.
  const KeyModifiers keys{host().port().keyHeld(kControlKey), host().port().keyHeld(kShiftKey)};
  model_.press(item, button, keys);
  refresh();
}

void ListView::toggle(int item) {
  const bool now = model_.toggleChecked(item);
  refresh();
  // Accessibility is told of the change before the handler receives the new state, 1 for checked
  // and 0 for unchecked.
  host().port().accessibilityEvent(AccessibilityEvent::kStateChange, *this);
  call(onCheckChange_, item, now ? 1 : 0);
}

AccessibleElement ListView::accessibleElement(int item) const {
  AccessibleElement e;
  const ListItem* it = model_.item(item);
  if (!it) return e;
  // The accessible name joins the non-empty cell texts with single spaces. Column 1 is read even
  // when the list has no columns, since it holds the item's text.
  for (int c = 1; c <= std::max(1, model_.columnCount()); ++c) {
    const ListCell* cell = it->cell(c);
    if (!cell || cell->text.empty()) continue;
    if (!e.name.empty()) e.name += ' ';
    e.name += cell->text;
  }
  if (options_.checkBoxes && it->checked) e.states |= kAccessibleChecked;
  if (it->state == ItemState::kSelected) e.states |= kAccessibleSelected;
  // Focused only when this control has keyboard focus and the item is the focus item.
  if (item == model_.focusItem() && host().focused() == this) e.states |= kAccessibleFocusedElement;
  const ListLayout::Range shown = layout_.visible();
  if (item < shown.first || item > shown.last) e.states |= kAccessibleOffscreen;
  const Rect items = layout_.items();
  const int shift = options_.view == ListViewType::kReport ? layout_.horizontalOffset() : 0;
  // The same item rectangle paintItem uses, then moved from control coordinates to window
  // coordinates.
  e.rect = layout_.itemRect(item).translated(items.left + shift, items.top).translated(windowRect().origin());
  if (options_.checkBoxes) {
    e.defaultAction = it->checked ? "\xC7\xE5\xB3\xFD" : "\xD1\xA1\xD6\xD0";  // 清除 / 选中, as check boxes say
  } else {
    e.defaultAction = "\xD1\xA1\xD4\xF1";  // 选择
  }
  return e;
}

void ListView::doElementDefaultAction(int item) {
  if (!model_.item(item)) return;
  if (options_.checkBoxes) {
    toggle(item);
  } else {
    // Without check boxes, the default action selects the item as a plain left press would, and
    // scrolls to it.
    moveFocus(item);
  }
}

void ListView::release(Point p, MouseButton button) {
  const int item = layout_.itemAt(p.x, p.y);
  // Click handlers fire only when the release lands on the focus item. After a Shift range the
  // focus stays on the earlier item, so releasing over the end of the range fires nothing.
  if (!item || item != model_.focusItem()) return;
  call(button == MouseButton::kLeft ? onItemClick_ : onItemRightClick_, item, 0);
}

void ListView::moveFocus(int item) {
  if (!model_.item(item)) return;
  call(onSelection_, item, 0);
  // A left press with no modifiers: in multiple-selection mode this replaces the selection with
  // this item alone.
  model_.press(item, MouseButton::kLeft, {});
  layout_.scrollIntoView(item);
  refresh();
}

int32_t ListView::onEvent(EventCode code, WParam w, LParam l) {
  switch (code) {
    case EventCode::kCreated: {
      // Both bars start hidden with maximum 0; placeBars and syncBars then fit them to the layout.
      ScrollBarOptions o;
      o.maximum = 0;
      o.orientation = ScrollOrientation::kVertical;
      o.base.visible = false;
      vertical_ = &host().create<ScrollBar>(this, layout_.verticalBar(), o);
      o.orientation = ScrollOrientation::kHorizontal;
      horizontal_ = &host().create<ScrollBar>(this, layout_.horizontalBar(), o);
      // Bar moves go back into the layout; a redraw follows only when the layout reports that the
      // position changed.
      vertical_->setChangeHandler([this](Control*, ScrollBar&, int position) {
        if (layout_.setVerticalPosition(position)) refresh();
      });
      horizontal_->setChangeHandler([this](Control*, ScrollBar&, int position) {
        if (layout_.setHorizontalPosition(position)) refresh();
      });
      placeBars();
      syncBars();
      return 0;
    }
    case EventCode::kResized:
      // The new size changes the layout, so the bars are placed and synced right here.
      relayout();
      placeBars();
      syncBars();
      return 0;
    case EventCode::kTimer:
      if (pending_) {
        pending_ = false;
        drawNow();
      } else {
        throttled_ = false;
        host().port().stopTimer(ownTimerId(*this));
      }
      return 0;
    case EventCode::kMouseMove:
      hover(localPoint(*this, l));
      return 0;
    case EventCode::kMouseLeft:
      // leave returns the item that lost its hot look, or 0 when none did, so only a real change
      // redraws.
      if (model_.leave()) refresh();
      return 0;
    case EventCode::kLeftDown:
    case EventCode::kRightDown:
      press(localPoint(*this, l), code == EventCode::kLeftDown ? MouseButton::kLeft : MouseButton::kRight);
      return 0;
    case EventCode::kLeftUp:
    case EventCode::kRightUp:
      release(localPoint(*this, l), code == EventCode::kLeftUp ? MouseButton::kLeft : MouseButton::kRight);
      return 0;
    case EventCode::kMouseWheel:
      // The wheel delta is the signed high 16 bits of w; for example, 0xFFFF0000 gives -1.
      if (layout_.wheel(static_cast<int16_t>((w >> 16) & 0xFFFF))) refresh();
      return 0;
    case EventCode::kFocusGained:
    case EventCode::kFocusLost:
      // Focus changes redraw because the focus item's dashed box is drawn only while this control
      // has focus.
      refresh();
      return 0;
    case EventCode::kKeyDown:
      // Keyboard users move through the items and tick them.
      if (w == kUpKey || w == kDownKey) {
        const int focus = model_.focusItem();
        // With no focus item, the focus goes to item 1. At the first item Up asks for 0, and at
        // the last Down asks for count + 1; moveFocus ignores both.
        moveFocus(focus == 0 ? 1 : focus + (w == kUpKey ? -1 : 1));
        return 0;
      }
      // Space ticks the focus item only when check boxes are on and a focus item exists; other
      // keys are not handled.
      if (w == kSpaceKey && options_.checkBoxes && model_.item(model_.focusItem())) {
        toggle(model_.focusItem());
        return 0;
      }
      return kNotHandled;
    default:
      return Control::onEvent(code, w, l);
  }
}

// ----- drawing

void ListView::paint(Surface& s) {
  const Rect all = localRect();
  // Painting order: background, border, header, then the visible items clipped to the items area.
  // The grid lines are drawn while that clip is still in force.
  s.fillRect(all, options_.background);
  drawBorder(s, all, options_.border);
  if (options_.border > kBorderDashed) s.outlineRect(all.inset(1), white(51));
  if (layout_.headerHeight() > 0) paintHeader(s);
  const ListLayout::Range range = layout_.visible();
  ClipScope clip(s, layout_.items());
  for (int i = range.first; i <= range.last; ++i) paintItem(s, i);
  paintGridLines(s, range);
}

void ListView::paintHeader(Surface& s) {
  const Rect h = layout_.header();
  s.fillGradient(h, white(204), white(153), GradientDirection::kTopToBottom);
  ClipScope clip(s, h);
  const Colour text = isSet(options_.headerTextColour) ? options_.headerTextColour : kDefaultTextColour;
  // Header columns start at the horizontal offset, so they scroll together with the report's
  // cells.
  int x = h.left + layout_.horizontalOffset();
  for (int c = 1; c <= model_.columnCount(); ++c) {
    const ListColumn& column = *model_.column(c);
    if (column.width <= 0) continue;
    // Titles sit kCellPadding in from both column edges: a 100-pixel column gives a 92-pixel box
    // starting 4 pixels in. A header image then takes its width plus 2 pixels from that box.
    Rect box{x + kCellPadding, h.top, column.width - 2 * kCellPadding, h.height};
    if (const Bitmap* image = headerImages_.image(column.image)) {
      const Size is = headerImages_.size;
      s.drawImage(image->view(), {box.left, h.top + (h.height - is.height) / 2, is.width, is.height}, image->bounds());
      box.left += is.width + 2;
      box.width -= is.width + 2;
    }
    s.drawText(column.title, box, options_.font, text, cellFormat(column.align));
    // Each column ends with a separator on its last pixel, starting 2 pixels below the header's
    // top and ending 3 pixels above its bottom.
    const int edge = x + column.width - 1;
    s.line({edge, h.top + 2}, {edge, h.bottom() - 3}, black(51));
    x += column.width;
  }
  s.line({h.left, h.bottom() - 2}, {h.right() - 1, h.bottom() - 2}, black(51));
}

void ListView::drawCheckBox(Surface& s, const Rect& box, bool checked) {
  const BuiltinImages* images = host().images();
  // Draws frame 0 of the built-in check-box images, with checkBoxCell picking the ticked or
  // unticked picture in its normal state.
  if (images && !images->checkBoxes.empty()) {
    s.drawImage(images->checkBoxes.frame(0).view(), box, checkBoxCell(checked, CellState::kNormal));
    return;
  }
  // Without the built-in pictures (tests): an outline, filled when ticked.
  s.outlineRect(box, black(160));
  if (checked) s.fillRect(box.inset(4), black(160));
}

void ListView::drawCell(Surface& s, Rect cell, const ListCell& content, Colour colour, Alignment align) {
  // An item image, centred vertically, takes its width plus 2 pixels from the left of the cell.
  // The text is skipped when it is empty or when the image leaves no width.
  if (const Bitmap* image = itemImages_.image(content.image)) {
    const Size is = itemImages_.size;
    s.drawImage(image->view(), {cell.left, cell.top + (cell.height - is.height) / 2, is.width, is.height},
                image->bounds());
    cell.left += is.width + 2;
    cell.width -= is.width + 2;
  }
  if (!content.text.empty() && cell.width > 0) s.drawText(content.text, cell, options_.font, colour, cellFormat(align));
}

void ListView::paintItem(Surface& s, int i) {
  const ListItem& item = *model_.item(i);
  const Rect items = layout_.items();
  const bool grid = options_.view == ListViewType::kGrid;
  const int shift = options_.view == ListViewType::kReport ? layout_.horizontalOffset() : 0;
  // Item rectangles come from the layout relative to the items area; only report view adds the
  // horizontal scroll offset.
  const Rect r = layout_.itemRect(i).translated(items.left + shift, items.top);

  // The item's own colour comes first, else the list's colour. A hot or selected text colour set
  // in the options then overrides both.
  Colour colour = isSet(item.textColour) ? item.textColour : options_.textColour;
  const Rect fill = grid ? r.inset(1) : r;
  if (item.state == ItemState::kHot) {
    // Backgrounds left unset fall back to the theme colour, with a different alpha for hot and for
    // selected items.
    s.fillRect(fill, isSet(options_.hotBackground) ? options_.hotBackground : theme(51));
    if (isSet(options_.hotTextColour)) colour = options_.hotTextColour;
  } else if (item.state == ItemState::kSelected) {
    s.fillRect(fill, isSet(options_.selectedBackground) ? options_.selectedBackground : theme(102));
    if (isSet(options_.selectedTextColour)) colour = options_.selectedTextColour;
  }
  // The dashed focus box is drawn inside the fill, and only while this control has keyboard focus.
  if (host().focused() == this && i == model_.focusItem()) s.dashedRect(fill.inset(1), black(120));

  if (grid) {
    // The picture centred at the top of the cell, the text under it.
    Rect cell = r.inset(2);
    if (const Bitmap* image = itemImages_.image(item.first.image)) {
      const Size is = itemImages_.size;
      s.drawImage(image->view(), {cell.left + (cell.width - is.width) / 2, cell.top + 2, is.width, is.height},
                  image->bounds());
      cell.top += is.height + 2;
      cell.height -= is.height + 2;
    }
    s.drawText(item.first.text, cell, options_.font, colour, cellFormat(Alignment::kCentre));
    return;
  }
  const int indent = indentPixels(item);
  // List view draws only the first cell, indented and near-aligned, with no column layout.
  if (options_.view == ListViewType::kList) {
    drawCell(s, {r.left + 1 + indent, r.top + 1, r.width - 3 - indent, r.height - 2}, item.first, colour,
             Alignment::kNear);
    return;
  }
  int x = r.left;
  for (int c = 1; c <= model_.columnCount(); ++c) {
    const ListColumn& column = *model_.column(c);
    if (column.width <= 0) continue;
    // Each cell leaves 1 pixel on the left of its column and 2 on the right. Column 1 also loses
    // the indent and, with check boxes, kCheckShift: a 100-pixel column with a 16-pixel indent
    // leaves 97 - 16 - 18 = 63 pixels.
    Rect cell{x + 1, r.top + 1, column.width - 3, r.height - 2};
    x += column.width;
    if (c == 1) {
      cell.left += indent;
      cell.width -= indent;
      if (options_.checkBoxes) {
        cell.left += kCheckShift;
        cell.width -= kCheckShift;
        drawCheckBox(s, layout_.checkBoxRect(i, indent), item.checked);
      }
    }
    // Cells the item never had are skipped.
    const ListCell* content = item.cell(c);
    if (content) drawCell(s, cell, *content, colour, column.align);
  }
}

void ListView::paintGridLines(Surface& s, const ListLayout::Range& range) {
  const Rect items = layout_.items();
  // Column lines run down the last pixel of each column, in report view only, shifted by the
  // horizontal offset.
  if ((options_.gridLines & kGridColumnLines) && options_.view == ListViewType::kReport) {
    int x = items.left + layout_.horizontalOffset();
    for (int c = 1; c <= model_.columnCount(); ++c) {
      const int width = model_.column(c)->width;
      if (width <= 0) continue;
      x += width;
      s.line({x - 1, items.top}, {x - 1, items.bottom() - 1}, black(51));
    }
  }
  // Row lines run along the last pixel row of each visible item, in report and list views but not
  // in grid view.
  if ((options_.gridLines & kGridRowLines) && options_.view != ListViewType::kGrid) {
    const int shift = options_.view == ListViewType::kReport ? layout_.horizontalOffset() : 0;
    for (int i = range.first; i <= range.last; ++i) {
      const Rect r = layout_.itemRect(i).translated(items.left + shift, items.top);
      s.line({r.left, r.bottom() - 1}, {r.right() - 1, r.bottom() - 1}, black(51));
    }
  }
}

}  // namespace zul::toolkit
