/*
 * Runs popup menus as a chain of top-level windows. showPopupMenu builds a MenuChain on its stack,
 * and run opens the root window and pumps messages until that window is gone. Each window made by
 * open gets a HostWindow whose message hook calls back into the chain, and a MenuWindow that calls
 * openSubmenu, closeSubmenu, choose and cancel. levels_ lists the open windows from the root down.
 * Window properties link each window to its root, its open submenu and the active entry, and
 * forget unlinks them as each window is destroyed.
 */
#include "toolkit/win32/popup_menu_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/wide.h"
#include "toolkit/menu_window.h"
#include "toolkit/surface_text_measure.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"

namespace zul::toolkit::win32 {
namespace {

constexpr wchar_t kRootProperty[] = L"Ex_DirectUI_Host";
constexpr wchar_t kSubProperty[] = L"Ex_DirectUI_Sub";
constexpr wchar_t kActiveEntryProperty[] = L"Ex_DirectUI_Act";
constexpr wchar_t kEventProperty[] = L"Ex_DirectUI_Event";
constexpr wchar_t kColumnProperty[] = L"Ex_DirectUI_pWnd";
constexpr LONG_PTR kMenuFlag = 1;

bool registerMenuClass(HINSTANCE instance) {
  // The class is registered once per process. An existing class of the same name counts as
  // success; a failed first try is remembered and never retried.
  static const bool registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

Rect workArea() {
  RECT r{};
  // When the work area cannot be read, the whole primary screen is used.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Edges become left, top, width and height; a work area from 0,0 to 1920,1040 gives a width of
  // 1920 and a height of 1040.
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void removeMenuProperties(HWND window) {
  for (const wchar_t* name : {kRootProperty, kSubProperty, kActiveEntryProperty, kEventProperty, kColumnProperty}) {
    RemovePropW(window, name);
  }
}

class MenuChain : public MenuActions {
 public:
  MenuChain(Toolkit& toolkit, HWND owner, const MenuPlacement& placement)
      : toolkit_(toolkit), owner_(owner), placement_(placement) {
    HostWindow* ownerHost = HostWindow::of(owner);
    // When the owner has no host, the menu uses mid grey and has no measuring surface, so entry
    // widths come from the screen font alone.
    theme_ = ownerHost ? ownerHost->host().themeColour() : Colour(0xFF808080u);
    if (ownerHost) measuring_ = std::make_unique<MeasuringSurface>(ownerHost->host().port());
  }

  // Opens the root menu at the cursor (or the placement's point), gives the
  // owner's control under the cursor the focus, and runs until the chain is
  // gone.
  void run(const PopupMenu& menu) {
    POINT cursor{};
    GetCursorPos(&cursor);
    Control* target = nullptr;
    if (HostWindow* ownerHost = HostWindow::of(owner_)) {
      POINT client = cursor;
      ScreenToClient(owner_, &client);
      // The control found here gets the focus and becomes the target later sent with WM_COMMAND.
      target = ownerHost->host().controlAt({client.x, client.y});
      if (target) SendMessageW(owner_, kSetFocusMessage, reinterpret_cast<WPARAM>(target), 0);
    }
    const Point at = placement_.atCursor ? Point{cursor.x, cursor.y} : placement_.at;
    const Size size = sizeOf(menu);
    // The root is owned by the chain's owner, and each submenu by the menu window it opens from;
    // forget relies on this through GW_OWNER.
    const HWND root = open(menu, placeAtCursor(at.x, at.y, size.width, size.height, workArea()), owner_);
    if (!root) return;
    SetPropW(root, kEventProperty, target);
    target_ = target;
    // A nested message loop: run returns only once the root window is destroyed, and destroying
    // the root also destroys the submenu windows it owns.
    while (IsWindow(root)) {
      MSG msg;
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      // WM_QUIT (0) is posted again so the outer loop still sees it after the menu closes; an
      // error (-1) also closes the menu.
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        DestroyWindow(root);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  void openSubmenu(MenuWindow& from, int entry, const Rect& entryRect) override {
    const MenuEntry* e = from.menu().entry(entry);
    const HWND parent = windowOf(from);
    if (!e || !e->submenu || !parent) return;
    RECT pr{};
    GetWindowRect(parent, &pr);
    const Size size = sizeOf(*e->submenu);
    // The submenu is placed against the parent window's screen rectangle and the vertical extent
    // of the entry it opens from.
    const Rect placed = placeSubmenu({pr.left, pr.top, pr.right - pr.left, pr.bottom - pr.top}, entryRect.top,
                                     entryRect.bottom(), size.width, size.height, workArea());
    const HWND sub = open(*e->submenu, placed, parent);
    if (!sub) return;
    // The properties and the open-entry mark are set only after the submenu window exists; forget
    // removes them when that window is destroyed.
    SetPropW(parent, kSubProperty, sub);
    SetPropW(parent, kActiveEntryProperty, from.entryControl(entry));
    from.setOpenEntry(entry);
  }

  void closeSubmenu(MenuWindow& from) override {
    const HWND parent = windowOf(from);
    // Destroying the submenu runs its WM_DESTROY hook, which clears the parent's properties; any
    // submenu of its own goes with it because it is owned.
    if (const auto sub = static_cast<HWND>(GetPropW(parent, kSubProperty))) DestroyWindow(sub);
  }

  void choose(const MenuEntry& entry) override {
    const MenuEntry chosen = entry;  // the windows holding `entry` go now
    for (const Level& level : levels_) ShowWindow(level.window, SW_HIDE);
    SetForegroundWindow(owner_);
    // The close is posted rather than done here, so the hidden windows stay alive while the
    // command or handler below runs.
    if (!levels_.empty()) PostMessageW(levels_.front().window, WM_CLOSE, 0, 0);
    if (chosen.delivery == MenuDelivery::kCommand) {
      // The target control from run goes in lParam; it is null when no control was under the
      // cursor.
      SendMessageW(owner_, WM_COMMAND, chosen.command, reinterpret_cast<LPARAM>(target_));
    } else if (chosen.handler) {
      chosen.handler();
    }
  }

  // Only the window that asked is closed; WM_CLOSE reaches hook, which destroys it along with its
  // owned submenus.
  void cancel(MenuWindow& from) override { PostMessageW(windowOf(from), WM_CLOSE, 0, 0); }

 private:
  struct Level {
    HWND window;
    std::unique_ptr<MenuWindow> menu;
  };

  // Entry texts are measured on a screen device context with its own font,
  // which on Windows is wider than the menu's and leaves room to spare. Where
  // it is narrower (Wine), the width the entry's own drawing takes counts,
  // with a few pixels for GDI+'s hinting, so that no entry text is cut.
  Size sizeOf(const PopupMenu& menu) const {
    const HDC screen = GetDC(nullptr);
    const auto measure = [this, screen](std::string_view text) {
      const std::wstring wide = zul::win32::toWide(text);
      SIZE size{};
      if (screen) GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
      // The +8 is the few pixels left for hinting; without a measuring surface, drawn is 0 and
      // only the screen extent counts.
      const int drawn = measuring_ ? measuring_->surface().measureText(Text(text), Font{}, 0, MenuList::format()).width + 8 : 0;
      return std::max(static_cast<int>(size.cx), drawn);
    };
    const Size size{menuWidth(menu, placement_.width, measure), menuHeight(menu)};
    if (screen) ReleaseDC(nullptr, screen);
    return size;
  }

  HWND windowOf(const MenuWindow& menu) const {
    for (const Level& level : levels_) {
      // Looks up a menu by MenuWindow identity; a retired menu is no longer in levels_, maps to
      // null, and openSubmenu then ignores it.
      if (level.menu.get() == &menu) return level.window;
    }
    return nullptr;
  }

  HWND open(const PopupMenu& menu, const Rect& at, HWND ownerWindow) {
    if (!registerMenuClass(toolkit_.instance())) return nullptr;
    TopWindowOptions o;
    o.owner = ownerWindow;
    o.left = at.left;
    o.top = at.top;
    o.width = at.width;
    o.height = at.height;
    o.style = WS_POPUP;
    o.extendedStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    o.className = kMenuWindowClass;
    // The window stays hidden until the host, the properties and the hook below are set up.
    o.show = Showing::kLater;
    const HWND window = CreateTopWindow(toolkit_.instance(), o);
    if (!window) return nullptr;
    AttachOptions attach;
    attach.alpha = 255;  // layered: the soft edge around the panel shows what is behind
    attach.dragByBackground = false;
    attach.themeColour = theme_;
    HostWindow* hw = AttachHost(toolkit_, window, attach);
    // Without a host, the new window is destroyed and open returns null.
    if (!hw) {
      DestroyWindow(window);
      return nullptr;
    }
    // Every window, the root included, points at the root through kRootProperty; hook uses this to
    // tell chain windows from other windows when the menu loses activation.
    const HWND root = levels_.empty() ? window : levels_.front().window;
    SetPropW(window, kFlagsProperty, reinterpret_cast<HANDLE>(kMenuFlag));
    SetPropW(window, kRootProperty, root);
    // The icon-column colour's ARGB value is stored in the property handle itself.
    SetPropW(window, kColumnProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(placement_.iconColumn.argb)));
    levels_.push_back({window, std::make_unique<MenuWindow>(hw->host(), menu, theme_, placement_.iconColumn, *this,
                                                            placement_.drawBackground)});
    // The second argument is true only for the root, whose owner is the chain's owner.
    if (placement_.onOpen) placement_.onOpen(hw->host(), ownerWindow == owner_);
    // The hook captures this. The chain outlives its windows, because run keeps looping until the
    // root, and with it every owned submenu, is destroyed.
    hw->setMessageHook([this](HWND w, UINT message, WPARAM wp, LPARAM lp) { return hook(w, message, wp, lp); });
    ShowWindow(window, SW_SHOW);
    // The newest window takes the foreground, so key presses reach its hook and activating any
    // window outside the chain closes the chain.
    SetForegroundWindow(window);
    return window;
  }

  LRESULT hook(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_KEYDOWN:
        for (const Level& level : levels_) {
          // A key goes to the MenuWindow of the window receiving it. A handled key ends there with
          // 0; any other key passes on to the host.
          if (level.window == window) return level.menu->key(static_cast<int>(w)) ? 0 : HostWindow::kPassOn;
        }
        return HostWindow::kPassOn;
      case WM_ACTIVATE: {
        const auto other = reinterpret_cast<HWND>(l);
        // Losing activation closes the whole chain unless the newly active window carries the root
        // property, that is, unless it is another menu window; a null window also closes the
        // chain.
        if (LOWORD(w) == WA_INACTIVE && (!other || !GetPropW(other, kRootProperty)) && !levels_.empty()) {
          PostMessageW(levels_.front().window, WM_CLOSE, 0, 0);
        }
        return HostWindow::kPassOn;
      }
      case WM_CLOSE:
        // No closing fade: a menu goes at once.
        DestroyWindow(window);
        return 0;
      case WM_DESTROY:
        // forget runs first, and the message then passes on to the host's own handling of
        // WM_DESTROY.
        forget(window);
        return HostWindow::kPassOn;
      default:
        return HostWindow::kPassOn;
    }
  }

  // The window is being destroyed: the menu it was opened from forgets it.
  // Its MenuWindow is kept until the chain ends, as its entries may still
  // hear of the mouse while their host goes.
  void forget(HWND window) {
    // A submenu's owner is the window it was opened from, so only that level's properties and open
    // entry are cleared.
    const HWND parent = GetWindow(window, GW_OWNER);
    for (size_t i = 0; i < levels_.size(); ++i) {
      if (levels_[i].window == parent && GetPropW(parent, kSubProperty) == window) {
        RemovePropW(parent, kSubProperty);
        RemovePropW(parent, kActiveEntryProperty);
        levels_[i].menu->setOpenEntry(0);
      }
    }
    for (size_t i = 0; i < levels_.size(); ++i) {
      if (levels_[i].window != window) continue;
      retired_.push_back(std::move(levels_[i].menu));
      // Erasing shifts the later levels down, so levels_ stays in order from the root down.
      levels_.erase(levels_.begin() + static_cast<ptrdiff_t>(i));
      break;
    }
    removeMenuProperties(window);
  }

  Toolkit& toolkit_;
  HWND owner_;
  MenuPlacement placement_;
  Colour theme_;
  std::unique_ptr<MeasuringSurface> measuring_;
  Control* target_ = nullptr;
  std::vector<Level> levels_;  // the root first, each submenu after its parent
  // The menus of destroyed windows are freed only when the chain itself is destroyed at the end of
  // showPopupMenu.
  std::vector<std::unique_ptr<MenuWindow>> retired_;
};

}  // namespace

void showPopupMenu(Toolkit& toolkit, HWND owner, PopupMenu& menu, const MenuPlacement& placement) {
  // The chain lives in this stack frame for the whole nested loop, so the hooks that capture it
  // stay valid.
  MenuChain chain(toolkit, owner, placement);
  chain.run(menu);
}

}  // namespace zul::toolkit::win32
