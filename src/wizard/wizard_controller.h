// The wizard's controller: the current page, Next and Back over the pages
// that take part, the plug-ins' say on page moves and on the exit, the exit
// question, the checks before the install (path, password), the three
// install modes, the finish page's options, and the main window's close and
// minimise requests.
//
// Everything runs on the window's thread, except startInstall() in the
// direct mode, which runs on a worker thread and hands everything that
// touches a control or a dialog to the window's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "install/install_engine.h"
#include "startup/exit_code.h"
#include "startup/setup_state.h"
#include "wizard/event_texts.h"
#include "wizard/message_box.h"
#include "wizard/navigation.h"

namespace zul {

class WizardPages;

// What the controller needs from the program around it.
class WizardServices {
 public:
  virtual ~WizardServices() = default;

  // Hands an event text to the plug-ins; their answers, one per module.
  virtual std::vector<int> notifyPlugins(const Text& event) = 0;
  // The owner-drawn message box over the main window.
  virtual MessageBoxResult showMessage(const Text& text, const Text& title, int32_t buttonSet, int32_t icon) = 0;
  // The main window's title (GBK).
  virtual Text windowTitle() = 0;
  // The password dialog: the typed text, or nothing when it was cancelled.
  virtual std::optional<Text> askPassword() = 0;
  // Lower-case hexadecimal MD5 of the bytes.
  virtual Text md5Hex(const Text& bytes) = 0;
  // Key `key` of section "禾弋软件安装配置" of the package's "data.ini";
  // empty when there is no package.
  virtual Text readSetupKey(std::string_view key) = 0;
  // The install sequence into state.installDir, reporting to the wizard.
  virtual InstallOutcome runInstall(const Text& payloadPassword) = 0;
  virtual void cleanupTemporaryFiles() = 0;
  // Ends the process at once with `code`; nothing after it runs. (Test
  // doubles record the code and return.)
  virtual void endProgram(ExitCode code) = 0;
  virtual void hideWindow() = 0;
  // Runs `work` on a new thread and returns at once.
  virtual void startWorker(std::function<void()> work) = 0;
  // Runs `task` on the window's thread and returns when it is done; from
  // the window's thread it simply runs it.
  virtual void onWindowThread(const std::function<void()>& task) = 0;
  // Opens `target` with the shell's default verb.
  virtual void openTarget(const Text& target) = 0;
  // The shell's folder dialog with `title`; empty when cancelled.
  virtual Text browseForFolder(const Text& title) = 0;
  // The uninstaller's second stage ends: its temporary folder (temp path +
  // product name) goes with everything in it.
  virtual void removeUninstallerFolder() = 0;
  // The uninstall run behind the uninstall page's button.
  virtual void runUninstall() = 0;
};

class WizardController {
 public:
  // Everything outlives the controller.
  WizardController(SetupState& state, WizardPages& pages, WizardServices& services);

  // The wizard's start once the host is attached: the buttons, the welcome
  // page, the install mode and finish-page setting from data.ini when the
  // command line left them open; in the direct mode the install then starts
  // on a worker thread, in the background mode (window hidden) here.
  void start();

  int currentPage() const { return page_; }
  // Builds `page` and tells the plug-ins (1001). -2 builds nothing.
  void showPage(int page);
  // Next or Back among the pages that take part; a plug-in answering 1 to
  // 1002 keeps the page.
  void movePage(PageDirection direction);
  void onNext();
  void onBack() { movePage(PageDirection::kBack); }
  // Cancel and the window's close: asks, then ends (unless a plug-in
  // answers 1 to 1003). The uninstaller's second stage ends at once.
  int confirmExit();
  // The main window's messages, first: WM_CLOSE asks through confirmExit
  // and never closes the window itself; a minimise or restore request is
  // told to the plug-ins (1004). -1 lets the window handle the message.
  intptr_t onMainWindowMessage(uint32_t message, uintptr_t wParam);
  // The checks before the install and the install: the path box's text as
  // the install folder (an empty one is refused with a warning), the install
  // password when the package has one; then the install sequence. False
  // when the install did not start.
  bool startInstall();
  // The folder browser of the location page.
  void browse();
  // Opens the target of every ticked finish option.
  void runFinishOptions();

 private:
  // The window-thread part of startInstall: the payload password to install
  // with, or nothing when the install must not start.
  std::optional<Text> checkBeforeInstall();
  bool testMode() const;

  SetupState& state_;
  WizardPages& pages_;
  WizardServices& services_;
  int page_ = 0;
};

// Window messages and requests the controller looks at.
inline constexpr uint32_t kCloseMessage = 0x0010;       // WM_CLOSE
inline constexpr uintptr_t kMinimiseRequest = 0xF020;   // SC_MINIMIZE
inline constexpr uintptr_t kRestoreRequest = 0xF120;    // SC_RESTORE
inline constexpr intptr_t kPassMessageOn = -1;

}  // namespace zul
