/*
 * Keeps a menu's entries in a vector addressed by numbers from 1, and works out the menu window's
 * numbers from them: height and width from the visible entries, the placement of a root menu at
 * the cursor or of a submenu beside its parent, and each entry's rectangle. menuHeight and
 * menuEntryRects step through the entries with the same constants, so the last visible entry's
 * bottom plus kMargin equals the height. textBoxMenu builds the text boxes' menu on its first call
 * and hands out that one instance afterwards.
 */
#include "toolkit/popup_menu.h"

#include <algorithm>

namespace zul::toolkit {
namespace {

constexpr int kMargin = 8;          // from the window's edge to the entries
constexpr int kEntryHeight = 22;
constexpr int kSeparatorHeight = 3;
constexpr int kSeparatorLeft = 33;  // right of the icon column

}  // namespace

// Returns the count after the push, so the new entry's number is the new count: adding to an empty
// menu returns 1.
int PopupMenu::add(MenuEntry entry) {
  entries_.push_back(std::move(entry));
  return count();
}

// The range check lives in entry(); the vector index is one less than the number, and every later
// entry moves down one number.
bool PopupMenu::remove(int entry) {
  if (!this->entry(entry)) return false;
  entries_.erase(entries_.begin() + (entry - 1));
  return true;
}

const MenuEntry* PopupMenu::entry(int entry) const {
  if (entry < 1 || entry > count()) return nullptr;
  return &entries_[static_cast<size_t>(entry - 1)];
}

// Forwards to the const overload so the range check is written once; casting the const away is
// allowed because this object is not const.
MenuEntry* PopupMenu::entry(int entry) {
  return const_cast<MenuEntry*>(static_cast<const PopupMenu*>(this)->entry(entry));
}

// A number outside 1 … count changes nothing and returns false.
bool PopupMenu::setState(int entry, MenuEntryState state) {
  MenuEntry* e = this->entry(entry);
  if (e) e->state = state;
  return e != nullptr;
}

int menuHeight(const PopupMenu& menu) {
  int height = 2 * kMargin;
  for (const MenuEntry& e : menu.entries()) {
    if (e.state == MenuEntryState::kHidden) continue;
    height += e.kind == MenuEntryKind::kSeparator ? kSeparatorHeight : kEntryHeight;
  }
  return height;
}

// A given width below 50 is raised to 50; 0 or less measures instead. Hidden entries and
// separators add no text, and one submenu entry adds 15. Example: "abc" at 10 pixels per byte
// gives 30 + 50 = 80; a menu with no visible text gives 50.
int menuWidth(const PopupMenu& menu, int givenWidth, const std::function<int(std::string_view)>& measure) {
  if (givenWidth > 0) return std::max(givenWidth, 50);
  int widest = 0;
  bool submenu = false;
  for (const MenuEntry& e : menu.entries()) {
    if (e.state == MenuEntryState::kHidden || e.kind == MenuEntryKind::kSeparator) continue;
    widest = std::max(widest, measure(e.text));
    submenu = submenu || e.kind == MenuEntryKind::kSubmenu;
  }
  return widest + 50 + (submenu ? 15 : 0);
}

Rect placeAtCursor(int x, int y, int width, int height, const Rect& workArea) {
  // Only the right and bottom edges are checked. With the right edge at 1024 and width 100, x 930
  // gives 1025 > 1024, so the menu's left becomes 830; x 929 gives 1024 and stays at 929.
  const int left = x + width - 5 > workArea.right() ? x - width : x;
  // Opening upward puts the bottom 5 pixels below the cursor: y 700, height 107 gives top 598.
  const int top = y + height > workArea.bottom() ? y - height + 5 : y;
  return {left, top, width, height};
}

Rect placeSubmenu(const Rect& parentWindow, int entryTop, int entryBottom, int width, int height,
                     const Rect& workArea) {
  // The submenu overlaps the parent by 10; on the left side its right edge sits 10 inside the
  // parent's left edge.
  int left = parentWindow.right() - 10;
  if (left + width > workArea.right()) left = parentWindow.left - width + 10;
  // entryTop is relative to the parent window. The submenu starts 7 above the entry, or is moved
  // up so that it ends 7 below the entry's bottom: parent top 650, entryBottom 52, height 80 give
  // 629.
  int top = parentWindow.top + entryTop - 7;
  if (top + height > workArea.bottom()) top = parentWindow.top + entryBottom + 7 - height;
  return {left, top, width, height};
}

// A hidden entry still gets a slot, so rects[i] always belongs to entry i + 1. Separators run from
// kSeparatorLeft to kMargin short of the right edge: width 120 gives 79.
std::vector<Rect> menuEntryRects(const PopupMenu& menu, int width) {
  std::vector<Rect> rects;
  rects.reserve(menu.entries().size());
  int y = kMargin;
  for (const MenuEntry& e : menu.entries()) {
    if (e.state == MenuEntryState::kHidden) {
      rects.push_back({});
    } else if (e.kind == MenuEntryKind::kSeparator) {
      rects.push_back({kSeparatorLeft, y, width - kSeparatorLeft - kMargin, kSeparatorHeight});
      y += kSeparatorHeight;
    } else {
      rects.push_back({kMargin, y, width - 2 * kMargin, kEntryHeight});
      y += kEntryHeight;
    }
  }
  return rects;
}

// Command entries keep the default kind and state, so only text and identifier are set.
PopupMenu makeTextBoxMenu() {
  const auto command = [](const char* text, uint32_t id) {
    MenuEntry e;
    e.text = text;
    e.command = id;
    return e;
  };
  PopupMenu menu;
  menu.add(command("\xBC\xF4\xC7\xD0(&T)", kMenuCut));            // 剪切
  menu.add(command("\xB8\xB4\xD6\xC6(&C)", kMenuCopy));           // 复制
  menu.add(command("\xD5\xB3\xCC\xF9(&P)", kMenuPaste));          // 粘贴
  MenuEntry separator;
  separator.kind = MenuEntryKind::kSeparator;
  menu.add(std::move(separator));
  menu.add(command("\xC8\xAB\xB2\xBF\xD1\xA1\xD4\xF1(&A)", kMenuSelectAll));  // 全部选择
  return menu;
}

// The static is initialised on the first call and lives until the program ends; every caller gets
// the same object, so a setState through one caller is seen by all.
PopupMenu& textBoxMenu() {
  static PopupMenu menu = makeTextBoxMenu();
  return menu;
}

}  // namespace zul::toolkit
