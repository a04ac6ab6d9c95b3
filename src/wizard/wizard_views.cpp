/*
 * Connects the install and the uninstall to the wizard's pages. Every WizardInstallView call goes
 * through onWindowThread: it runs the task directly when already on the window's thread, and
 * otherwise hands it to the port's send. Because the lambdas capture their arguments by reference,
 * they depend on send waiting for the task to finish, as the header describes. WizardRemovalView
 * calls the pages directly.
 */
#include "wizard/wizard_views.h"

#include "toolkit/port.h"
#include "wizard/wizard_pages.h"

namespace zul {

WizardInstallView::WizardInstallView(WizardPages& pages, toolkit::Port& port, std::function<void(int)> showPage)
    : pages_(pages), port_(port), showPage_(std::move(showPage)) {}

void WizardInstallView::onWindowThread(const std::function<void()>& task) {
  if (port_.onWindowThread()) {
    task();
  } else {
    port_.send(task);
  }
}

void WizardInstallView::showPage(int page) {
  // Goes through the controller's callback, not the pages, so the controller sees every page
  // change.
  onWindowThread([&] { showPage_(page); });
}

void WizardInstallView::showInstallingImage(const Bytes& image) {
  onWindowThread([&] { pages_.showInstallingImage(image); });
}

void WizardInstallView::appendLog(const Text& line) {
  onWindowThread([&] { pages_.appendLog(line); });
}

void WizardInstallView::setStatus(const Text& text) {
  onWindowThread([&] { pages_.setStatus(text); });
}

void WizardInstallView::setProgress(int percent) {
  onWindowThread([&] { pages_.setProgress(percent); });
}

void WizardInstallView::showFinishOptions(const std::vector<FinishOption>& options) {
  onWindowThread([&] { pages_.showFinishOptions(options); });
}

WizardRemovalView::WizardRemovalView(WizardPages& pages, std::function<void()> pump)
    : pages_(pages), pump_(std::move(pump)) {}

void WizardRemovalView::reportAction(const Text& line) {
  // The pump, when set, runs before each reported action is written to the log and the status
  // label.
  if (pump_) pump_();
  pages_.appendLog(line);
  pages_.setStatus(line);
}

void WizardRemovalView::appendLog(const Text& line) { pages_.appendLog(line); }

void WizardRemovalView::showStatus() { pages_.showStatusLabel(); }

void WizardRemovalView::setProgress(int percent) { pages_.setProgress(percent); }

}  // namespace zul
