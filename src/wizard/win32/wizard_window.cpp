/*
 * Implements the Windows side of the wizard. create() makes the hidden main window, sets its small
 * icon, attaches a toolkit host, builds the pages and a controller over them, and sends the host's
 * window messages to the controller first. The other methods are the WizardServices the controller
 * calls, each a thin call into the message box, the password or folder dialog, the shell, a thread
 * or process termination, or into the WizardHooks given at construction, with a fallback when that
 * hook is empty. port_ is the host's link to the window thread; onWindowThread and runInstall rely
 * on it, so create() must have succeeded before them.
 */
#include "wizard/win32/wizard_window.h"

#include <shellapi.h>

#include <thread>

#include "platform/crypto.h"
#include "platform/icon_file.h"
#include "platform/win32/wide.h"
#include "startup/internal_error.h"
#include "toolkit/host.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"
#include "wizard/win32/folder_dialog.h"
#include "wizard/win32/message_box_win32.h"
#include "wizard/win32/password_dialog.h"
#include "wizard/wizard_views.h"

namespace zul {
namespace {

constexpr int kWindowWidth = 528;
constexpr int kWindowHeight = 382;
// Caption elements of the main window: icon, title, close, minimise.
constexpr uint32_t kMainCaption = toolkit::kCaptionIcon | toolkit::kCaptionTitle | toolkit::kCaptionClose |
                                  toolkit::kCaptionMinimise;

// The icon of an .ico file's image closest to 32 × 32; empty when there is
// none.
win32::UniqueIcon smallIconOf(const Bytes& iconFile) {
  IconDirectory icons;
  if (!readIconFile(iconFile, &icons)) return {};
  const IconEntry* best = closestIcon(icons, 32);
  if (!best) return {};
  // CreateIconFromResourceEx takes a non-const pointer; the bits point into the entry's image,
  // which lives in `icons` for the length of the call.
  auto* bits = reinterpret_cast<BYTE*>(const_cast<char*>(best->image.data()));
  const auto size = static_cast<DWORD>(best->image.size());
  // TRUE asks for an icon rather than a cursor, at 32 × 32 pixels.
  return win32::UniqueIcon(CreateIconFromResourceEx(bits, size, TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR));
}

}  // namespace

WizardWindow::WizardWindow(toolkit::win32::Toolkit& toolkit, SetupState& state, WizardHooks hooks)
    : toolkit_(toolkit), state_(state), hooks_(std::move(hooks)) {}

WizardWindow::~WizardWindow() {
  // The window may already have been destroyed by the time the object goes, so DestroyWindow is
  // called only while it still exists.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

bool WizardWindow::create(const Bytes& iconFile) {
  toolkit::win32::TopWindowOptions options;
  options.title = state_.windowTitle;
  options.width = kWindowWidth;
  options.height = kWindowHeight;
  options.show = toolkit::win32::Showing::kLater;
  window_ = toolkit::win32::CreateTopWindow(toolkit_.instance(), options);
  if (!window_) return false;
  // The icon is owned by icon_, so the handle the window is given stays valid; with empty or
  // unreadable bytes no icon is set and the window keeps its default.
  icon_ = smallIconOf(iconFile);
  if (icon_) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
  toolkit::win32::AttachOptions look;
  look.backgroundImage = state_.largeInterfaceImage;
  look.styleBits = kMainCaption;
  toolkit::win32::HostWindow* hw = toolkit::win32::AttachHost(toolkit_, window_, look);
  // A failed attach leaves window_ set, so the destructor still destroys the window.
  if (!hw) return false;
  port_ = &hw->host().port();
  pages_ = std::make_unique<WizardPages>(hw->host(), state_);
  controller_ = std::make_unique<WizardController>(state_, *pages_, *this);
  // The controller answers first; its return value tells the host whether to go on handling the
  // message.
  hw->setMessageHook([this](HWND, UINT message, WPARAM w, LPARAM) -> LRESULT {
    return controller_->onMainWindowMessage(message, w);
  });
  return true;
}

void WizardWindow::show() {
  // hidden_ is set by hideWindow in the background mode, so a later show() does not bring the
  // window back.
  if (hidden_) return;
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

int WizardWindow::runMessageLoop() {
  MSG msg;
  BOOL got;
  // GetMessageW returns -1 on error, so the loop tests for a positive value rather than for
  // non-zero.
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // On WM_QUIT the exit code is the message's wParam; when the loop ended on an error the result
  // is 0.
  return got == 0 ? static_cast<int>(msg.wParam) : 0;
}

std::vector<int> WizardWindow::notifyPlugins(const Text& event) {
  return hooks_.notifyPlugins ? hooks_.notifyPlugins(event) : std::vector<int>{};
}

MessageBoxResult WizardWindow::showMessage(const Text& text, const Text& title, int32_t buttonSet, int32_t icon) {
  return MessageBox(toolkit_, window_, text, buttonSet, title, icon);
}

Text WizardWindow::windowTitle() {
  const int length = GetWindowTextLengthW(window_);
  // One extra character for the terminating null; the string is then cut to the count actually
  // copied, e.g. a 5-character title gives a 6-character buffer cut back to 5.
  std::wstring title(static_cast<size_t>(length) + 1, L'\0');
  title.resize(static_cast<size_t>(GetWindowTextW(window_, title.data(), length + 1)));
  return win32::fromWide(title);
}

std::optional<Text> WizardWindow::askPassword() { return askInstallPassword(toolkit_, window_); }

Text WizardWindow::md5Hex(const Text& bytes) { return zul::md5Hex(bytes); }

Text WizardWindow::readSetupKey(std::string_view key) {
  return hooks_.readSetupKey ? hooks_.readSetupKey(key) : Text();
}

InstallOutcome WizardWindow::runInstall(const Text& payloadPassword) {
  ComponentChoices components;
  // The choices are read from the page controls on the window thread; the install itself runs on
  // the calling thread.
  onWindowThread([&] { components = pages_->componentChoices(); });
  // The view's page callback lets the install switch pages through the controller.
  WizardInstallView view(*pages_, *port_, [this](int page) { controller_->showPage(page); });
  // Without a runInstall hook the outcome is an extraction failure.
  return hooks_.runInstall ? hooks_.runInstall(view, components, payloadPassword) : InstallOutcome::kExtractionFailed;
}

void WizardWindow::cleanupTemporaryFiles() {
  if (hooks_.cleanupTemporaryFiles) hooks_.cleanupTemporaryFiles();
}

// TerminateProcess ends the process at once from any thread, with no destructors or exit handlers
// run.
void WizardWindow::endProgram(ExitCode code) { TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code)); }

void WizardWindow::hideWindow() {
  hidden_ = true;
  ShowWindow(window_, SW_HIDE);
}

void WizardWindow::startWorker(std::function<void()> work) {
  // The process ends by terminating itself, never by joining the worker.
  std::thread([work = std::move(work)] {
    try {
      work();
    } catch (...) {
      // Unwound here, so the files the failure held open can be removed.
      endWithInternalError();
    }
  }).detach();
}

void WizardWindow::onWindowThread(const std::function<void()>& task) {
  // On the window thread the task runs at once; from any other thread it goes through the port,
  // which returns once the task is done.
  if (port_->onWindowThread()) {
    task();
  } else {
    port_->send(task);
  }
}

void WizardWindow::openTarget(const Text& target) {
  // A null verb lets the shell use the target's default verb.
  ShellExecuteW(nullptr, nullptr, win32::toWide(target).c_str(), nullptr, L"", SW_SHOWNORMAL);
}

Text WizardWindow::browseForFolder(const Text& title) { return zul::browseForFolder(title); }

void WizardWindow::removeUninstallerFolder() {
  if (hooks_.removeUninstallerFolder) hooks_.removeUninstallerFolder();
}

void WizardWindow::runUninstall() {
  if (!hooks_.runUninstall) return;
  WizardRemovalView view(*pages_, hooks_.pumpMessages);
  // The progress callback switches the page to the progress view; the done view is shown only when
  // the hook reports success.
  if (hooks_.runUninstall(view, [this] { pages_->showUninstallProgress(); })) pages_->showUninstallDone();
}

}  // namespace zul
