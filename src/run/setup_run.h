// The program's run: start-up decides the role, then the silent install,
// the uninstaller's silent second stage, or the wizard (the normal, direct
// and background installs, the uninstall page, a window without a package).
//
// Portable: what only Windows can do reaches the run through SetupAdapters,
// which the program fills with the Win32 implementations and tests with
// fakes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/text.h"
#include "install/install_engine.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/resource_updater.h"
#include "platform/shell_links.h"
#include "platform/special_folders.h"
#include "platform/text_codec.h"
#include "plugins/plugin_caller.h"
#include "startup/setup_state.h"
#include "wizard/wizard_hooks.h"

namespace zul {

// What the uninstaller's plug-ins are told about the uninstall.
struct UninstallDetails {
  Text productName;
  Text productVersion;
  Text notice;      // the Uninstall key's value "banquan"
  Text installDir;  // normalised
};

// The window through which the uninstaller's plug-ins find the program's
// callback and the UninstallDetails; it stays while the object lives.
class PluginCallbackWindow {
 public:
  virtual ~PluginCallbackWindow() = default;
};

// The wizard's window as the run drives it, created hidden.
class SetupWizard {
 public:
  virtual ~SetupWizard() = default;
  // Shows the first page the mode calls for.
  virtual void start() = 0;
  // The uninstaller's second stage: the uninstall page for `details` with
  // the Uninstall key's `picture` (may be empty), and the window as the
  // plug-ins' callback window.
  virtual void showUninstallPage(const UninstallDetails& details, const Bytes& picture) = 0;
  // Shows the window unless the background mode hid it.
  virtual void show() = 0;
  // Until the window ends the run; the exit code it ended with.
  virtual int runMessageLoop() = 0;
};

struct SetupAdapters {
  Platform& platform;
  ProcessRunner& processes;
  ResourceUpdater& resources;
  ShellLinks& links;
  SpecialFolders& folders;
  TextCodec& codec;
  PluginHost& pluginHost;
  // The paths the uninstaller's plug-ins asked to keep, relative to the
  // install folder; filled while they run.
  const std::vector<Text>& keepList;
  // The 7z reader: the configuration archive (without progress) and the
  // payload.
  PayloadExtractor extract;
  // The hidden callback window of the uninstall without a wizard.
  std::function<std::unique_ptr<PluginCallbackWindow>(const UninstallDetails& details)> openPluginCallbackWindow;
  // The wizard with `hooks` and the window icon `icon` (.ico bytes, may be
  // empty); null when its window cannot be made. `state` outlives it.
  std::function<std::unique_ptr<SetupWizard>(SetupState& state, WizardHooks hooks, const Bytes& icon)> makeWizard;
};

// The whole run; `state` is filled on the way, so that the caller can
// remove what the run left in the temporary folder after an internal
// error. Returns the process's exit code (ExitCode, or the wizard's). Where
// start-up ends the process (a missing volume, a damaged package, the
// uninstaller's first stage) it does so through platform.system.terminate.
int runSetup(SetupAdapters& adapters, SetupState& state);

}  // namespace zul
