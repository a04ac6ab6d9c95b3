// The shortcut components the user may untick on the wizard's components
// page; the shortcut step creates only the ticked ones.
#pragma once

namespace zul {

struct ComponentChoices {
  bool desktop = false;
  bool programGroup = false;
  bool quickLaunch = false;
};

}  // namespace zul
