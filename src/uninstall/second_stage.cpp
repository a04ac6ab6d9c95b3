/*
 * Moves the install folder's uninstaller into the data folder, then removes the install folder;
 * each step needs the previous one.
 */
#include "uninstall/second_stage.h"

namespace zul {

bool releaseInstallFolder(FileSystem& fs, const Text& installDir, const Text& dataDir) {
  if (dataDir.empty()) return false;
  const Text uninstaller = installDir + "\\uninst.exe";
  return fs.exists(uninstaller) && fs.moveFile(uninstaller, dataDir + "uninst.exe") && fs.removeDirectory(installDir);
}

}  // namespace zul
