// The program's exit codes. Deployment tools read them, so a value keeps its
// meaning for good: retired values stay here commented out and are never
// reused. README.md lists them for users.
#pragma once

#include <cstdint>

namespace zul {

enum class ExitCode : uint32_t {
  kOk = 0,             // finished, or ended early by design (no package, user cancel)
  // 1 is left unused: it is what a crashed or killed process often reports.
  kMissingVolume = 2,  // a payload volume file named by the package is missing
  kInstallFailed = 3,  // the payload could not be extracted (or no install folder): nothing was registered
  kUninstallVetoed = 4,  // a plug-in refused the uninstall; nothing was removed
  kUninstallFailed = 5,  // the uninstaller's copy in the temporary folder could not be run
  kUninstallerDamaged = 6,  // the uninstaller or its record is damaged or refused; nothing was removed
  kInternalError = 7,  // an unexpected internal error (uncaught exception, abort); the outcome is unknown
  kPackageDamaged = 8,  // not a complete setup file (no package data, no configuration, a bad product name); nothing was installed
  kRecordMismatch = 9,  // the uninstall record does not match its registration: only files inside the install folder were removed
};

}  // namespace zul
