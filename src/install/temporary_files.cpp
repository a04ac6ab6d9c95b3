/*
 * Removes the start-up data folder unless it is the running program's own folder, with both paths
 * compared ignoring ASCII case and a trailing slash.
 */
#include "install/temporary_files.h"

#include "startup/temporary_folder.h"

namespace zul {
namespace {

// Case-insensitive (ASCII) comparison of two folder paths.
bool sameFolder(const Text& a, const Text& b) {
  return asciiLower(withoutTrailingSlash(a)) == asciiLower(withoutTrailingSlash(b));
}

}  // namespace

void cleanupTemporaryFiles(Platform& platform, const SetupState& state) {
  const Text ownFolder = folderOf(platform.system.ownPath());
  if (!sameFolder(state.dataDir, ownFolder)) removeTemporaryFolder(platform.fs, state.dataDir);
}

}  // namespace zul
