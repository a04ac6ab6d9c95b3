// What the install and the uninstall report to, drawn on the wizard's pages.
//
// The install may run on a worker thread (the direct mode). The install
// view then hands every call to the window's thread through the host's
// port and waits for it there, so the controls are only ever touched and
// drawn by the window's thread, in the order the install made the calls.
#pragma once

#include <functional>

#include "install/install_view.h"
#include "uninstall/removal.h"

namespace zul::toolkit {
class Port;
}

namespace zul {

class WizardPages;

class WizardInstallView : public InstallView {
 public:
  // `showPage` is the controller's (it tells the plug-ins). All outlive
  // the view.
  WizardInstallView(WizardPages& pages, toolkit::Port& port, std::function<void(int page)> showPage);

  void showPage(int page) override;
  void showInstallingImage(const Bytes& image) override;
  void appendLog(const Text& line) override;
  void setStatus(const Text& text) override;
  void setProgress(int percent) override;
  void showFinishOptions(const std::vector<FinishOption>& options) override;

 private:
  void onWindowThread(const std::function<void()>& task);

  WizardPages& pages_;
  toolkit::Port& port_;
  std::function<void(int)> showPage_;
};

// The uninstall page's view of the removal; everything on the window's
// thread.
class WizardRemovalView : public RemovalView {
 public:
  WizardRemovalView(WizardPages& pages, std::function<void()> pump);

  void reportAction(const Text& line) override;
  void appendLog(const Text& line) override;
  void showStatus() override;
  void setProgress(int percent) override;

 private:
  WizardPages& pages_;
  std::function<void()> pump_;
};

}  // namespace zul
