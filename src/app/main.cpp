// The setup stub's entry: start-up, the silent install and uninstall
// without a window, and the wizard in every other case.
#include <windows.h>

#include "config/package_config.h"
#include "config/uninstall_record.h"
#include "config/variables.h"
#include "install/install_engine.h"
#include "install/program_runs.h"
#include "install/record_seal.h"
#include "install/registry_entries.h"
#include "install/shortcuts.h"
#include "install/temporary_files.h"
#include "install/uninstaller_builder.h"
#include "platform/crypto.h"
#include "platform/special_folders.h"
#include "platform/text_codec.h"
#include "platform/win32/dll_search_order.h"
#include "platform/win32/win32_install_adapters.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_shell_links.h"
#include "plugins/plugin_caller.h"
#include "plugins/plugin_list.h"
#include "plugins/win32/host_callback.h"
#include "plugins/win32/plugin_host_win32.h"
#include "sevenzip/archive_extractor.h"
#include "startup/command_line.h"
#include "startup/exit_code.h"
#include "startup/internal_error.h"
#include "startup/startup.h"
#include "startup/temporary_folder.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_run.h"
#include "toolkit/win32/toolkit_start.h"
#include "wizard/components.h"
#include "wizard/navigation.h"
#include "wizard/win32/wizard_window.h"

