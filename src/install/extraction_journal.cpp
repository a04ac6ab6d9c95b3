#include "install/extraction_journal.h"

#include "install/shortcuts.h"

namespace zul {

ExtractionJournal::ExtractionJournal(FileSystem& fs, const Text& installDir)
    : fs_(fs), installDir_(withoutTrailingSlash(installDir)) {
  // The extractor makes the whole chain of missing folders up to the drive.
  for (Text folder = installDir_; folder.size() > 3 && !fs_.isDirectory(folder); folder = folderOf(folder)) {
    madeFolders_.push_back(folder);
  }
  if (!madeFolders_.empty()) return;
  // A whole drive is not walked: its new folders stay after a failure.
  walkFolders_ = installDir_.size() > 3;
  if (!walkFolders_) return;
  for (const Text& folder : listFoldersDepthFirst(fs_, installDir_)) foldersBefore_.insert(asciiLower(folder));
}

void ExtractionJournal::noteFile(const Text& path) {
  if (path.empty() || !noted_.insert(asciiLower(path)).second) return;
  if (!fs_.exists(path)) newFiles_.push_back(path);
}

void ExtractionJournal::rollBack() {
  for (const Text& file : newFiles_) {
    fs_.setAttributes(file, kAttributeNormal);
    fs_.removeFile(file);
  }
  if (walkFolders_ && fs_.isDirectory(installDir_) && !isLinkedFolder(fs_, installDir_)) {
    for (const Text& folder : listFoldersDepthFirst(fs_, installDir_)) {
      if (!foldersBefore_.count(asciiLower(folder))) removeEmptyTree(fs_, folder);
    }
  }
  for (const Text& folder : madeFolders_) {
    if (!removeEmptyTree(fs_, folder)) break;
  }
}

}  // namespace zul
