/*
 * Drives the wizard's pages through a WizardFixture, which builds them on a fake host of the main
 * window's size and moves between them with the controller. Each test calls start() first, then
 * walks pages with onNext, onBack or showPage and reads back the controls' rectangles, texts,
 * visibility, ticks and focus order. Expected non-ASCII texts are written as escaped multibyte
 * strings, with the readable text in a comment beside them. Further tests cover the progress
 * colour taken from a picture, the installing picture taking the log list's place, and the
 * uninstall page moving through its states.
 */
#include "wizard/wizard_pages.h"

#include <gtest/gtest.h>

#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/picture.h"
#include "toolkit/progress_bar.h"
#include "toolkit/text_box.h"
#include "wizard/wizard_test_support.h"

namespace zul {
namespace {

using testing::WizardFixture;
using toolkit::Rect;

// The value package() gives a base component that starts ticked; the component list test checks
// which items it ticks.
const Text kYes = "\xD5\xE6";  // 真

// A full installer package with all three optional pages on, so the tests can walk pages 1 to 4.
// Its three base components appear as list items 2 to 4 under item 1: {kYes, "", kYes} ticks items
// 2 and 4 only.
SetupState package() {
  SetupState state;
  state.runMode = RunMode::kInstaller;
  state.productName = "App";
  state.productVersion = "2.0";
  state.companyName = "Co";
  state.installDir = "C:\\App";
  state.readmeText = "licence";
  state.optionalPages = {true, true, true};
  state.baseComponents = {kYes, "", kYes};
  return state;
}

TEST(WizardPagesTest, ControlsAtTheirRectanglesWithTheirTexts) {
  WizardFixture f(package());
  // The title label is read straight after start(), so it holds the welcome text built from
  // productName and productVersion.
  f.controller.start();
  WizardPages& p = f.pages;
  // 欢迎使用 App 2.0-安装向导
  EXPECT_EQ(p.titleLabel()->text(), "\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3 App 2.0-\xB0\xB2\xD7\xB0\xCF\xF2\xB5\xBC");
  EXPECT_EQ(p.titleLabel()->options().font.sizePx, 19);
  EXPECT_TRUE(p.titleLabel()->visible());
  EXPECT_FALSE(p.headerTitle()->visible()) << "the header band is built hidden";
  // Co and 50 dashes (A1AA each).
  Text footer = "Co";
  for (int i = 0; i < 50; ++i) footer += "\xA1\xAA";
  EXPECT_EQ(p.footerLabel()->text(), footer);
  // Showing pages 1 to 4 in turn builds every page's controls, so each pointer in the table below
  // is set; the last page shown is 4, where the status label is 17 high.
  for (int page = 1; page <= 4; ++page) f.controller.showPage(page);
  struct Case {
    const char* what;
    const toolkit::Control* control;
    Rect rect;
  };
  const Case cases[] = {
      {"back", &p.backButton(), {245, 340, 80, 22}},
      {"next", &p.nextButton(), {332, 340, 80, 22}},
      {"cancel", &p.cancelButton(), {419, 340, 80, 22}},
      {"title", p.titleLabel(), {196, 40, 310, 50}},
      {"body", p.bodyLabel(), {196, 100, 298, 165}},
      {"header title", p.headerTitle(), {20, 40, 200, 23}},
      {"header subtitle", p.headerSubtitle(), {22, 57, 400, 24}},
      {"header picture", p.headerPicture(), {375, 36, 134, 53}},
      {"footer", p.footerLabel(), {17, 315, 480, 19}},
      {"licence", p.licenceBox(), {32, 127, 463, 137}},
      {"components", p.componentList(), {193, 157, 135, 150}},
      {"description", p.descriptionLabel(), {353, 169, 141, 150}},
      {"path", p.pathBox(), {44, 261, 335, 24}},
      {"status: 17 high on the installing page", p.headerText(), {36, 101, 472, 17}},
      {"progress", p.progressBar(), {35, 121, 455, 16}},
      {"log", p.logList(), {36, 146, 453, 160}},
  };
  // ASSERT rather than EXPECT, so a missing control ends the loop before its rectangle is read.
  for (const Case& c : cases) {
    ASSERT_NE(c.control, nullptr) << c.what;
    EXPECT_EQ(c.control->rect(), c.rect) << c.what;
  }
  EXPECT_EQ(p.headerPicture()->opacity(), 200);
  EXPECT_EQ(p.componentList()->opacity(), 180);
  EXPECT_EQ(p.logList()->opacity(), 250);
  // These states and the hidden licence box below are those of page 4, the last page shown.
  EXPECT_TRUE(p.backButton().disabled());
  EXPECT_TRUE(p.nextButton().disabled());
  EXPECT_FALSE(p.licenceBox()->visible()) << "each page hides the others' groups";
}

// Worked example for the dark picture: red averages (0+0+0x20+0x20)/4 = 0x10, green 0x20, and blue
// (128+255+96+96)/4 = 143.75, which is truncated to 0x8F.
TEST(WizardPagesTest, ProgressColourIsThePicturesAverageDarkenedWhenLight) {
  auto picture = [](std::initializer_list<uint32_t> pixels) {
    toolkit::Image image;
    image.frames.emplace_back(static_cast<int>(pixels.size()), 1);
    std::copy(pixels.begin(), pixels.end(), image.frames[0].data());
    return image;
  };
  // A dark picture: its average as it is (alpha 254, as colours from
  // Windows values are).
  EXPECT_EQ(progressColour(picture({0xFF000080u, 0xFF0000FFu, 0xFF204060u, 0xFF204060u})).argb, 0xFE10208Fu);
  // A light one keeps its hue at luminance 150: 240, 240, 240 becomes 150.
  EXPECT_EQ(progressColour(picture({0xFFF0F0F0u})).argb, 0xFE969696u);
}

TEST(WizardPagesTest, TypedPathSurvivesGoingBackAndForth) {
  WizardFixture f(package());
  f.controller.start();
  // Three Next presses from the welcome page reach page 3, the page with the folder box.
  for (int i = 0; i < 3; ++i) f.controller.onNext();
  ASSERT_EQ(f.controller.currentPage(), 3);
  EXPECT_EQ(f.pages.pathText(), "C:\\App");
  // Text typed into the box, rather than state.installDir, is what must come back after leaving
  // page 3 and returning.
  f.pages.pathBox()->setText("E:\\Typed");
  f.controller.onBack();
  EXPECT_FALSE(f.pages.pathBox()->visible());
  f.controller.onNext();
  EXPECT_TRUE(f.pages.pathBox()->visible());
  EXPECT_EQ(f.pages.pathText(), "E:\\Typed");
  // An emptied box is filled from the install folder on the next visit.
  f.pages.pathBox()->setText("");
  f.controller.onBack();
  f.controller.onNext();
  EXPECT_EQ(f.pages.pathText(), "C:\\App");
}

TEST(WizardPagesTest, TabFollowsThePageThenTheButtons) {
  WizardFixture f(package());
  f.controller.start();
  for (int i = 0; i < 3; ++i) f.controller.onNext();
  ASSERT_EQ(f.controller.currentPage(), 3);
  EXPECT_EQ(f.host.focused(), &f.pages.nextButton()) << "Enter presses Install";
  std::vector<const toolkit::Control*> order;
  for (int i = 0; i < 5; ++i) {
    f.host.keyMessage(256, 9, 0);  // WM_KEYDOWN, VK_TAB
    order.push_back(f.host.focused());
  }
  // The browse button is located by the point it covers; x 433 lies right of the path box, which
  // ends at 44 + 335 = 379, and y 273 lies inside the box's height.
  const toolkit::Control* browse = f.host.controlAt({433, 273});
  // Five Tabs from Next run through the whole cycle and end on Next again.
  EXPECT_EQ(order, (std::vector<const toolkit::Control*>{&f.pages.cancelButton(), f.pages.pathBox(), browse,
                                                         &f.pages.backButton(), &f.pages.nextButton()}));
}

TEST(WizardPagesTest, ComponentListTicksAndDescriptions) {
  WizardFixture f(package());
  f.controller.start();
  // componentChoices answers before the page exists: baseComponents[0] is kYes, so desktop is
  // true.
  EXPECT_FALSE(f.pages.components().built());
  // Before the page is built, the package's defaults decide.
  EXPECT_TRUE(f.pages.componentChoices().desktop);
  f.controller.onNext();
  // Two Next presses reach page 2, which builds the list.
  f.controller.onNext();
  toolkit::ListView& list = *f.pages.componentList();
  ASSERT_EQ(list.itemCount(), 4);
  // 真，，真: items 2 and 4 ticked, 1 and 3 not.
  EXPECT_EQ((std::vector<bool>{list.checked(1), list.checked(2), list.checked(3), list.checked(4)}),
            (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(list.itemIndent(1), 0);
  EXPECT_EQ(list.itemIndent(3), 1);

  // Afterwards items 2, 3 and 4 are all ticked, yet item 1 stays unticked: ticking a child never
  // ticks the parent.
  list.doElementDefaultAction(3);  // the user ticks item 3 alone
  EXPECT_FALSE(list.checked(1));
  list.doElementDefaultAction(1);  // item 1 carries its tick to 2 to 4
  EXPECT_TRUE(list.checked(2) && list.checked(3) && list.checked(4));
  // Unticking item 1 clears items 2 to 4 as well, so the single tick on item 4 that follows leaves
  // only quickLaunch chosen.
  list.doElementDefaultAction(1);
  EXPECT_FALSE(list.checked(2) || list.checked(3) || list.checked(4));
  list.doElementDefaultAction(4);
  const ComponentChoices choices = f.pages.componentChoices();
  EXPECT_FALSE(choices.desktop);
  EXPECT_FALSE(choices.programGroup);
  EXPECT_TRUE(choices.quickLaunch);

  // 选择相应组件可看到提示, then the selected item's description.
  EXPECT_EQ(f.pages.descriptionLabel()->text(),
            "\xD1\xA1\xD4\xF1\xCF\xE0\xD3\xA6\xD7\xE9\xBC\xFE\xBF\xC9\xBF\xB4\xB5\xBD\xCC\xE1\xCA\xBE");
  // Selecting item 3 swaps the hint text for that item's description.
  list.selectElement(3);
  const Text third = f.pages.descriptionLabel()->text();
  EXPECT_EQ(third.substr(0, 4), "\xD4\xDA\xBF\xAA");  // 在开始的菜单…
  f.controller.onBack();
  f.controller.onNext();
  EXPECT_EQ(f.pages.descriptionLabel()->text(), third) << "kept after leaving the page";
  EXPECT_TRUE(list.checked(4)) << "ticks kept after leaving the page";
}

TEST(WizardPagesTest, InstallingPictureTakesTheLogListsPlace) {
  WizardFixture f(package());
  f.controller.start();
  f.controller.showPage(4);
  f.pages.appendLog("one");
  // The picture is given the log list's rectangle, {36, 146, 453, 160}, and the list itself is
  // gone afterwards, so logList() returns null.
  f.pages.showInstallingImage("picture bytes");
  EXPECT_EQ(f.pages.logList(), nullptr);
  ASSERT_NE(f.pages.installingPicture(), nullptr);
  EXPECT_EQ(f.pages.installingPicture()->rect(), (Rect{36, 146, 453, 160}));
  f.pages.appendLog("two");  // goes nowhere
  // The status label still works after the swap, even though appendLog has nowhere to write.
  f.pages.setStatus("two");
  EXPECT_EQ(f.pages.headerText()->text(), "two");
}

TEST(WizardPagesTest, UninstallPageThroughItsStates) {
  SetupState state = package();
  state.runMode = RunMode::kUninstaller;
  WizardFixture f(state);
  f.controller.start();
  // The folder fills the folder box and "Notice" leads the footer. The footer's first 8 bytes are
  // the 6 of "Notice" plus one 2-byte dash.
  f.pages.showUninstallPage("C:\\App", "", "Notice");
  WizardPages& p = f.pages;
  EXPECT_FALSE(p.backButton().visible());
  EXPECT_EQ(p.nextButton().text(), "\xD0\xB6\xD4\xD8(&U)");  // 卸载(&U)
  // 卸载 “App2.0”
  EXPECT_EQ(p.headerTitle()->text(), "\xD0\xB6\xD4\xD8 \xA1\xB0" "App2.0\xA1\xB1");
  EXPECT_EQ(p.uninstallFolderLabel()->rect(), (Rect{35, 155, 100, 25}));
  EXPECT_EQ(p.uninstallFolderBox()->rect(), (Rect{139, 155, 354, 21}));
  EXPECT_EQ(p.uninstallFolderBox()->text(), "C:\\App");
  EXPECT_EQ(p.footerLabel()->text().substr(0, 8), "Notice\xA1\xAA");
  EXPECT_FALSE(p.titleLabel()->visible());

  // Starting removal disables Next and swaps the folder box and the status label for the progress
  // bar and the log.
  p.showUninstallProgress();
  EXPECT_TRUE(p.nextButton().disabled());
  EXPECT_FALSE(p.uninstallFolderBox()->visible());
  EXPECT_FALSE(p.headerText()->visible());
  EXPECT_TRUE(p.progressBar()->visible());
  EXPECT_TRUE(p.logList()->visible());
  EXPECT_FALSE(p.uninstallDone());
  p.showStatusLabel();
  p.appendLog("line");
  // The done state re-enables Next, gives it the finish text and puts the bar at 100, whatever
  // percentage was reported before.
  p.showUninstallDone();
  EXPECT_FALSE(p.nextButton().disabled());
  EXPECT_EQ(p.nextButton().text(), "\xCD\xEA\xB3\xC9");  // 完成
  EXPECT_EQ(p.progressBar()->position(), 100);
  EXPECT_TRUE(p.uninstallDone());
}

}  // namespace
}  // namespace zul
