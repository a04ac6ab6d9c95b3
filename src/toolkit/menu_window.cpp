/*
 * Builds one MenuList control per visible entry of a PopupMenu inside the menu window's host, and
 * draws the window's background unless a callback replaces it. Each entry forwards its mouse,
 * click and timer events to the MenuWindow, which tracks three entry numbers (hot, open, timer)
 * and asks MenuActions to open, close or choose. Each timer is keyed by the entry control's own
 * timer id, and only one runs at a time. The platform reports an opened or closed submenu back
 * through setOpenEntry, and a MenuList repaints from the PopupMenu entry that its number selects.
 */
#include "toolkit/menu_window.h"

#include "toolkit/control_timer.h"

namespace zul::toolkit {
namespace {

constexpr uint32_t kOpenDelayMs = 500;   // resting on a submenu entry opens it
constexpr uint32_t kSwitchDelayMs = 300; // after another entry's submenu closed
constexpr int kEscapeKey = 27;

constexpr Colour black(uint8_t alpha) { return Colour::fromArgb(alpha, 0, 0, 0); }
constexpr Colour white(uint8_t alpha) { return Colour::fromArgb(alpha, 255, 255, 255); }

// A colour whose argb is zero counts as not given; this is how iconColumn and an entry's hotColour
// fall back to the theme.
bool isSet(Colour c) { return c.argb != 0; }

}  // namespace

MenuWindow::MenuWindow(Host& host, const PopupMenu& menu, Colour theme, Colour iconColumn, MenuActions& actions,
                       std::function<void(Surface&, Size)> drawBackground)
    : host_(host), menu_(menu), theme_(theme), iconColumn_(isSet(iconColumn) ? iconColumn : theme), actions_(actions) {
  if (drawBackground) {
    host_.setDrawCallback(std::move(drawBackground));
  } else {
    host_.setDrawCallback([this](Surface& s, Size client) { this->drawBackground(s, client); });
  }
  // One rectangle per entry, hidden ones included, so rects_[i - 1] belongs to entry i.
  rects_ = menuEntryRects(menu_, host_.clientSize().width);
  for (int i = 1; i <= menu_.count(); ++i) {
    const MenuEntry& e = *menu_.entry(i);
    if (e.state == MenuEntryState::kHidden) {
      // The null slot keeps entries_[i - 1] aligned with entry number i when an earlier entry is
      // hidden.
      entries_.push_back(nullptr);
      continue;
    }
    Image icon = e.icon.empty() ? Image{} : host_.port().decodeImage(e.icon, ImageSignature::kPresent);
    // The entry is created with no parent control, as a top-level control of the host, and is told
    // its own entry number.
    MenuList& list = host_.create<MenuList>(nullptr, rects_[static_cast<size_t>(i - 1)], *this, i, std::move(icon));
    list.setDisabled(e.state == MenuEntryState::kDisabled);
    entries_.push_back(&list);
  }
  const Size client = host_.clientSize();
  // Composes the whole client area once, so the background and every entry appear together.
  host_.requestCompose({0, 0, client.width, client.height});
}

Control* MenuWindow::entryControl(int entry) const {
  // Entry numbers start at 1; 0, which the hot, open and timer fields use for none, and any number
  // past the end give null, so callers pass those fields without checking.
  return entry >= 1 && static_cast<size_t>(entry) <= entries_.size() ? entries_[static_cast<size_t>(entry - 1)] : nullptr;
}

Colour MenuWindow::hotColour(const MenuEntry& entry) const {
  return isSet(entry.hotColour) ? entry.hotColour : theme_.withAlpha(225);
}

void MenuWindow::setOpenEntry(int entry) {
  // Both the old and the new entry are redrawn, because paint shows the open entry as hot.
  const int was = openEntry_;
  openEntry_ = entry;
  for (int e : {was, entry}) {
    if (Control* c = entryControl(e)) c->redraw();
  }
}

void MenuWindow::entered(int entry) {
  // When the mouse moves straight onto another entry, the old one is sent a leave first so it
  // drops its hot look.
  if (Control* was = entryControl(hotEntry_); was && hotEntry_ != entry) was->deliver(EventCode::kMouseLeft);
  hotEntry_ = entry;
  if (auto* list = static_cast<MenuList*>(entryControl(entry))) list->setHot(true);
  // Stopping the previous entry's timer before starting this one keeps a single timer running.
  if (Control* running = entryControl(timerEntry_)) host_.port().stopTimer(ownTimerId(*running));
  timerEntry_ = entry;
  if (Control* c = entryControl(entry)) host_.port().startTimer(ownTimerId(*c), kOpenDelayMs);
}

void MenuWindow::left(int entry) {
  if (auto* list = static_cast<MenuList*>(entryControl(entry))) list->setHot(false);
  if (hotEntry_ == entry) hotEntry_ = 0;
}

// Expiry stops the timer, so it fires once per start. If another entry's submenu is open, it is
// closed and this entry retries after 300 ms. Only then does a submenu entry open, which gives the
// close-then-open sequence.
void MenuWindow::timerExpired(int entry) {
  Control* c = entryControl(entry);
  if (!c) return;
  host_.port().stopTimer(ownTimerId(*c));
  if (timerEntry_ == entry) timerEntry_ = 0;
  if (openEntry_ != 0 && openEntry_ != entry) {
    actions_.closeSubmenu(*this);
    timerEntry_ = entry;
    host_.port().startTimer(ownTimerId(*c), kSwitchDelayMs);
    return;
  }
  // A submenu that is already open from this entry is left alone, and command entries open
  // nothing.
  if (menu_.entry(entry)->kind == MenuEntryKind::kSubmenu && openEntry_ != entry) {
    actions_.openSubmenu(*this, entry, rects_[static_cast<size_t>(entry - 1)]);
  }
}

void MenuWindow::clicked(int entry) {
  const MenuEntry* e = menu_.entry(entry);
  // A bad number or a disabled entry does nothing.
  if (!e || e->state == MenuEntryState::kDisabled) return;
  switch (e->kind) {
    case MenuEntryKind::kCommand:
      actions_.choose(*e);
      break;
    case MenuEntryKind::kSubmenu:
      // Clicking the entry whose submenu is already open keeps it open. Any other open submenu is
      // closed first.
      if (openEntry_ != entry) {
        if (openEntry_ != 0) actions_.closeSubmenu(*this);
        actions_.openSubmenu(*this, entry, rects_[static_cast<size_t>(entry - 1)]);
      }
      break;
    case MenuEntryKind::kSeparator:
      break;
  }
}

bool MenuWindow::key(int virtualKey) {
  if (virtualKey == kEscapeKey) {
    actions_.cancel(*this);
    return true;
  }
  // Only digits and uppercase letters are tried; the key is passed to the host as a one-character
  // text, and the result is whether the host found a mnemonic for it.
  const bool letter = (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z');
  return letter && host_.mnemonic(Text(1, static_cast<char>(virtualKey)));
}

void MenuWindow::drawBackground(Surface& s, Size client) const {
  s.clear(kTransparent);
  // The panel sits 6 pixels in from each edge, leaving room for the soft edge; in a 140-pixel-wide
  // window it spans x 6 to 133.
  const Rect panel{6, 6, client.width - 12, client.height - 12};
  // A soft edge, darkest next to the panel.
  const uint8_t shade[] = {35, 15, 5};
  // Ring i is the panel grown by i + 1 pixels with diameter 7 + 3i, so rings 1, 2 and 3 pixels out
  // get alpha 35, 15 and 5.
  for (int i = 0; i < 3; ++i) s.outlineRoundRect(panel.inset(-(i + 1)), 7 + 3 * i, black(shade[i]));
  s.fillRoundRect(panel, 4, white(234));
  s.outlineRoundRect(panel, 4, black(125));
  // The column starts 2 pixels inside the panel and is 24 wide, behind the entries' icon squares.
  const Rect column{8, 8, 24, client.height - 16};
  s.fillRoundRect(column, 3, iconColumn_.withAlpha(102));
  s.outlineRoundRect(column, 3, iconColumn_.withAlpha(51));
}

// ----- MenuList

TextFormat MenuList::format() {
  TextFormat f;
  f.vertical = Alignment::kCentre;
  f.wrapping = Wrapping::kSingleLine;
  f.trimming = Trimming::kEllipsisCharacter;
  f.hotkey = Hotkey::kShow;
  return f;
}

MenuList::MenuList(Host& host, const Rect& rect, MenuWindow& window, int entry, Image icon)
    : Control(host, rect, [] {
        ControlOptions o;
        o.kind = kMenuListKind;
        return o;
      }()),
      window_(window),
      entry_(entry),
      icon_(std::move(icon)) {
  // The text carries the "&" mnemonic, which the host's key handling finds.
  if (data().kind != MenuEntryKind::kSeparator) setText(data().text);
}

void MenuList::setHot(bool hot) {
  if (hot == hot_) return;
  hot_ = hot;
  redraw();
}

AccessibleRole MenuList::accessibleRole() const {
  return data().kind == MenuEntryKind::kSeparator ? AccessibleRole::kSeparator : AccessibleRole::kMenuItem;
}

uint32_t MenuList::accessibleStates() const {
  uint32_t states = 0;
  if (data().state == MenuEntryState::kChecked) states |= kAccessibleChecked;
  if (hot_) states |= kAccessibleHot;
  return states;
}

Text MenuList::accessibleDefaultAction() const {
  switch (data().kind) {
    case MenuEntryKind::kCommand:
      return "\xD6\xB4\xD0\xD0";  // 执行
    case MenuEntryKind::kSubmenu:
      return "\xB4\xF2\xBF\xAA";  // 打开
    case MenuEntryKind::kSeparator:
      break;
  }
  return {};
}

int32_t MenuList::onEvent(EventCode code, WParam w, LParam l) {
  switch (code) {
    case EventCode::kCapturesPress:
      // A separator declines to capture the press, so the press is not taken by the entry; other
      // entries capture it.
      return data().kind == MenuEntryKind::kSeparator ? kNotHandled : 1;
    case EventCode::kMouseEntered:
      window_.entered(entry_);
      return 0;
    case EventCode::kMouseLeft:
      window_.left(entry_);
      return 0;
    case EventCode::kClick:
      window_.clicked(entry_);
      return 0;
    case EventCode::kTimer:
      window_.timerExpired(entry_);
      return 0;
    default:
      return Control::onEvent(code, w, l);
  }
}

void MenuList::paint(Surface& s) {
  const MenuEntry& e = data();
  const Rect all = localRect();
  if (e.kind == MenuEntryKind::kSeparator) {
    // The rule is one pixel down and stops 3 pixels short of the right edge.
    s.line({0, 1}, {width() - 3, 1}, fromWindowsColour(0xCCC3B7, 254));
    return;
  }
  // An entry also looks hot while its submenu is open, even when the mouse has left it.
  const bool hot = hot_ || window_.openEntry() == entry_;
  Colour textColour = e.textColour;
  if (hot) {
    const Colour fill = window_.hotColour(e);
    s.fillRect(all, fill);
    // The outline uses 82 percent of the fill's alpha: a default hot fill at alpha 225 gives 225 *
    // 82 / 100 = 184.
    s.outlineRect(all, fill.withAlpha(static_cast<uint8_t>(fill.alpha() * 82 / 100)));
    // The text colour is chosen to contrast with the fill, and the tick and arrow below follow the
    // same choice.
    textColour = isDark(fill) ? white(255) : black(230);
  }
  // Icon, or the check mark of a checked entry, centred in a 20-pixel square.
  const Rect square{2, 1, 20, 20};
  // A checked entry draws the tick in place of its icon, and the tick's points lie inside the
  // 20-pixel square.
  if (e.state == MenuEntryState::kChecked) {
    const Point tick[] = {{7, 11}, {10, 14}, {16, 7}};
    s.line(tick[0], tick[1], textColour, 2);
    s.line(tick[1], tick[2], textColour, 2);
  } else if (!icon_.empty()) {
    // The clip crops icons larger than the square. A 16-pixel icon is offset (20 - 16) / 2 = 2,
    // landing at x 4, y 3; a 24-pixel icon is offset -2 and loses 2 pixels per side.
    ClipScope clip(s, square);
    const Rect to{square.left + (square.width - icon_.width()) / 2, square.top + (square.height - icon_.height()) / 2,
                  icon_.width(), icon_.height()};
    s.drawImage(icon_.frame(0).view(), to, icon_.frame(0).bounds());
  }
  const bool submenu = e.kind == MenuEntryKind::kSubmenu;
  // The text starts at x 30, past the icon column. Submenu entries give up 12 pixels on the right
  // for the arrow.
  const Rect text{30, 1, width() - 30 - (submenu ? 12 : 0), height()};
  s.drawText(e.text, text, Font{}, textColour, format());
  if (submenu) {
    // The arrow's tip is 5 pixels in from the right edge, and its base is 3 pixels back and 6
    // pixels tall.
    const int tip = width() - 5, mid = height() / 2;
    const Point arrow[] = {{tip, mid}, {tip - 3, mid - 3}, {tip - 3, mid + 3}};
    s.fillPolygon(arrow, 3, hot ? white(230) : black(120));
  }
}

}  // namespace zul::toolkit
