// The wizard on a fake window for native tests: the pages on a host of the
// main window's size, the controller, and services that record what the
// controller asked for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "toolkit/fake/fake_port.h"
#include "toolkit/host.h"
#include "wizard/wizard_controller.h"
#include "wizard/wizard_pages.h"

namespace zul::testing {

// Stands in for every service the controller uses. Each call is logged into a public field that
// tests can inspect, and each answer comes from a field the test set beforehand.
class RecordingServices : public WizardServices {
 public:
  std::vector<int> notifyPlugins(const Text& event) override {
    events.push_back(event);
    auto answer = answers.find(event);
    // Events not listed in answers get {0}.
    return answer == answers.end() ? std::vector<int>{0} : answer->second;
  }
  MessageBoxResult showMessage(const Text& text, const Text& title, int32_t set, int32_t icon) override {
    messages.push_back({text, title, set, icon});
    return messageAnswer;
  }
  Text windowTitle() override { return "title"; }
  std::optional<Text> askPassword() override {
    ++passwordAsked;
    return typedPassword;
  }
  // Returns "md5(bytes)" instead of computing a real hash, so tests can see exactly which bytes
  // were hashed.
  Text md5Hex(const Text& bytes) override { return "md5(" + bytes + ")"; }
  Text readSetupKey(std::string_view key) override {
    auto value = keys.find(Text(key));
    return value == keys.end() ? Text() : value->second;
  }
  InstallOutcome runInstall(const Text& password) override {
    installs.push_back(password);
    return InstallOutcome::kInstalled;
  }
  void cleanupTemporaryFiles() override { ++cleanups; }
  void endProgram(ExitCode code) override { ended.push_back(code); }
  void hideWindow() override { hidden = true; }
  // The work is only stored; it runs when a test calls worker.
  void startWorker(std::function<void()> work) override { worker = std::move(work); }
  // Runs the task inline, as though the caller were already on the window's thread.
  void onWindowThread(const std::function<void()>& task) override { task(); }
  void openTarget(const Text& target) override { opened.push_back(target); }
  Text browseForFolder(const Text& title) override {
    browseTitle = title;
    return browseResult;
  }
  void removeUninstallerFolder() override { ++uninstallerFolderRemoved; }
  void runUninstall() override { ++uninstallRuns; }

  struct Message {
    Text text, title;
    int32_t set, icon;
  };
  std::map<Text, std::vector<int>> answers;  // by event text; others answer 0
  std::vector<Text> events;
  std::vector<Message> messages;
  MessageBoxResult messageAnswer = MessageBoxResult::kNo;
  std::optional<Text> typedPassword;
  int passwordAsked = 0;
  std::map<Text, Text> keys;
  std::vector<Text> installs;
  int cleanups = 0;
  std::vector<ExitCode> ended;
  bool hidden = false;
  std::function<void()> worker;
  std::vector<Text> opened;
  Text browseTitle, browseResult;
  int uninstallerFolderRemoved = 0;
  int uninstallRuns = 0;
};

// The main window's client area.
inline constexpr toolkit::Size kWizardClient{528, 382};

// Fields are built in declaration order: state, services, port, host, pages, controller. Each one
// therefore exists before the ones that are handed it in the initialiser list, and the controller
// is destroyed first.
struct WizardFixture {
  explicit WizardFixture(SetupState s = {})
      : state(std::move(s)), port(kWizardClient), host(port, nullptr, look()), pages(host, state),
        controller(state, pages, services) {
    // Called after construction, once the pages have created their controls on the host.
    host.attached();
  }
  static toolkit::HostLook look() {
    toolkit::HostLook l;
    l.backgroundColour = toolkit::Colour(0xFFFFFFFFu);
    return l;
  }

  SetupState state;
  RecordingServices services;
  toolkit::FakePort port;
  toolkit::Host host;
  WizardPages pages;
  WizardController controller;
};

}  // namespace zul::testing
