/*
 * Drives the wizard pages in response to button clicks, window messages and the install mode.
 * page_ holds the page last shown, and onNext dispatches on it, so the uninstall, location and
 * finish pages act on Next instead of moving on. Every page change goes through showPage, which
 * builds the page and tells the plug-ins, and a plug-in can veto a move or the exit. Everything
 * outside the pages (dialogs, plug-ins, the install, ending the process) goes through
 * WizardServices, which the tests replace with recording doubles.
 */
#include "wizard/wizard_controller.h"

#include "config/package_config.h"
#include "config/variables.h"
#include "startup/command_line.h"
#include "wizard/wizard_pages.h"
#include "wizard/wizard_texts.h"

namespace zul {
namespace {

constexpr std::string_view kNormalInstall = "\xD5\xFD\xB3\xA3\xB0\xB2\xD7\xB0";  // 正常安装
constexpr std::string_view kTestArgument = "test";
constexpr int32_t kSingleOkButton = 0;
constexpr int32_t kNoYesButtons = 4;
constexpr int32_t kWarningIcon = 16;
constexpr int32_t kQuestionIcon = 48;

Text replaceAllOf(Text text, std::string_view from, const Text& to) {
  // After each replacement the search resumes past the inserted text, so a replacement that itself
  // contains `from` is not replaced again.
  for (size_t at = 0; (at = text.find(from, at)) != Text::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

WizardController::WizardController(SetupState& state, WizardPages& pages, WizardServices& services)
    : state_(state), pages_(pages), services_(services) {}

// Test mode is exactly one argument, equal to "test".
bool WizardController::testMode() const { return state_.args.size() == 1 && state_.args[0] == kTestArgument; }

void WizardController::start() {
  pages_.createButtons([this] { onBack(); }, [this] { onNext(); }, [this] { confirmExit(); });
  pages_.setBrowseHandler([this] { browse(); });
  // The welcome page is announced before the keys are read, so the plug-ins' first event is always
  // the welcome page.
  showPage(kWelcomePage);
  // A value given on the command line wins; only an empty mode is filled from data.ini.
  if (state_.installMode.empty()) state_.installMode = services_.readSetupKey(keys::kInstallMode);
  // 0 means undecided; the key makes it 1 (show the finish page) or -1 (skip it), so a missing key
  // gives -1.
  if (state_.finishPageMode == 0) state_.finishPageMode = isTrue(services_.readSetupKey(keys::kShowFinishPage)) ? 1 : -1;
  // The welcome page is built again once the mode is known, without another event to the plug-ins.
  pages_.build(kWelcomePage);
  const Text& mode = state_.installMode;
  // The normal modes stop here and wait on the welcome page.
  if (mode.empty() || mode == kNormalInstall) return;
  // In any other mode the components, location and install pages are built and announced in that
  // order, whatever their optional flags say.
  showPage(kComponentsPage);
  showPage(kLocationPage);
  showPage(kInstallingPage);
  if (mode == kDirectInstall) {
    // The direct mode installs on a worker thread; startInstall hands its checks to the window
    // thread.
    services_.startWorker([this] { startInstall(); });
  } else if (mode == kSilentInstall) {
    // The background mode hides the window and installs on this thread; startInstall then ends the
    // process, since the mode is silent.
    services_.hideWindow();
    startInstall();
  }
  // Any other mode stays on the installing page with nothing started.
}

void WizardController::showPage(int page) {
  page_ = page;
  pages_.build(page);
  services_.notifyPlugins(pageShownEvent(page));
}

void WizardController::movePage(PageDirection direction) {
  // The target is worked out before the plug-ins are asked; the move event names the current page
  // and the direction.
  const int target = moveTarget(state_, page_, static_cast<int>(direction));
  if (vetoed(services_.notifyPlugins(pageMoveEvent(page_, direction)))) return;
  showPage(target);
}

void WizardController::onNext() {
  switch (page_) {
    case kUninstallPage:
      // Once the uninstall is done, Next ends the second stage instead of running the uninstall
      // again.
      if (pages_.uninstallDone()) {
        services_.removeUninstallerFolder();
        services_.endProgram(ExitCode::kOk);
        return;
      }
      services_.runUninstall();
      return;
    case kLocationPage:
      // Test mode ends here, on the install button, before any check or install.
      if (testMode()) {
        services_.endProgram(ExitCode::kOk);
        return;
      }
      // The result is not used: a refused install leaves the location page as it is.
      startInstall();
      return;
    case kFinishPage:
      runFinishOptions();
      services_.endProgram(ExitCode::kOk);
      return;
    default:
      movePage(PageDirection::kNext);
  }
}

int WizardController::confirmExit() {
  // The uninstaller's second stage (second argument equal to the uninstall argument) ends without
  // asking.
  if (state_.args.size() > 1 && state_.args[1] == kUninstallArgument) {
    services_.removeUninstallerFolder();
    services_.endProgram(ExitCode::kOk);
    return 0;
  }
  // Name and version are joined with no separator, e.g. "App" and "1.0" give "App1.0".
  const Text question = Text(texts::kExitQuestionStart) + state_.productName + state_.productVersion +
                        Text(texts::kExitQuestionEnd);
  const MessageBoxResult answer = services_.showMessage(question, services_.windowTitle(), kNoYesButtons, kQuestionIcon);
  // Only Yes exits; No, and Cancel from Esc or the close box, count as staying.
  if (answer == MessageBoxResult::kYes) {
    // A plug-in veto keeps the wizard open, and the temporary files stay.
    if (!vetoed(services_.notifyPlugins(exitAnswerEvent(ExitAnswer::kExit)))) {
      services_.cleanupTemporaryFiles();
      services_.endProgram(ExitCode::kOk);
    }
  } else {
    services_.notifyPlugins(exitAnswerEvent(ExitAnswer::kStay));
  }
  return 0;
}

intptr_t WizardController::onMainWindowMessage(uint32_t message, uintptr_t wParam) {
  // Returning 0 for WM_CLOSE keeps the window from closing itself; only confirmExit can end the
  // program.
  if (message == kCloseMessage) {
    confirmExit();
    return 0;
  }
  // The request codes are compared for any message, not only one kind, and every message but the
  // close is passed on.
  if (wParam == kMinimiseRequest) services_.notifyPlugins(windowChangeEvent(WindowChange::kMinimised));
  if (wParam == kRestoreRequest) services_.notifyPlugins(windowChangeEvent(WindowChange::kRestored));
  return kPassMessageOn;
}

std::optional<Text> WizardController::checkBeforeInstall() {
  // The normalised path is stored even when it is then refused; e.g. "d:\Apps\" becomes "D:\Apps".
  state_.installDir = normalisePath(pages_.pathText());
  if (state_.installDir.empty()) {
    services_.showMessage(Text(texts::kEmptyPathMessage), Text(texts::kEmptyPathTitle), kSingleOkButton,
                          kWarningIcon);
    return std::nullopt;
  }
  if (testMode()) {
    services_.endProgram(ExitCode::kOk);
    return std::nullopt;
  }
  // Without a password digest the package's own payload password is used and no dialog appears.
  if (state_.installPasswordDigest.empty()) return state_.payloadPassword;
  const std::optional<Text> typed = services_.askPassword();
  // A wrong password says nothing: the page stays and the button may be
  // pressed again.
  if (!typed || services_.md5Hex(*typed) != state_.installPasswordDigest) return std::nullopt;
  // The typed text, not the package's payload password, opens the payload; the digest comparison
  // is case-sensitive.
  return typed;
}

bool WizardController::startInstall() {
  std::optional<Text> password;
  // The checks read the path box and may show dialogs, so they run on the window thread; from a
  // worker this waits for them.
  services_.onWindowThread([&] { password = checkBeforeInstall(); });
  if (!password) return false;
  const InstallOutcome outcome = services_.runInstall(*password);
  // In the background mode, or with the finish page off, the process ends here with a code from
  // the outcome; otherwise it goes on.
  if (state_.installMode == kSilentInstall || state_.finishPageMode == -1) {
    services_.endProgram(outcome == InstallOutcome::kInstalled ? ExitCode::kOk : ExitCode::kInstallFailed);
  }
  return true;
}

void WizardController::browse() {
  // A cancelled dialog gives an empty path and thus nothing; with auto-add on, e.g. "D:\" and
  // "App" give "D:\App".
  const std::optional<Text> path =
      browsedPath(services_.browseForFolder(Text(texts::kBrowseTitle)), state_.autoAddPath, state_.browseAutoAddText);
  if (!path) return;
  pages_.setPathText(*path);
  state_.installDir = *path;
}

void WizardController::runFinishOptions() {
  const std::vector<bool> ticks = pages_.finishOptionTicks();
  // Tick i belongs to option i; the loop stops at the shorter of the two lists.
  for (size_t i = 0; i < ticks.size() && i < state_.finishOptions.size(); ++i) {
    if (!ticks[i]) continue;
    // Each occurrence of the install-folder variable in the target becomes the install folder,
    // e.g. "<var>\app.exe <var>" with "C:\App" gives "C:\App\app.exe C:\App".
    services_.openTarget(replaceAllOf(state_.finishOptions[i].target, kInstallFolderVariable, state_.installDir));
  }
}

}  // namespace zul
