// The wizard's page numbers, the page order of Next and Back, and the
// install folder a folder-browser choice gives.
#pragma once

#include <optional>

#include "base/text.h"
#include "startup/setup_state.h"

namespace zul {

enum WizardPage : int {
  kUninstallPage = -2,
  kWelcomePage = 0,
  kLicencePage = 1,
  kComponentsPage = 2,
  kLocationPage = 3,
  kInstallingPage = 4,
  kFinishPage = 5,
};

// Whether page 0-3 takes part in Next and Back (the welcome page always
// does; the others by the package, see SetupState::optionalPages).
bool takesPart(const SetupState& state, int page);

// Where Next (direction 1) or Back (-1) goes from `current`: the nearest
// page 0-3 beyond it in that direction that takes part, else the welcome
// page. So with no optional page Next shows the welcome page again, and
// Back never lands on a page left out.
int moveTarget(const SetupState& state, int current, int direction);

// The path box's text after the folder browser returned `chosen`: nothing
// for an empty (cancelled) choice; with `autoAdd`, `chosen` without one
// trailing "\" followed by "\" and `addText` (D:\ and App give D:\App);
// else `chosen` exactly as the dialog gave it.
std::optional<Text> browsedPath(const Text& chosen, bool autoAdd, const Text& addText);

}  // namespace zul
