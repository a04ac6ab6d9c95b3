// The uninstaller's second stage runs from a copy in a data folder of its
// own in the temporary folder, while the first stage may still run from
// "uninst.exe" in the install folder: a silent first stage waits for the
// copy's exit code. The data folder itself goes at the end of the run
// (removeTemporaryFolder), leaving behind only what is still running.
#pragma once

#include "base/text.h"
#include "platform/file_system.h"

namespace zul {

// After a removal: the install folder's "uninst.exe", which a running
// program's file cannot be deleted but can be moved, goes into `dataDir`
// (ending with "\"), and the install folder `installDir` (normalised),
// emptied by that, is removed. Nothing is moved without a data folder or
// without that file. True when the install folder was removed.
bool releaseInstallFolder(FileSystem& fs, const Text& installDir, const Text& dataDir);

}  // namespace zul
