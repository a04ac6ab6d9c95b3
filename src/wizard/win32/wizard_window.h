// The setup wizard in the program's main window: the window itself
// (528 × 382, the package's title and icon, the toolkit's caption bar over
// the large interface picture), the pages and the controller on it, and
// the Windows side of what the controller asks for (message box, password
// dialog, folder dialog, the shell, threads, the end of the process).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "install/install_engine.h"
#include "platform/win32/unique_handle.h"
#include "startup/setup_state.h"
#include "uninstall/removal.h"
#include "wizard/components.h"
#include "wizard/wizard_controller.h"
#include "wizard/wizard_hooks.h"
#include "wizard/wizard_pages.h"

namespace zul::toolkit {
class Port;
namespace win32 {
class Toolkit;
}
}  // namespace zul::toolkit

namespace zul {

class WizardWindow final : public WizardServices {
 public:
  // `toolkit` and `state` outlive the window.
  WizardWindow(toolkit::win32::Toolkit& toolkit, SetupState& state, WizardHooks hooks);
  ~WizardWindow() override;

  // Creates the main window (hidden), gives it the icon of `iconFile` (.ico
  // bytes, may be empty) and attaches the host. False when either fails.
  bool create(const Bytes& iconFile);
  HWND window() const { return window_; }
  WizardPages& pages() { return *pages_; }
  WizardController& controller() { return *controller_; }
  // Shows the window unless the background mode hid it.
  void show();
  // Runs the message loop until WM_QUIT; its exit code.
  int runMessageLoop();

  std::vector<int> notifyPlugins(const Text& event) override;
  MessageBoxResult showMessage(const Text& text, const Text& title, int32_t buttonSet, int32_t icon) override;
  Text windowTitle() override;
  std::optional<Text> askPassword() override;
  Text md5Hex(const Text& bytes) override;
  Text readSetupKey(std::string_view key) override;
  InstallOutcome runInstall(const Text& payloadPassword) override;
  void cleanupTemporaryFiles() override;
  void endProgram(ExitCode code) override;
  void hideWindow() override;
  void startWorker(std::function<void()> work) override;
  void onWindowThread(const std::function<void()>& task) override;
  void openTarget(const Text& target) override;
  Text browseForFolder(const Text& title) override;
  void removeUninstallerFolder() override;
  void runUninstall() override;

 private:
  toolkit::win32::Toolkit& toolkit_;
  SetupState& state_;
  WizardHooks hooks_;
  HWND window_ = nullptr;
  win32::UniqueIcon icon_;  // the window's small icon, kept past the window
  toolkit::Port* port_ = nullptr;
  bool hidden_ = false;
  std::unique_ptr<WizardPages> pages_;
  std::unique_ptr<WizardController> controller_;
};

}  // namespace zul
