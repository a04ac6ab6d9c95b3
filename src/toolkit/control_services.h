// What the text and menu controls need of the platform beyond the Port:
// the clipboard, the system caret (which input methods and screen
// magnifiers follow), the input method, a clock for multiple clicks, and
// popup menus. Reached through Port::services(); a port without them gives
// an inert set (no clipboard text, menus never open).
#pragma once

#include <cstdint>
#include <functional>

#include "base/text.h"
#include "toolkit/clipboard.h"
#include "toolkit/colour.h"
#include "toolkit/geometry.h"

namespace zul::toolkit {

class Host;
class PopupMenu;
class Surface;

// Where and how a menu opens.
struct MenuPlacement {
  bool atCursor = true;  // at the mouse cursor; else at `at` (screen pixels)
  Point at;
  int width = 0;         // 0: from the entries' texts
  Colour iconColumn;     // transparent: the owner host's theme colour
  // Called for each menu window of the chain once its entries exist, with
  // its host and whether it opened at the cursor (the root) or beside an
  // entry (a submenu).
  std::function<void(Host& menu, bool atCursor)> onOpen;
  // Draws the menu's background in place of the panel and icon column.
  std::function<void(Surface& s, Size client)> drawBackground;
};

class ControlServices {
 public:
  virtual ~ControlServices() = default;

  virtual Clipboard& clipboard() = 0;

  // The window's system caret: made `size` big, placed at window pixels,
  // destroyed. It stays hidden; controls draw their own.
  virtual void createCaret(Size size) = 0;
  virtual void placeCaret(Point at) = 0;
  virtual void destroyCaret() = 0;

  // Detaches the window's input context and keeps it / attaches the kept
  // one again. Detaching twice keeps the first.
  virtual void detachInputMethod() = 0;
  virtual void attachInputMethod() = 0;
  // The result string (GCS_RESULTSTR) of the composition message being
  // handled, as GBK; empty when there is none.
  virtual Text inputMethodResult() = 0;

  // Milliseconds of a steady clock.
  virtual uint32_t nowMs() = 0;

  // Shows `menu` and returns when it is closed. The control under the mouse
  // cursor becomes the focused control first; a chosen command entry reaches
  // it as kCommand (wParam: the entry's command), a handler entry runs its
  // handler.
  virtual void showMenu(PopupMenu& menu, const MenuPlacement& placement) = 0;
};

// The set a port without its own gives.
ControlServices& inertServices();

}  // namespace zul::toolkit
