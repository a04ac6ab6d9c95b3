/*
 * Decides from SetupState's optional-page flags which of pages 0-3 Next and Back reach, and builds
 * the path box text from a folder-browser result.
 */
#include "wizard/navigation.h"

namespace zul {

bool takesPart(const SetupState& state, int page) {
  switch (page) {
    case kWelcomePage: return true;
    case kLicencePage: return state.optionalPages.licence;
    case kComponentsPage: return state.optionalPages.components;
    case kLocationPage: return state.optionalPages.location;
    default: return false;
  }
}

// A direction of 0 or less scans backward. From page 4, Next finds nothing above and gives 0,
// while Back gives 3 when the location page takes part.
int moveTarget(const SetupState& state, int current, int direction) {
  if (direction > 0) {
    for (int page = kWelcomePage; page <= kLocationPage; ++page) {
      if (page > current && takesPart(state, page)) return page;
    }
  } else {
    for (int page = kLocationPage; page >= kWelcomePage; --page) {
      if (page < current && takesPart(state, page)) return page;
    }
  }
  return kWelcomePage;
}

std::optional<Text> browsedPath(const Text& chosen, bool autoAdd, const Text& addText) {
  // This check comes first, so folder.size() − 1 below cannot wrap around.
  if (chosen.empty()) return std::nullopt;
  if (!autoAdd) return chosen;
  Text folder = chosen;
  // A trailing "\" only: the trail byte of a double-byte character stays.
  if (lastSeparatorGbk(folder) == folder.size() - 1) folder.pop_back();
  return folder + "\\" + addText;
}

}  // namespace zul
