/*
 * Runs the whole program after start-up, wiring the adapters into start-up services, install
 * steps, uninstall services and wizard hooks, then taking one of three paths. The silent uninstall
 * stage opens the plug-in callback window, loads the uninstaller's plug-ins, removes the product
 * and the temporary folder, and returns an exit code; the silent install runs the install engine
 * with a headless view; every other run goes through the wizard, whose hooks lead back into the
 * same lambdas. One PluginCaller serves all paths, and its answers reach both the wizard and the
 * uninstall. The lambdas capture locals by reference, so they hold only while runSetup runs, which
 * includes the wizard's message loop.
 */
#include "run/setup_run.h"

#include "config/package_config.h"
#include "config/uninstall_record.h"
#include "config/variables.h"
#include "install/program_runs.h"
#include "install/record_seal.h"
#include "install/registry_entries.h"
#include "install/shortcuts.h"
#include "install/uninstaller_builder.h"
#include "platform/crypto.h"
#include "plugins/plugin_list.h"
#include "startup/command_line.h"
#include "startup/exit_code.h"
#include "startup/startup.h"
#include "startup/temporary_folder.h"
#include "uninstall/removal.h"
#include "uninstall/second_stage.h"
#include "uninstall/uninstall_run.h"
#include "wizard/components.h"

