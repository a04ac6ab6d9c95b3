// A host on a fake port with control services, for the tests of the
// controls that use them (text boxes, menus).
#pragma once

#include "toolkit/control_timer.h"
#include "toolkit/fake/fake_services.h"
#include "toolkit/test_support.h"

namespace zul::toolkit::testing {

struct ServicesHostFixture {
  explicit ServicesHostFixture(Size client = {300, 200}, HostLook look = HostFixture::whiteLook())
      : port(client), host(port, nullptr, std::move(look)) {
    host.attached();
  }
  void move(int x, int y, WParam buttons = 0) { host.mouseMessage(512, buttons, {x, y}); }
  void press(int x, int y) { host.mouseMessage(513, 1, {x, y}); }
  void release(int x, int y) { host.mouseMessage(514, 0, {x, y}); }
  void doubleClick(int x, int y) { host.mouseMessage(515, 1, {x, y}); }
  void rightClick(int x, int y) {
    host.mouseMessage(516, 2, {x, y});
    host.mouseMessage(517, 0, {x, y});
  }
  void wheel(int x, int y, int delta) {
    // The wheel delta goes in wParam's high 16 bits. Casting through uint16_t keeps a negative
    // delta such as −120 as its 16-bit two's complement instead of sign-extending it over the
    // whole word.
    host.mouseMessage(522, static_cast<WParam>(static_cast<uint16_t>(delta)) << 16, {x, y});
  }
  void key(int virtualKey) { host.keyMessage(256, static_cast<WParam>(virtualKey), 0); }
  void chord(int modifier, int virtualKey) {
    // The modifier is held only while the key message is handled, so keyHeld reports it during
    // that handling and not after.
    port.holdKey(modifier, true);
    key(virtualKey);
    port.holdKey(modifier, false);
  }
  void type(const char* text) {
    // Each byte goes as a kChar (258) message, and the unsigned char cast keeps bytes above 127
    // from turning negative.
    for (; *text; ++text) host.keyMessage(258, static_cast<unsigned char>(*text), 0);
  }
  FakeServices& services() { return port.fake; }

  FakeServicesPort port;
  Host host;
};

}  // namespace zul::toolkit::testing
