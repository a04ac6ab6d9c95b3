// The Win32 side of the run: the wizard's window and the hidden window the
// uninstaller's plug-ins find the callback through.
#pragma once

#include <windows.h>

#include <memory>

#include "run/setup_run.h"

namespace zul::toolkit::win32 {
class Toolkit;
}

namespace zul::win32 {

// A hidden window with the discovery window as its child, made the host
// window of the uninstall's details. When a window cannot be made the
// plug-ins find no callback, and the uninstall goes on without.
std::unique_ptr<PluginCallbackWindow> openHiddenCallbackWindow(HINSTANCE instance, const UninstallDetails& details);

// The wizard's window on `toolkit`, which outlives it; null when the window
// cannot be made.
std::unique_ptr<SetupWizard> makeSetupWizard(toolkit::win32::Toolkit& toolkit, SetupState& state, WizardHooks hooks,
                                             const Bytes& icon);

}  // namespace zul::win32
