/*
 * Supplies the inert control services: a clipboard that never has text and refuses writes, caret,
 * input-method and menu calls that do nothing, and a clock stuck at 0. One shared instance serves
 * every port that does not override Port::services.
 */
#include "toolkit/control_services.h"

#include "toolkit/port.h"

namespace zul::toolkit {
namespace {

class NoClipboard : public Clipboard {
 public:
  Text text() override { return {}; }
  bool hasText() override { return false; }
  bool setText(std::string_view) override { return false; }
};

class InertServices : public ControlServices {
 public:
  Clipboard& clipboard() override { return clipboard_; }
  void createCaret(Size) override {}
  void placeCaret(Point) override {}
  void destroyCaret() override {}
  void detachInputMethod() override {}
  void attachInputMethod() override {}
  Text inputMethodResult() override { return {}; }
  uint32_t nowMs() override { return 0; }
  void showMenu(PopupMenu&, const MenuPlacement&) override {}

 private:
  NoClipboard clipboard_;
};

}  // namespace

ControlServices& inertServices() {
  // Built on first call and shared by every caller.
  static InertServices services;
  return services;
}

ControlServices& Port::services() { return inertServices(); }

}  // namespace zul::toolkit
