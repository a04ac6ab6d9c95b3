/*
 * Checks the page order over combinations of the three optional-page flags, the welcome page's
 * fixed part in it, and the path a folder-browser choice gives with and without auto-add.
 */
#include "wizard/navigation.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// Sets the licence, components and location flags in that order; the rest of the state keeps its
// defaults.
SetupState withPages(bool licence, bool components, bool location) {
  SetupState state;
  state.optionalPages = {licence, components, location};
  return state;
}

TEST(NavigationTest, NextAndBackOverTheFlagCombinations) {
  struct Case {
    const char* what;
    bool licence, components, location;
    int from;
    int next, back;
  };
  // Each row gives both targets from one page. For example, with the licence off and starting from
  // 2, Next finds 3, while Back skips 1 and lands on 0.
  const Case cases[] = {
      {"no optional page: Next shows the welcome page again", false, false, false, 0, 0, 0},
      {"all pages", true, true, true, 0, 1, 0},
      {"all pages, from the licence", true, true, true, 1, 2, 0},
      {"all pages, from the components", true, true, true, 2, 3, 1},
      {"all pages, from the location: nothing beyond", true, true, true, 3, 0, 2},
      {"licence left out", false, true, true, 0, 2, 0},
      {"back from the components skips the licence", false, true, true, 2, 3, 0},
      {"components left out", true, false, true, 1, 3, 0},
      {"back from the location skips the components", true, false, true, 3, 0, 1},
      {"location left out: the last page leads home", true, true, false, 2, 0, 1},
      {"only the location", false, false, true, 0, 3, 0},
      {"from the installing page", true, true, true, 4, 0, 3},
  };
  for (const Case& c : cases) {
    const SetupState state = withPages(c.licence, c.components, c.location);
    EXPECT_EQ(moveTarget(state, c.from, 1), c.next) << c.what;
    EXPECT_EQ(moveTarget(state, c.from, -1), c.back) << c.what;
  }
}

// A default SetupState still lets page 0 take part, and page 4 never does, since takesPart handles
// only 0-3.
TEST(NavigationTest, WelcomePageTakesPartWithoutItsFlag) {
  SetupState state;  // nothing read: an uninstaller, or no package
  EXPECT_TRUE(takesPart(state, 0));
  EXPECT_FALSE(takesPart(state, 1));
  EXPECT_FALSE(takesPart(state, 4));
}

TEST(NavigationTest, FolderBrowserChoice) {
  struct Case {
    const char* what;
    Text chosen;
    bool autoAdd;
    std::optional<Text> path;
  };
  // The cases cover the empty-choice exit, the auto-add-off path returned unchanged, and the
  // trimming of a trailing separator, which must not cut into a double-byte character.
  const Case cases[] = {
      {"drive root with auto-add", "D:\\", true, "D:\\App"},
      {"folder with auto-add", "D:\\Tools", true, "D:\\Tools\\App"},
      {"auto-add off keeps the dialog's path", "D:\\", false, "D:\\"},
      {"auto-add off, a folder", "D:\\Tools", false, "D:\\Tools"},
      {"cancelled", "", true, std::nullopt},
      // 软件\ : the trailing backslash goes, the double-byte character stays.
      {"trailing separator after GBK", "D:\\\xC8\xED\xBC\xFE\\", true, "D:\\\xC8\xED\xBC\xFE\\App"},
      // 8F5C is one double-byte character whose trail byte is "\".
      {"trail byte 5C is kept", "D:\\\x8F\x5C", true, "D:\\\x8F\x5C\\App"},
  };
  for (const Case& c : cases) EXPECT_EQ(browsedPath(c.chosen, c.autoAdd, "App"), c.path) << c.what;
}

}  // namespace
}  // namespace zul
