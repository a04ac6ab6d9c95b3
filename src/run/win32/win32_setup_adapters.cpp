/*
 * Wraps Win32 windows behind the PluginCallbackWindow and SetupWizard interfaces. The hidden popup
 * and the wizard window each get a discovery child, and setUninstallInfo publishes the uninstall
 * details on the host window. The wizard does this only when it shows its uninstall page.
 */
#include "run/win32/win32_setup_adapters.h"

#include "plugins/win32/host_callback.h"
#include "wizard/navigation.h"
#include "wizard/win32/wizard_window.h"

namespace zul::win32 {
namespace {

void publish(HWND host, const UninstallDetails& details) {
  setUninstallInfo(host, details.productName, details.productVersion, details.notice, details.installDir);
}

class HiddenCallbackWindow final : public PluginCallbackWindow {
 public:
  HiddenCallbackWindow(HINSTANCE instance, const UninstallDetails& details)
      : host_(CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr)),
        discovery_(createDiscoveryWindow(host_.get())) {
    publish(host_.get(), details);
  }

 private:
  UniqueWindow host_;
  // Declared after host_, so it is built from host_'s handle and, members being destroyed in
  // reverse order, destroyed before it.
  UniqueWindow discovery_;  // goes before its parent
};

class Win32SetupWizard final : public SetupWizard {
 public:
  Win32SetupWizard(toolkit::win32::Toolkit& toolkit, SetupState& state, WizardHooks hooks)
      : window_(toolkit, state, std::move(hooks)) {}
  bool create(const Bytes& icon) { return window_.create(icon); }

  void start() override { window_.controller().start(); }
  void showUninstallPage(const UninstallDetails& details, const Bytes& picture) override {
    window_.controller().showPage(kUninstallPage);
    // The discovery window and details hang off the wizard's own window here rather than a hidden
    // popup.
    discovery_ = createDiscoveryWindow(window_.window());
    publish(window_.window(), details);
    window_.pages().showUninstallPage(details.installDir, picture, details.notice);
  }
  void show() override { window_.show(); }
  int runMessageLoop() override { return window_.runMessageLoop(); }

 private:
  WizardWindow window_;
  // Declared after window_, so it is destroyed first.
  UniqueWindow discovery_;  // goes before the wizard's window
};

}  // namespace

std::unique_ptr<PluginCallbackWindow> openHiddenCallbackWindow(HINSTANCE instance, const UninstallDetails& details) {
  return std::make_unique<HiddenCallbackWindow>(instance, details);
}

std::unique_ptr<SetupWizard> makeSetupWizard(toolkit::win32::Toolkit& toolkit, SetupState& state, WizardHooks hooks,
                                             const Bytes& icon) {
  auto wizard = std::make_unique<Win32SetupWizard>(toolkit, state, std::move(hooks));
  // A failed create frees the half-made wizard through its unique_ptr, and the caller gets null.
  if (!wizard->create(icon)) return nullptr;
  return wizard;
}

}  // namespace zul::win32
