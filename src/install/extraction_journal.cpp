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
  if (fs_.isDirectory(installDir_) && !isLinkedFolder(fs_, installDir_)) {
    for (const Text& folder : listFoldersDepthFirst(fs_, installDir_)) {
      if (!foldersBefore_.count(asciiLower(folder))) removeEmptyTree(fs_, folder);
    }
  }
  for (const Text& folder : madeFolders_) {
    if (!removeEmptyTree(fs_, folder)) break;
  }
}

}  // namespace zul
