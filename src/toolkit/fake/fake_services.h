// Control services without a platform, for the controls' native tests: a
// clipboard in memory, and a record of the caret, the input method and the
// menus shown.
#pragma once

#include <vector>

#include "toolkit/control_services.h"
#include "toolkit/fake/fake_port.h"
#include "toolkit/popup_menu.h"

namespace zul::toolkit {

class MemoryClipboard : public Clipboard {
 public:
  Text text() override { return content; }
  bool hasText() override { return !content.empty(); }
  bool setText(std::string_view text) override {
    content = Text(text);
    ++writes;
    return true;
  }

  Text content;
  int writes = 0;
};

class FakeServices : public ControlServices {
 public:
  Clipboard& clipboard() override { return memoryClipboard; }
  void createCaret(Size size) override {
    caretSize = size;
    caretAlive = true;
  }
  void placeCaret(Point at) override { caretAt = at; }
  void destroyCaret() override { caretAlive = false; }
  void detachInputMethod() override { inputMethodDetached = true; }
  void attachInputMethod() override { inputMethodDetached = false; }
  Text inputMethodResult() override { return composition; }
  uint32_t nowMs() override { return clockMs; }
  // Records the entries' states as shown; the menu closes at once.
  void showMenu(PopupMenu& menu, const MenuPlacement&) override { shownMenus.push_back(menu); }

  MemoryClipboard memoryClipboard;
  bool caretAlive = false;
  Size caretSize;
  Point caretAt;
  bool inputMethodDetached = false;
  Text composition;
  uint32_t clockMs = 1000;
  std::vector<PopupMenu> shownMenus;
};

// A fake port that has the services above.
class FakeServicesPort : public FakePort {
 public:
  using FakePort::FakePort;
  ControlServices& services() override { return fake; }
  FakeServices fake;
};

}  // namespace zul::toolkit
