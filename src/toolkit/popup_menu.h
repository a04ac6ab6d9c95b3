// A popup menu's entries, and the numbers of its window: size, placement at
// the cursor or beside a parent entry, and where each entry goes. Showing a
// menu (its window and message loop) is the platform's part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "toolkit/colour.h"
#include "toolkit/geometry.h"

namespace zul::toolkit {

class PopupMenu;

enum class MenuEntryKind { kCommand = 0, kSeparator = 1, kSubmenu = 2 };

enum class MenuEntryState { kNormal = 0, kDisabled = -1, kChecked = 4, kHidden = 5 };

// How choosing a command entry reaches the program.
enum class MenuDelivery { kCommand, kHandler };

struct MenuEntry {
  Text text;                      // "&" marks the mnemonic letter
  Bytes icon;                     // image bytes, empty: none
  MenuEntryState state = MenuEntryState::kNormal;
  MenuEntryKind kind = MenuEntryKind::kCommand;
  std::shared_ptr<PopupMenu> submenu;   // a Submenu entry's menu
  MenuDelivery delivery = MenuDelivery::kCommand;
  uint32_t command = 0;           // WM_COMMAND identifier (Command delivery)
  std::function<void()> handler;  // called with no arguments (Handler delivery)
  Colour textColour = kDefaultTextColour;
  int styleA = 0;                 // text-drawing style values
  int styleB = 0;
  Colour hotColour;               // background when hot; transparent: the theme colour
};

class PopupMenu {
 public:
  // Appends; returns the entry's number (from 1).
  int add(MenuEntry entry);
  bool remove(int entry);
  void removeAll() { entries_.clear(); }
  int count() const { return static_cast<int>(entries_.size()); }
  // Null outside 1 … count.
  const MenuEntry* entry(int entry) const;
  MenuEntry* entry(int entry);
  bool setState(int entry, MenuEntryState state);
  const std::vector<MenuEntry>& entries() const { return entries_; }

 private:
  std::vector<MenuEntry> entries_;
};

// Window height: 16 + 3 per separator + 22 per other entry, hidden ones left
// out.
int menuHeight(const PopupMenu& menu);
// Window width: a given width (above 0) of at least 50; otherwise the widest
// entry text (as `measure` gives it, pixels) + 50, + 15 with any submenu.
int menuWidth(const PopupMenu& menu, int givenWidth, const std::function<int(std::string_view)>& measure);

// Window rectangle of a root menu opened at the cursor (x, y): it opens to
// the left of the cursor when x + width − 5 passes the work area's right
// edge, above it when y + height passes the bottom.
Rect placeAtCursor(int x, int y, int width, int height, const Rect& workArea);
// Window rectangle of a submenu opened from the entry spanning `entryTop` …
// `entryBottom` (pixels within the parent window): right of the parent,
// overlapping it by 10, else left of it; moved up to end 7 below the entry
// when it would pass the bottom.
Rect placeSubmenu(const Rect& parentWindow, int entryTop, int entryBottom, int width, int height,
                     const Rect& workArea);

// Rectangle of each entry within a menu window `width` wide, in entry
// order; hidden entries get an empty rectangle.
std::vector<Rect> menuEntryRects(const PopupMenu& menu, int width);

// Command identifiers of the text boxes' context menu: the letters' codes.
inline constexpr uint32_t kMenuCut = 'X';
inline constexpr uint32_t kMenuCopy = 'C';
inline constexpr uint32_t kMenuPaste = 'V';
inline constexpr uint32_t kMenuSelectAll = 'A';

// The text boxes' common context menu: 剪切(&T), 复制(&C), 粘贴(&P), a
// separator, 全部选择(&A); entries 1, 2, 3 and 5.
PopupMenu makeTextBoxMenu();
// The one instance every text box shows, made on first use (the toolkit's
// start makes it).
PopupMenu& textBoxMenu();

}  // namespace zul::toolkit
