// The setup stub's entry: what only a Windows program can hold, around the
// run (run/setup_run.h).
#include <windows.h>

#include <memory>

#include "platform/special_folders.h"
#include "platform/text_codec.h"
#include "platform/win32/dll_search_order.h"
#include "platform/win32/win32_install_adapters.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_shell_links.h"
#include "plugins/win32/host_callback.h"
#include "plugins/win32/plugin_host_win32.h"
#include "run/setup_run.h"
#include "run/win32/win32_setup_adapters.h"
#include "sevenzip/archive_extractor.h"
#include "startup/internal_error.h"
#include "startup/temporary_folder.h"
#include "toolkit/win32/toolkit_start.h"

namespace {

[[noreturn]] void endProcess(uint32_t exitCode) {
  TerminateProcess(GetCurrentProcess(), exitCode);
  ExitProcess(exitCode);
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
  zul::win32::Win32ProcessRunner processes;
  zul::win32::Win32ResourceUpdater resources;
  zul::win32::Win32ShellLinks links;
  zul::win32::Win32PluginHost pluginHost;
  const auto folders = zul::makeSpecialFolders();
  const auto codec = zul::makeTextCodec();
  // Started with the first window: a silent run never loads GDI+.
  std::unique_ptr<zul::toolkit::win32::Toolkit> toolkit;
  zul::SetupAdapters adapters{platform, processes, resources, links, *folders, *codec, pluginHost,
                              zul::win32::keepList(), zul::extractArchive, {}, {}};
  adapters.openPluginCallbackWindow = [&](const zul::UninstallDetails& details) {
    return zul::win32::openHiddenCallbackWindow(instance, details);
  };
  adapters.makeWizard = [&](zul::SetupState& state, zul::WizardHooks hooks,
                            const zul::Bytes& icon) -> std::unique_ptr<zul::SetupWizard> {
    if (!toolkit) toolkit = zul::toolkit::win32::ToolkitStart(instance);
    if (!toolkit) return nullptr;
    return zul::win32::makeSetupWizard(*toolkit, state, std::move(hooks), icon);
  };

  zul::SetupState state;
  const zul::InternalErrorExit internalError([&] { zul::cleanupTemporaryFiles(platform, state); }, endProcess);
  try {
    return zul::runSetup(adapters, state);
  } catch (...) {
    // Unwound: the files the failure held open are closed and can go.
    zul::endWithInternalError();
  }
}