namespace zul {
namespace {

// Only kInstalled maps to kOk; every other outcome counts as a failed install.
int exitCodeOf(InstallOutcome outcome) {
  return static_cast<int>(outcome == InstallOutcome::kInstalled ? ExitCode::kOk : ExitCode::kInstallFailed);
}

int exitCodeOf(UninstallOutcome outcome) {
  switch (outcome) {
    case UninstallOutcome::kRemoved: return static_cast<int>(ExitCode::kOk);
    case UninstallOutcome::kVetoed: return static_cast<int>(ExitCode::kUninstallVetoed);
    case UninstallOutcome::kRecordRefused: return static_cast<int>(ExitCode::kUninstallerDamaged);
    case UninstallOutcome::kRecordMismatch: return static_cast<int>(ExitCode::kRecordMismatch);
  }
  // Reached only for a value outside the four listed outcomes.
  return static_cast<int>(ExitCode::kInternalError);
}

UninstallDetails uninstallDetails(Registry& registry, const SetupState& state, const Text& installDir) {
  const Text uninstallKey = Text(uninstall_record::kRegistrationKey) + state.productName;
  return {state.productName, state.productVersion,
          registry.readString(RegistryRoot::kLocalMachine, uninstallKey, "banquan"), installDir};
}

}  // namespace

int runSetup(SetupAdapters& adapters, SetupState& state) {
  Platform& platform = adapters.platform;
  FileSystem& fs = platform.fs;
  Registry& registry = platform.registry;
  SpecialFolders& folders = adapters.folders;
  StartupServices services{platform};
  services.md5Hex = [](std::string_view data) { return md5Hex(data); };
  services.extractArchive = [&](const Text& archive, const Text& to, const Text& password) {
    // No progress callback is given for start-up's extraction.
    return adapters.extract(fs, archive, to, password, nullptr);
  };
  services.expandVariables = [&](SetupState& s) { (void)expandVariables(fs, folders, s); };
  // Start-up fills `state` (run mode, data folder, product) before anything below reads it, and
  // may end the process itself.
  const Bytes icon = startup(services, state);
  PluginCaller plugins(fs, adapters.pluginHost, pluginFolder(specialFolder(folders, 11)));

  const bool silent = state.runMode == RunMode::kInstaller && state.installMode == kSilentInstall;
  state.installDir = normalisePath(state.installDir);
  // The shortcut components: the package's defaults until the wizard's
  // components page says otherwise when the install starts.
  ComponentChoices components = defaultComponentChoices(state.baseComponents);
  InstallSteps steps;
  // Reads `components` by reference, so the choice the wizard stores in runInstall is the one used
  // when shortcuts are made.
  steps.createShortcuts = [&](InstallReport& report) {
    createShortcuts(platform, adapters.links, folders, state, components,
                    [&](const Text& line) { report.reportAction(line); });
  };
  steps.generateUninstaller = [&](InstallReport& report) {
    UninstallerServices uninstaller{platform, adapters.resources, adapters.codec, adapters.processes,
                                    [&](const Text& line) { report.reportAction(line); }};
    generateUninstaller(uninstaller, state, report.installedFileList());
  };
  steps.writeRegistryEntries = [&](InstallReport&) {
    writeRegistryEntries(platform, adapters.processes, state, state.installDir);
  };
  steps.runAfterInstall = [&](InstallReport& report) {
    runAfterInstall(platform, adapters.processes, folders, state, state.installDir,
                    [&](const Text& line) { report.reportAction(line); });
  };
  steps.sealUninstallRecord = [&](InstallReport&) { sealUninstallRecord(platform, state); };
  // Widens the int32_t answers to the int vector that the uninstall services and wizard hooks
  // take.
  const auto notifyPlugins = [&](const Text& event) {
    const auto answers = plugins.NotifyPlugins(event);
    return std::vector<int>(answers.begin(), answers.end());
  };
  // The uninstall run of the second stage, with or without its page.
  const auto uninstall = [&](const Text& installDir, RemovalView& view, const std::function<void()>& showProgress) {
    UninstallServices services{platform, adapters.processes, {}, {}, {}};
    services.notifyPlugins = notifyPlugins;
    services.keepList = &adapters.keepList;
    services.folders = &folders;
    services.showProgress = showProgress;
    services.reportLine = [&](const Text& line) { view.appendLog(line); };
    services.remove = [&](const UninstallRecordContents& record) {
      removeInstalledProduct(platform, adapters.links, folders, record, view);
    };
    const auto outcome = runUninstall(services, installDir);
    // The install folder is released after a removal or a record mismatch; a veto or a refused
    // record leaves it in place.
    if (outcome == UninstallOutcome::kRemoved || outcome == UninstallOutcome::kRecordMismatch) {
      releaseInstallFolder(fs, installDir, state.dataDir);
    }
    return outcome;
  };

  if (isSilentUninstallStage(state.args)) {
    // "uninst.exe -hp" relaunched this copy: uninstall at once, no window.
    const Text installDir = normalisePath(state.args[0]);
    // Kept until the return so that plug-ins loaded next can find the callback during the whole
    // uninstall.
    const auto callbackWindow = adapters.openPluginCallbackWindow(uninstallDetails(registry, state, installDir));
    plugins.loadPlugins(state.dataDir, RunMode::kUninstaller);
    HeadlessRemovalView removalView;
    const auto outcome = uninstall(installDir, removalView, nullptr);
    // What is running (this copy, the moved first stage) stays behind.
    removeTemporaryFolder(fs, state.dataDir);
    return exitCodeOf(outcome);
  }

  // The package's plug-ins, while the data folder still holds their files,
  // and before the wizard's first page so that they are told of every page.
  if (state.runMode == RunMode::kInstaller) plugins.loadPlugins(state.dataDir, RunMode::kInstaller);

  if (silent) {
    // No window at all: a deployment tool learns the outcome from the exit
    // code.
    HeadlessInstallView view;
    InstallEngine engine(platform, state, view, adapters.extract, steps);
    // An empty install folder counts as a failed extraction, and the engine is not run.
    const auto outcome =
        state.installDir.empty() ? InstallOutcome::kExtractionFailed : engine.runInstall(state.payloadPassword);
    cleanupTemporaryFiles(platform, state);
    return exitCodeOf(outcome);
  }

  // The wizard: the normal, direct and background installs, the
  // uninstaller's page, and a window without a package.
  Text uninstallFolder;
  WizardHooks hooks;
  hooks.notifyPlugins = notifyPlugins;
  hooks.readSetupKey = [&](std::string_view key) {
    // Without a package there is no data folder to read from.
    return state.dataDir.empty() ? Text() : readSetupKey(fs, state, Text(key));
  };
  // Stores the chosen components before the engine runs, so createShortcuts sees the wizard's
  // choice.
  hooks.runInstall = [&](InstallView& view, const ComponentChoices& chosen, const Text& password) {
    components = chosen;
    InstallEngine engine(platform, state, view, adapters.extract, steps);
    return engine.runInstall(password);
  };
  hooks.cleanupTemporaryFiles = [&] { cleanupTemporaryFiles(platform, state); };
  // Without a product name the data folder is left in place.
  hooks.removeUninstallerFolder = [&] {
    if (!state.productName.empty()) removeTemporaryFolder(fs, state.dataDir);
  };
  hooks.pumpMessages = [&] { platform.ui.pumpMessages(); };
  // Reads uninstallFolder at call time; it is set further down only in the uninstall stage, so
  // another run passes it empty.
  hooks.runUninstall = [&](RemovalView& view, const std::function<void()>& showProgress) {
    return uninstall(uninstallFolder, view, showProgress) == UninstallOutcome::kRemoved;
  };
  const auto wizard = adapters.makeWizard(state, std::move(hooks), icon);
  // Without a wizard window the run ends as a failed install.
  if (!wizard) return static_cast<int>(ExitCode::kInstallFailed);
  wizard->start();
  if (isUninstallStage(state.args)) {
    // The uninstaller's second stage: the uninstall page.
    uninstallFolder = normalisePath(state.args[0]);
    const Text uninstallKey = Text(uninstall_record::kRegistrationKey) + state.productName;
    wizard->showUninstallPage(
        uninstallDetails(registry, state, uninstallFolder),
        registry.readBinary(RegistryRoot::kLocalMachine, uninstallKey, "\xBD\xE7\xC3\xE6\xD0\xA1\xCD\xBC\xC6\xAC"));  // 界面小图片
    // Loaded after showUninstallPage has made the wizard's window the callback window, so these
    // plug-ins can find the callback.
    plugins.loadPlugins(state.dataDir, RunMode::kUninstaller);
  }
  wizard->show();
  cleanupTemporaryFiles(platform, state);
  // The exit code is whatever the wizard's window ended with.
  return wizard->runMessageLoop();
}

}  // namespace zul