namespace {

// The uninstall page's progress when nobody looks at it.
class HeadlessRemovalView : public zul::RemovalView {
 public:
  void reportAction(const zul::Text&) override {}
  void appendLog(const zul::Text&) override {}
  void showStatus() override {}
  void setProgress(int) override {}
};

zul::ExitCode exitCodeOf(zul::InstallOutcome outcome) {
  return outcome == zul::InstallOutcome::kInstalled ? zul::ExitCode::kOk : zul::ExitCode::kInstallFailed;
}

zul::ExitCode exitCodeOf(zul::UninstallOutcome outcome) {
  switch (outcome) {
    case zul::UninstallOutcome::kRemoved: return zul::ExitCode::kOk;
    case zul::UninstallOutcome::kVetoed: return zul::ExitCode::kUninstallVetoed;
    case zul::UninstallOutcome::kRecordRefused: return zul::ExitCode::kUninstallerDamaged;
    case zul::UninstallOutcome::kRecordMismatch: return zul::ExitCode::kRecordMismatch;
  }
  return zul::ExitCode::kInternalError;
}

[[noreturn]] void endProcess(uint32_t exitCode) {
  TerminateProcess(GetCurrentProcess(), exitCode);
  ExitProcess(exitCode);
}

// The run; WinMain prepares what an unexpected failure inside it needs.
int runProgram(HINSTANCE instance, zul::Platform& platform, zul::SetupState& state) {
  zul::FileSystem& fs = platform.fs;
  zul::Registry& registry = platform.registry;
  zul::Ui& ui = platform.ui;
  const auto folders = zul::makeSpecialFolders();
  zul::StartupServices services{platform};
  services.md5Hex = [](std::string_view data) { return zul::md5Hex(data); };
  services.extractArchive = [&fs](const zul::Text& archive, const zul::Text& to, const zul::Text& password) {
    return zul::extractArchive(fs, archive, to, password, nullptr);
  };
  services.expandVariables = [&](zul::SetupState& s) { (void)zul::expandVariables(fs, *folders, s); };
  const zul::Bytes icon = zul::startup(services, state);
  zul::win32::Win32PluginHost pluginHost;
  zul::PluginCaller plugins(fs, pluginHost, zul::pluginFolder(zul::specialFolder(*folders, 11)));

  const bool silent = state.runMode == zul::RunMode::kInstaller && state.installMode == zul::kSilentInstall;
  state.installDir = zul::normalisePath(state.installDir);
  const zul::PayloadExtractor extract = [](zul::FileSystem& files, const zul::Text& archive, const zul::Text& to,
                                           const zul::Text& password, const zul::ExtractProgress& progress) {
    return zul::extractArchive(files, archive, to, password, progress);
  };
  zul::win32::Win32ProcessRunner processes;
  zul::win32::Win32ResourceUpdater resources;
  const auto codec = zul::makeTextCodec();
  // The steps after extraction; `engine` is the one running them.
  zul::InstallEngine* engine = nullptr;
  zul::UninstallerServices uninstaller{platform, resources, *codec, processes,
                                       [&](const zul::Text& line) { engine->reportAction(line); }};
  zul::win32::Win32ShellLinks links;
  // The shortcut components: the package's defaults until the wizard's
  // components page says otherwise when the install starts.
  zul::ComponentChoices components = zul::defaultComponentChoices(state.baseComponents);
  zul::InstallSteps steps;
  steps.createShortcuts = [&] {
    zul::createShortcuts(platform, links, *folders, state, components,
                         [&](const zul::Text& line) { engine->reportAction(line); });
  };
  steps.generateUninstaller = [&] { zul::generateUninstaller(uninstaller, state, engine->installedFileList()); };
  steps.writeRegistryEntries = [&] { zul::writeRegistryEntries(platform, processes, state, state.installDir); };
  steps.runAfterInstall = [&] {
    zul::runAfterInstall(platform, processes, *folders, state, state.installDir,
                         [&](const zul::Text& line) { engine->reportAction(line); });
  };
  steps.sealUninstallRecord = [&] { zul::sealUninstallRecord(platform, state); };
  const auto notifyPlugins = [&](const zul::Text& event) {
    const auto answers = plugins.NotifyPlugins(event);
    return std::vector<int>(answers.begin(), answers.end());
  };
  // The uninstall run of the second stage, with or without its page.
  const auto uninstall = [&](const zul::Text& installDir, zul::RemovalView& view,
                             const std::function<void()>& showProgress) {
    zul::UninstallServices services{platform, processes, {}, {}, {}};
    services.notifyPlugins = notifyPlugins;
    services.keepList = &zul::win32::keepList();
    services.folders = folders.get();
    services.showProgress = showProgress;
    services.reportLine = [&](const zul::Text& line) { view.appendLog(line); };
    services.remove = [&](const zul::UninstallRecordContents& record) {
      zul::removeInstalledProduct(platform, links, *folders, record, view);
    };
    const auto outcome = zul::runUninstall(services, installDir);
    const bool removed =
        outcome == zul::UninstallOutcome::kRemoved || outcome == zul::UninstallOutcome::kRecordMismatch;
    if (removed && !state.dataDir.empty()) {
      // The first stage may still run from uninst.exe (it waits for this
      // copy in a silent run), so the file could not be deleted; a running
      // program's file can be moved, which empties the install folder.
      const zul::Text uninstaller = installDir + "\\uninst.exe";
      if (fs.exists(uninstaller) && fs.moveFile(uninstaller, state.dataDir + "uninst.exe")) {
        fs.removeDirectory(installDir);
      }
    }
    return outcome;
  };

  if (zul::isSilentUninstallStage(state.args)) {
    // "uninst.exe -hp" relaunched this copy: uninstall at once, no window.
    const zul::Text installDir = zul::normalisePath(state.args[0]);
    // Plug-ins find the callback through a child of a hidden window.
    const zul::win32::UniqueWindow host(CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                                        instance, nullptr));
    const auto discovery = zul::win32::createDiscoveryWindow(host.get());
    const zul::Text uninstallKey = zul::Text(zul::uninstall_record::kRegistrationKey) + state.productName;
    zul::win32::setUninstallInfo(host.get(), state.productName, state.productVersion,
                                 registry.readString(zul::RegistryRoot::kLocalMachine, uninstallKey, "banquan"),
                                 installDir);
    plugins.loadPlugins(state.dataDir, zul::RunMode::kUninstaller);
    HeadlessRemovalView removalView;
    const auto outcome = uninstall(installDir, removalView, nullptr);
    // What is running (this copy, the moved first stage) stays behind.
    zul::removeTemporaryFolder(fs, state.dataDir);
    return static_cast<int>(exitCodeOf(outcome));
  }

  // The package's plug-ins, while the data folder still holds their files,
  // and before the wizard's first page so that they are told of every page.
  if (state.runMode == zul::RunMode::kInstaller) plugins.loadPlugins(state.dataDir, zul::RunMode::kInstaller);

