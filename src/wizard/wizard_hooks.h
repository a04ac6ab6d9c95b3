// What the wizard asks of the program's engines: the run fills these in, the
// wizard's window calls them.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "install/install_engine.h"
#include "uninstall/removal.h"
#include "wizard/components.h"

namespace zul {

struct WizardHooks {
  std::function<std::vector<int>(const Text& event)> notifyPlugins;
  // Key `key` of section "禾弋软件安装配置" of the package's data.ini.
  std::function<Text(std::string_view key)> readSetupKey;
  // The install sequence into state.installDir, reporting to `view`, with
  // the shortcut components the user chose.
  std::function<InstallOutcome(InstallView& view, const ComponentChoices& components, const Text& password)>
      runInstall;
  std::function<void()> cleanupTemporaryFiles;
  // The uninstaller's second stage ends: its temporary folder goes.
  std::function<void()> removeUninstallerFolder;
  // The uninstall run; `progress` switches the page to its progress look
  // once the run has begun. True when the product was removed (the page
  // then shows that it is done), false when the run was stopped.
  std::function<bool(RemovalView& view, const std::function<void()>& progress)> runUninstall;
  // Processes the window messages that are waiting.
  std::function<void()> pumpMessages;
};

}  // namespace zul
