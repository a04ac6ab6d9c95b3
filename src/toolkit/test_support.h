// Helpers of the toolkit's native tests: a host on a fake port and a plain
// control that fills itself with one colour and logs what it receives.
#pragma once

#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/fake/fake_port.h"
#include "toolkit/host.h"

namespace zul::toolkit::testing {

// Events that tests of input sequences care about (not redraws, creation,
// composition questions).
inline bool isLogged(EventCode code) {
  switch (code) {
    case EventCode::kCreated:
    case EventCode::kDestroying:  // also sent when the fixture ends, after a test's log is gone
    case EventCode::kRedraw:
    case EventCode::kComposeSelf:
    case EventCode::kDisabledLook:
    case EventCode::kCapturesPress:
    case EventCode::kHasFocus:
    case EventCode::kMouseMove:
      return false;
    default:
      return true;
  }
}

class Solid : public Control {
 public:
  struct Options {
    Colour colour = Colour(0xFF0000FFu);
    bool focusable = false;
    bool capturesPress = true;
    ControlOptions base;
  };
  Solid(Host& host, const Rect& rect, std::string name, std::vector<std::string>* log, Options options)
      : Control(host, rect, options.base), name_(std::move(name)), log_(log), options_(options) {
    setFocusable(options.focusable);
  }
  Solid(Host& host, const Rect& rect, Colour colour) : Solid(host, rect, "", nullptr, withColour(colour)) {}

  static Options withColour(Colour c) {
    Options o;
    o.colour = c;
    return o;
  }
  void setColour(Colour c) {
    options_.colour = c;
    redraw();
  }

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override {
    if (log_ && isLogged(code)) log_->push_back(name_ + ":" + std::to_string(static_cast<int>(code)));
    if (code == EventCode::kCapturesPress) return options_.capturesPress ? 1 : kNotHandled;
    return Control::onEvent(code, w, l);
  }
  void paint(Surface& s) override { s.fillRect(localRect(), options_.colour); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  Options options_;
};

// A host attached to a fake window of the given size with a white
// background.
struct HostFixture {
  explicit HostFixture(Size client = {200, 100}, HostLook look = whiteLook())
      : port(client), host(port, nullptr, std::move(look)) {
    host.attached();
  }
  static HostLook whiteLook() {
    HostLook look;
    look.backgroundColour = Colour(0xFFFFFFFFu);
    return look;
  }
  void move(int x, int y) { host.mouseMessage(512, 0, {x, y}); }
  void press(int x, int y) { host.mouseMessage(513, 1, {x, y}); }
  void release(int x, int y) { host.mouseMessage(514, 0, {x, y}); }
  void doubleClick(int x, int y) { host.mouseMessage(515, 1, {x, y}); }
  void key(int virtualKey) { host.keyMessage(256, static_cast<WParam>(virtualKey), 0); }

  FakePort port;
  Host host;
};

}  // namespace zul::toolkit::testing