  if (silent) {
    // No window at all: a deployment tool learns the outcome from the exit
    // code.
    zul::HeadlessInstallView view;
    zul::InstallEngine silentEngine(platform, state, view, extract, steps);
    engine = &silentEngine;
    const auto outcome =
        state.installDir.empty() ? zul::InstallOutcome::kExtractionFailed : silentEngine.runInstall(state.payloadPassword);
    zul::cleanupTemporaryFiles(platform, state);
    return static_cast<int>(exitCodeOf(outcome));
  }

  // The wizard: the normal, direct and background installs, the
  // uninstaller's page, and a window without a package.
  const auto toolkit = zul::toolkit::win32::ToolkitStart(instance);
  if (!toolkit) return static_cast<int>(zul::ExitCode::kInstallFailed);
  zul::WizardHooks hooks;
  hooks.notifyPlugins = notifyPlugins;
  hooks.readSetupKey = [&](std::string_view key) {
    // Without a package there is no data folder to read from.
    return state.dataDir.empty() ? zul::Text() : zul::readSetupKey(fs, state, zul::Text(key));
  };
  hooks.runInstall = [&](zul::InstallView& view, const zul::ComponentChoices& chosen, const zul::Text& password) {
    components = chosen;
    zul::InstallEngine wizardEngine(platform, state, view, extract, steps);
    engine = &wizardEngine;
    return wizardEngine.runInstall(password);
  };
  hooks.cleanupTemporaryFiles = [&] { zul::cleanupTemporaryFiles(platform, state); };
  hooks.removeUninstallerFolder = [&] {
    if (!state.productName.empty()) zul::removeTemporaryFolder(fs, state.dataDir);
  };
  hooks.pumpMessages = [&] { ui.pumpMessages(); };
  zul::Text uninstallFolder;
  hooks.runUninstall = [&](zul::RemovalView& view, const std::function<void()>& showProgress) {
    return uninstall(uninstallFolder, view, showProgress) == zul::UninstallOutcome::kRemoved;
  };
  zul::WizardWindow wizard(*toolkit, state, hooks);
  if (!wizard.create(icon)) return static_cast<int>(zul::ExitCode::kInstallFailed);
  wizard.controller().start();

  zul::win32::UniqueWindow discovery;
  if (zul::isUninstallStage(state.args)) {
    // The uninstaller's second stage: the uninstall page.
    wizard.controller().showPage(zul::kUninstallPage);
    discovery = zul::win32::createDiscoveryWindow(wizard.window());
    uninstallFolder = zul::normalisePath(state.args[0]);
    const zul::Text uninstallKey = zul::Text(zul::uninstall_record::kRegistrationKey) + state.productName;
    const zul::Text notice = registry.readString(zul::RegistryRoot::kLocalMachine, uninstallKey, "banquan");
    zul::win32::setUninstallInfo(wizard.window(), state.productName, state.productVersion, notice, uninstallFolder);
    wizard.pages().showUninstallPage(
        uninstallFolder,
        registry.readBinary(zul::RegistryRoot::kLocalMachine, uninstallKey, "\xBD\xE7\xC3\xE6\xD0\xA1\xCD\xBC\xC6\xAC"),  // 界面小图片
        notice);
    plugins.loadPlugins(state.dataDir, zul::RunMode::kUninstaller);
  }
  wizard.show();
  zul::cleanupTemporaryFiles(platform, state);
  return wizard.runMessageLoop();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // No system error box (a drive without a medium, a crash) may stop a
  // silent run waiting for a click that never comes.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // Before anything loads a DLL: only the system folder is searched, never
  // the download or temporary folder this program runs from.
  zul::win32::secureDllSearchOrder();
  zul::win32::Win32FileSystem fs;
  zul::win32::Win32System system;
  zul::win32::Win32Registry registry;
  zul::win32::Win32Ui ui;
  zul::Platform platform{fs, system, registry, ui};
  zul::SetupState state;
  const zul::InternalErrorExit internalError([&] { zul::cleanupTemporaryFiles(platform, state); }, endProcess);
  try {
    return runProgram(instance, platform, state);
  } catch (...) {
    // Unwound: the files the failure held open are closed and can go.
    zul::endWithInternalError();
  }
}
