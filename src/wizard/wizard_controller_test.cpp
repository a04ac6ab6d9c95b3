/*
 * Tests WizardController with WizardFixture, which pairs real pages with recording services. Each
 * test builds a SetupState with package(), may preset data.ini keys, plug-in answers, the message
 * box answer, a typed password or a folder result, then drives start(), onNext(), onBack(),
 * confirmExit(), browse() or window messages. It then checks the current page, the events told to
 * the plug-ins, the messages shown, the installs and the recorded exit codes. endProgram in the
 * doubles only records, so the code after it runs on and the tests see what follows.
 */
#include "wizard/wizard_controller.h"

#include <gtest/gtest.h>

#include "config/package_config.h"
#include "startup/command_line.h"
#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/text_box.h"
#include "wizard/event_texts.h"
#include "wizard/wizard_test_support.h"

namespace zul {
namespace {

using testing::WizardFixture;

const Text kYes = "\xD5\xE6";                           // 真
const Text kNormal = "\xD5\xFD\xB3\xA3\xB0\xB2\xD7\xB0";  // 正常安装

// The three flags switch the licence, components and location pages on or off; the install folder
// defaults to "C:\App".
SetupState package(bool licence, bool components, bool location) {
  SetupState state;
  state.runMode = RunMode::kInstaller;
  state.productName = "App";
  state.productVersion = "1.0";
  state.installDir = "C:\\App";
  state.optionalPages = {licence, components, location};
  return state;
}

// The pages the plug-ins were told of, in order.
std::vector<int> shownPages(const std::vector<Text>& events) {
  std::vector<int> pages;
  for (const Text& event : events) {
    // The range covers the uninstall page (-2) and the wizard's page numbers; each event is
    // matched against the event of each page.
    for (int page = -2; page <= 5; ++page) {
      if (event == pageShownEvent(page)) pages.push_back(page);
    }
  }
  return pages;
}

TEST(WizardControllerTest, StartShowsTheWelcomePageAndWaitsInTheNormalModes) {
  // An empty key and the normal mode name must behave alike.
  for (const Text& mode : {Text(), kNormal}) {
    WizardFixture f(package(true, true, true));
    f.services.keys[Text(keys::kInstallMode)] = mode;
    f.controller.start();
    EXPECT_EQ(f.controller.currentPage(), 0);
    // Exactly one event: the second build of the welcome page in start() tells the plug-ins
    // nothing.
    EXPECT_EQ(f.services.events, std::vector<Text>{pageShownEvent(0)});
    EXPECT_TRUE(f.services.installs.empty());
    // Back is hidden on the welcome page.
    EXPECT_FALSE(f.pages.backButton().visible());
    EXPECT_EQ(f.pages.nextButton().text(), "\xCF\xC2\xD2\xBB\xB2\xBD(&N)");  // 下一步(&N)
    // No key: the finish page is switched off.
    EXPECT_EQ(f.state.finishPageMode, -1);
  }
}

TEST(WizardControllerTest, CommandLineDecisionsWinOverTheKeys) {
  SetupState state = package(false, false, true);
  // Both decisions come from the command line here, so start() must keep them although the keys
  // say otherwise.
  state.installMode = Text(kDirectInstall);
  state.finishPageMode = -1;
  WizardFixture f(state);
  f.services.keys[Text(keys::kInstallMode)] = kNormal;
  f.services.keys[Text(keys::kShowFinishPage)] = kYes;
  f.controller.start();
  EXPECT_EQ(f.state.installMode, kDirectInstall);
  EXPECT_EQ(f.state.finishPageMode, -1);

  // With the mode left open, only the finish-page key is read and switches the page on.
  WizardFixture g(package(false, false, true));
  g.services.keys[Text(keys::kShowFinishPage)] = kYes;
  g.controller.start();
  EXPECT_EQ(g.state.finishPageMode, 1);
}

TEST(WizardControllerTest, NextAndBackTellThePluginsAndHonourAVeto) {
  WizardFixture f(package(false, true, true));
  f.controller.start();
  f.services.events.clear();
  // The licence page is off, so Next goes from the welcome page straight to page 2, after the move
  // event.
  f.controller.onNext();
  EXPECT_EQ(f.controller.currentPage(), 2);
  EXPECT_EQ(f.services.events, (std::vector<Text>{pageMoveEvent(0, PageDirection::kNext), pageShownEvent(2)}));

  // The second module answers 1, which is enough to veto the move.
  f.services.answers[pageMoveEvent(2, PageDirection::kBack)] = {0, 1};
  f.controller.onBack();
  EXPECT_EQ(f.controller.currentPage(), 2) << "a plug-in answering 1 keeps the page";
  f.services.answers.clear();
  f.controller.onBack();
  EXPECT_EQ(f.controller.currentPage(), 0) << "back skips the licence page left out";
}

TEST(WizardControllerTest, WithNoOptionalPageNextShowsTheWelcomePageAgain) {
  WizardFixture f(package(false, false, false));
  f.controller.start();
  // With every optional page off, Next leads back to the welcome page and announces it a second
  // time.
  f.controller.onNext();
  EXPECT_EQ(f.controller.currentPage(), 0);
  EXPECT_EQ(shownPages(f.services.events), (std::vector<int>{0, 0}));
  EXPECT_TRUE(f.services.installs.empty());
}

TEST(WizardControllerTest, InstallModesFromThePackage) {
  struct Case {
    const char* what;
    Text mode;
    Text showFinish;
    bool worker, hidden, installedAtStart;
    std::vector<ExitCode> ended;
  };
  // The worker is only stored, not run, so the direct mode has installed nothing when start()
  // returns.
  const Case cases[] = {
      {"direct: a worker installs", Text(kDirectInstall), kYes, true, false, false, {}},
      {"background: hidden, installs and ends", Text(kSilentInstall), "", false, true, true, {ExitCode::kOk}},
      {"background ends even with the finish page on", Text(kSilentInstall), kYes, false, true, true, {ExitCode::kOk}},
      {"unknown mode: pages built, nothing starts", "abc", kYes, false, false, false, {}},
  };
  for (const Case& c : cases) {
    WizardFixture f(package(false, false, false));
    f.services.keys[Text(keys::kInstallMode)] = c.mode;
    f.services.keys[Text(keys::kShowFinishPage)] = c.showFinish;
    f.controller.start();
    // The same pages are announced in every non-normal mode, although all optional pages are off.
    EXPECT_EQ(shownPages(f.services.events), (std::vector<int>{0, 2, 3, 4})) << c.what;
    EXPECT_EQ(static_cast<bool>(f.services.worker), c.worker) << c.what;
    EXPECT_EQ(f.services.hidden, c.hidden) << c.what;
    EXPECT_EQ(!f.services.installs.empty(), c.installedAtStart) << c.what;
    EXPECT_EQ(f.services.ended, c.ended) << c.what;
    // The location page was built with its defaults, whatever its flag.
    EXPECT_EQ(f.pages.pathText(), "C:\\App") << c.what;
  }
}

TEST(WizardControllerTest, DirectModeWorkerInstallsAndEndsWhenTheFinishPageIsOff) {
  for (const bool finishPage : {true, false}) {
    WizardFixture f(package(false, false, false));
    f.services.keys[Text(keys::kInstallMode)] = Text(kDirectInstall);
    if (finishPage) f.services.keys[Text(keys::kShowFinishPage)] = kYes;
    f.controller.start();
    ASSERT_TRUE(f.services.worker);
    // The stored worker is run by hand on the test thread; it installs with an empty password, as
    // the package has no digest and no payload password.
    f.services.worker();
    EXPECT_EQ(f.services.installs, std::vector<Text>{""});
    // The process ends only when the finish page is off.
    EXPECT_EQ(f.services.ended.empty(), finishPage);
  }
}

TEST(WizardControllerTest, InstallStartChecks) {
  WizardFixture f(package(false, false, true));
  f.controller.start();
  // With licence and components off, one Next reaches the location page, whose Next button is the
  // install button.
  f.controller.onNext();
  ASSERT_EQ(f.controller.currentPage(), 3);
  EXPECT_EQ(f.pages.nextButton().text(), "\xB0\xB2\xD7\xB0(&I)");  // 安装(&I)

  f.pages.setPathText("");
  // An empty path is refused: one warning, no install, and the page stays.
  f.controller.onNext();
  ASSERT_EQ(f.services.messages.size(), 1u);
  // 请先填写好完整的安装路径后再执行下一步操作！ / 告警 :
  EXPECT_EQ(f.services.messages[0].text,
            "\xC7\xEB\xCF\xC8\xCC\xEE\xD0\xB4\xBA\xC3\xCD\xEA\xD5\xFB\xB5\xC4\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6\xBA\xF3"
            "\xD4\xD9\xD6\xB4\xD0\xD0\xCF\xC2\xD2\xBB\xB2\xBD\xB2\xD9\xD7\xF7\xA3\xA1");
  EXPECT_EQ(f.services.messages[0].title, "\xB8\xE6\xBE\xAF :");
  EXPECT_EQ(f.services.messages[0].set, 0);
  EXPECT_EQ(f.services.messages[0].icon, 16);
  EXPECT_TRUE(f.services.installs.empty());
  EXPECT_EQ(f.controller.currentPage(), 3);

  // A typed path is normalised: first letter up, one trailing "\" off.
  f.pages.setPathText("d:\\Apps\\");
  f.controller.onNext();
  EXPECT_EQ(f.state.installDir, "D:\\Apps");
  EXPECT_EQ(f.services.installs, std::vector<Text>{""});
}

TEST(WizardControllerTest, InstallPassword) {
  SetupState state = package(false, false, true);
  // The digest the recording services' md5Hex gives for "right", so only that text matches.
  state.installPasswordDigest = "md5(right)";
  // With a digest set, this payload password must not be used.
  state.payloadPassword = "unused";
  WizardFixture f(state);
  f.controller.start();
  f.controller.onNext();
  struct Attempt {
    std::optional<Text> typed;
    bool installs;
  };
  // Cancel, a wrong text and the right one; the dialog is asked on every attempt.
  const Attempt attempts[] = {{std::nullopt, false}, {"wrong", false}, {"right", true}};
  for (const Attempt& a : attempts) {
    f.services.typedPassword = a.typed;
    f.controller.onNext();
  }
  EXPECT_EQ(f.services.passwordAsked, 3);
  EXPECT_TRUE(f.services.messages.empty()) << "a wrong password says nothing";
  EXPECT_EQ(f.services.installs, std::vector<Text>{"right"}) << "the typed text opens the payload";

  SetupState upper = package(false, false, true);
  // The same digest in upper case no longer matches.
  upper.installPasswordDigest = "MD5(right)";
  WizardFixture g(upper);
  g.controller.start();
  g.controller.onNext();
  g.services.typedPassword = "right";
  g.controller.onNext();
  EXPECT_TRUE(g.services.installs.empty()) << "digests compare case-sensitively";
}

TEST(WizardControllerTest, TestModeEndsOnTheInstallButton) {
  SetupState state = package(false, false, true);
  state.args = {"test"};
  WizardFixture f(state);
  f.controller.start();
  f.controller.onNext();
  // The first Next moves to the location page; the second is the install button, where test mode
  // ends without installing.
  f.controller.onNext();
  EXPECT_EQ(f.services.ended, std::vector<ExitCode>{ExitCode::kOk});
  EXPECT_TRUE(f.services.installs.empty());
}

TEST(WizardControllerTest, ExitQuestion) {
  // 当前未完成安装 App1.0\r\n是否退出安装？
  const Text question = "\xB5\xB1\xC7\xB0\xCE\xB4\xCD\xEA\xB3\xC9\xB0\xB2\xD7\xB0 App1.0\r\n"
                        "\xCA\xC7\xB7\xF1\xCD\xCB\xB3\xF6\xB0\xB2\xD7\xB0\xA3\xBF";
  struct Case {
    const char* what;
    MessageBoxResult answer;
    bool veto;
    Text event;
    bool ends;
  };
  // Esc gives Cancel, which counts as staying like No.
  const Case cases[] = {
      {"yes", MessageBoxResult::kYes, false, exitAnswerEvent(ExitAnswer::kExit), true},
      {"yes, vetoed", MessageBoxResult::kYes, true, exitAnswerEvent(ExitAnswer::kExit), false},
      {"no", MessageBoxResult::kNo, false, exitAnswerEvent(ExitAnswer::kStay), false},
      {"escape", MessageBoxResult::kCancel, false, exitAnswerEvent(ExitAnswer::kStay), false},
  };
  for (const Case& c : cases) {
    WizardFixture f(package(false, false, true));
    f.controller.start();
    f.services.events.clear();
    f.services.messageAnswer = c.answer;
    if (c.veto) f.services.answers[c.event] = {1};
    // The close message always returns 0, whatever the answer.
    EXPECT_EQ(f.controller.onMainWindowMessage(kCloseMessage, 0), 0) << c.what;
    ASSERT_EQ(f.services.messages.size(), 1u) << c.what;
    EXPECT_EQ(f.services.messages[0].text, question) << c.what;
    // "title" is the window title the recording services report.
    EXPECT_EQ(f.services.messages[0].title, "title") << c.what;
    EXPECT_EQ(f.services.messages[0].set, 4) << c.what;
    EXPECT_EQ(f.services.messages[0].icon, 48) << c.what;
    EXPECT_EQ(f.services.events, std::vector<Text>{c.event}) << c.what;
    EXPECT_EQ(f.services.ended.size(), c.ends ? 1u : 0u) << c.what;
    EXPECT_EQ(f.services.cleanups, c.ends ? 1 : 0) << c.what;
  }
}

TEST(WizardControllerTest, UninstallerSecondStageEndsWithoutAsking) {
  SetupState state = package(false, false, false);
  // The second argument marks the uninstaller's second stage.
  state.args = {"C:\\App", Text(kUninstallArgument)};
  WizardFixture f(state);
  f.controller.start();
  f.controller.confirmExit();
  EXPECT_TRUE(f.services.messages.empty());
  EXPECT_EQ(f.services.uninstallerFolderRemoved, 1);
  EXPECT_EQ(f.services.ended, std::vector<ExitCode>{ExitCode::kOk});
}

TEST(WizardControllerTest, MinimiseAndRestoreRequestsAreTold) {
  WizardFixture f(package(false, false, false));
  f.controller.start();
  f.services.events.clear();
  EXPECT_EQ(f.controller.onMainWindowMessage(0x0112, kMinimiseRequest), kPassMessageOn);  // WM_SYSCOMMAND
  EXPECT_EQ(f.controller.onMainWindowMessage(0x0112, kRestoreRequest), kPassMessageOn);
  // Any other request code is passed on without an event.
  EXPECT_EQ(f.controller.onMainWindowMessage(0x0112, 0xF030), kPassMessageOn);
  EXPECT_EQ(f.services.events, (std::vector<Text>{windowChangeEvent(WindowChange::kMinimised),
                                                  windowChangeEvent(WindowChange::kRestored)}));
}

TEST(WizardControllerTest, FolderBrowserFillsThePathBox) {
  SetupState state = package(false, false, true);
  state.autoAddPath = true;
  state.browseAutoAddText = "App";
  WizardFixture f(state);
  f.controller.start();
  f.controller.onNext();
  // The auto-add text "App" is appended to the chosen "D:\".
  f.services.browseResult = "D:\\";
  f.controller.browse();
  EXPECT_EQ(f.services.browseTitle, "\xC7\xEB\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC");  // 请选择安装目录
  EXPECT_EQ(f.pages.pathText(), "D:\\App");
  EXPECT_EQ(f.state.installDir, "D:\\App");
  // An empty result stands for a cancelled dialog.
  f.services.browseResult = "";
  f.controller.browse();
  EXPECT_EQ(f.pages.pathText(), "D:\\App") << "a cancelled dialog changes nothing";
}

TEST(WizardControllerTest, FinishPageOpensTheTickedOptions) {
  SetupState state = package(false, false, true);
  // %安装包安装位置%
  const Text place = "%\xB0\xB2\xD7\xB0\xB0\xFC\xB0\xB2\xD7\xB0\xCE\xBB\xD6\xC3%";
  // The third field sets each box's starting tick: the first three start ticked and the last does
  // not, as the checks below show.
  state.finishOptions = {{"run", place + "\\app.exe " + place, true},
                         {"skip", "x.exe", true},
                         {"web", "http://example.invalid/", true},
                         {"not shown", "y.exe", false}};
  state.finishPageMode = 1;
  WizardFixture f(state);
  f.controller.start();
  f.controller.onNext();
  f.controller.onNext();  // the install: the recording services do nothing
  f.controller.showPage(kFinishPage);
  f.pages.showFinishOptions(f.state.finishOptions);
  ASSERT_EQ(f.pages.finishBoxes().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // The boxes are stacked 26 pixels apart from y 160, each 27 high, so the third box is at y
    // 212.
    EXPECT_EQ(f.pages.finishBoxes()[i]->rect(), (toolkit::Rect{192, 160 + 26 * static_cast<int>(i), 284, 27}));
    EXPECT_EQ(f.pages.finishBoxes()[i]->checked(), i < 3);
  }
  // Unticking the second box keeps "x.exe" from being opened.
  f.pages.finishBoxes()[1]->setChecked(false);
  EXPECT_EQ(f.pages.nextButton().text(), "\xCD\xEA\xB3\xC9(&F)");  // 完成(&F)
  f.controller.onNext();
  // The variable becomes the install folder "C:\App"; the unticked second and fourth options are
  // skipped.
  EXPECT_EQ(f.services.opened, (std::vector<Text>{"C:\\App\\app.exe C:\\App", "http://example.invalid/"}));
  EXPECT_EQ(f.services.ended, std::vector<ExitCode>{ExitCode::kOk});
}

TEST(WizardControllerTest, UninstallPageButton) {
  SetupState state = package(false, false, false);
  state.args = {"C:\\App", Text(kUninstallArgument)};
  WizardFixture f(state);
  f.controller.start();
  // The uninstall page is page -2, and its event is told like any other page's.
  f.controller.showPage(kUninstallPage);
  f.pages.showUninstallPage("C:\\App", "", "notice");
  EXPECT_EQ(f.services.events.back(), pageShownEvent(-2));
  // The first Next runs the uninstall and does not end the program.
  f.controller.onNext();
  EXPECT_EQ(f.services.uninstallRuns, 1);
  EXPECT_TRUE(f.services.ended.empty());
  f.pages.showUninstallProgress();
  f.pages.showUninstallDone();
  // After the done view, Next removes the uninstaller folder and ends instead of running the
  // uninstall again.
  f.controller.onNext();
  EXPECT_EQ(f.services.uninstallRuns, 1);
  EXPECT_EQ(f.services.uninstallerFolderRemoved, 1);
  EXPECT_EQ(f.services.ended, std::vector<ExitCode>{ExitCode::kOk});
}

}  // namespace
}  // namespace zul
