#include "install/temporary_files.h"

namespace zul {
namespace {

// Case-insensitive (ASCII) comparison of two folder paths.
bool sameFolder(const Text& a, const Text& b) {
  return asciiLower(withoutTrailingSlash(a)) == asciiLower(withoutTrailingSlash(b));
}

}  // namespace

void cleanupTemporaryFiles(Platform& platform, const SetupState& state) {
  const Text ownFolder = folderOf(platform.system.ownPath());
  if (!state.dataDir.empty() && !sameFolder(state.dataDir, ownFolder)) removeTree(platform.fs, state.dataDir);
}

}  // namespace zul
