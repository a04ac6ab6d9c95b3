/*
 * Makes and removes working folders inside the platform's temporary folder. newTemporaryName
 * builds a hexadecimal ".tmp" name from the tick count and a process-wide counter, and steps it up
 * until the name does not exist. createFreshFolder accepts a name only when createNewDirectory
 * makes it, so it never returns a folder that was already there. isRemovableTemporaryFolder
 * decides what removeTemporaryFolder, and so cleanupTemporaryFiles, may delete with its contents.
 */
#include "startup/temporary_folder.h"

#include <atomic>
#include <cstdio>

namespace zul {
namespace {

std::atomic<uint32_t> temporaryNameCounter{0};

// Folder names tried before giving up: each one taken means someone
// created it between the free-name check and the creation.
constexpr int kFreshFolderAttempts = 64;

}  // namespace

Text newTemporaryName(Platform& platform, const Text& folder) {
  const Text base = withTrailingSlash(folder);
  // fetch_add returns the value before the increment, so two calls in one tick still start apart.
  // With tick 0x1000 the first call tries "1001.tmp". uint32_t wraps around instead of
  // overflowing.
  uint32_t n = platform.system.tickCount() + temporaryNameCounter.fetch_add(1) + 1;
  // The loop returns only once it meets a name that does not exist.
  for (;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%x.tmp", static_cast<unsigned>(n));
    if (!platform.fs.exists(base + name)) return base + name;
  }
}

Text createFreshFolder(Platform& platform) {
  const Text temp = platform.fs.tempFolder();
  if (temp.empty()) return {};
  for (int i = 0; i < kFreshFolderAttempts; ++i) {
    const Text folder = newTemporaryName(platform, temp);
    // A failed creation means the name was taken after the check, so the loop asks for a new name
    // instead of using that path.
    if (platform.fs.createNewDirectory(folder)) return folder + "\\";
  }
  return {};
}

bool isRemovableTemporaryFolder(FileSystem& fs, const Text& folder) {
  const Text temp = fs.tempFolder();
  const Text path = withoutTrailingSlash(folder);
  // The prefix test ignores ASCII case, and the path must be longer than the temporary folder, so
  // the temporary folder itself is rejected.
  if (temp.empty() || path.size() <= temp.size() || asciiLower(path.substr(0, temp.size())) != asciiLower(temp)) {
    return false;
  }
  uint32_t attributes = 0;
  return isPlainFolderName(path.substr(temp.size())) && fs.getAttributes(path, &attributes) &&
         (attributes & kAttributeDirectory) && !(attributes & kAttributeReparsePoint);
}

bool removeTemporaryFolder(FileSystem& fs, const Text& folder) {
  return isRemovableTemporaryFolder(fs, folder) && removeTree(fs, folder);
}

void cleanupTemporaryFiles(Platform& platform, const SetupState& state) {
  const Text ownFolder = asciiLower(folderOf(platform.system.ownPath()));
  // Both sides are lower-cased and trimmed, so the program's own folder is kept whatever its case
  // or trailing slash.
  if (asciiLower(withoutTrailingSlash(state.dataDir)) != withoutTrailingSlash(ownFolder)) {
    removeTemporaryFolder(platform.fs, state.dataDir);
  }
}

}  // namespace zul
