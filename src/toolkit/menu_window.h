// The inside of one popup menu window: a MenuList control per entry, the
// menu's background, hot entries, the 500 / 300 ms submenu timers, and what
// a click or a mnemonic key does. The platform makes the window (a layered
// top-level window with its own host and message loop) and carries out the
// actions this asks for: opening and closing submenu windows, closing the
// chain, delivering the chosen command.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/host.h"
#include "toolkit/image.h"
#include "toolkit/popup_menu.h"

namespace zul::toolkit {

class MenuWindow;

// What the platform does for a menu window.
class MenuActions {
 public:
  virtual ~MenuActions() = default;
  // Opens `entry`'s submenu beside it (placeSubmenu with the entry's
  // rectangle in this window's pixels).
  virtual void openSubmenu(MenuWindow& from, int entry, const Rect& entryRect) = 0;
  // Closes the submenu window open from `from`.
  virtual void closeSubmenu(MenuWindow& from) = 0;
  // A command entry was chosen: hide the chain, close it, then deliver the
  // entry (WM_COMMAND to the owner or the entry's handler).
  virtual void choose(const MenuEntry& entry) = 0;
  // Esc in this window.
  virtual void cancel(MenuWindow& from) = 0;
};

// The kind/tag of menu entries.
inline constexpr int32_t kMenuListKind = 20;

class MenuWindow {
 public:
  // Fills `host` (the menu window's, sized by menuWidth / menuHeight) with
  // the entries of `menu`, which outlives the window. `theme` is the theme
  // colour of the host that owns the chain's root; `iconColumn` the colour
  // given to show (transparent: the theme). `drawBackground`, when set,
  // replaces the panel and icon column.
  MenuWindow(Host& host, const PopupMenu& menu, Colour theme, Colour iconColumn, MenuActions& actions,
             std::function<void(Surface&, Size)> drawBackground = {});
  MenuWindow(const MenuWindow&) = delete;
  MenuWindow& operator=(const MenuWindow&) = delete;

  Host& host() const { return host_; }
  const PopupMenu& menu() const { return menu_; }
  // The entry whose submenu is open (0: none); the platform sets it when it
  // opens or closes one.
  int openEntry() const { return openEntry_; }
  void setOpenEntry(int entry);
  // The entry under the mouse (0: none).
  int hotEntry() const { return hotEntry_; }
  // The control of entry `entry`; null for a hidden entry or a bad number.
  Control* entryControl(int entry) const;

  // A key pressed in the window: Esc cancels, a letter chooses the entry
  // whose mnemonic it is. True when the key did something.
  bool key(int virtualKey);

  // Called by the entries.
  void entered(int entry);
  void left(int entry);
  void clicked(int entry);
  void timerExpired(int entry);
  Colour hotColour(const MenuEntry& entry) const;

 private:
  void drawBackground(Surface& s, Size client) const;

  Host& host_;
  const PopupMenu& menu_;
  Colour theme_;
  Colour iconColumn_;
  MenuActions& actions_;
  std::vector<Control*> entries_;  // one per menu entry, null for hidden ones
  std::vector<Rect> rects_;
  int hotEntry_ = 0;
  int openEntry_ = 0;
  int timerEntry_ = 0;  // whose timer runs
};

// One entry of a menu window.
class MenuList : public Control {
 public:
  MenuList(Host& host, const Rect& rect, MenuWindow& window, int entry, Image icon);

  int entry() const { return entry_; }
  bool hot() const { return hot_; }
  void setHot(bool hot);

  // How entries set their text: one line, ellipsis, "&" underlining.
  static TextFormat format();

  AccessibleRole accessibleRole() const override;
  uint32_t accessibleStates() const override;
  Text accessibleDefaultAction() const override;

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override;
  void paint(Surface& s) override;

 private:
  const MenuEntry& data() const { return *window_.menu().entry(entry_); }

  MenuWindow& window_;
  int entry_;
  Image icon_;
  bool hot_ = false;
};

}  // namespace zul::toolkit
