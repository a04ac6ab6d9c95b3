// What an extraction adds to the install folder, so that a failed install
// can take it away again and leave the machine as it was.
#pragma once

#include <set>
#include <vector>

#include "platform/file_system.h"

namespace zul {

class ExtractionJournal {
 public:
  // Notes, before the extraction, which of `installDir` and its parents
  // exist and which folders lie below it.
  ExtractionJournal(FileSystem& fs, const Text& installDir);

  // Called when the extractor announces `path`, before it writes it: a file
  // that does not exist yet is this install's.
  void noteFile(const Text& path);

  // Deletes the files this install created, then every folder below the
  // install folder that did not exist before and now holds no file, deepest
  // first, then the install folder and its parents where this install made
  // them and they hold no file. A file this install overwrote keeps its new
  // contents (the old ones are gone); nothing else is touched. An install
  // into a drive root leaves its new folders. Best effort.
  void rollBack();

 private:
  FileSystem& fs_;
  Text installDir_;
  std::vector<Text> madeFolders_;      // installDir and the parents it lacked, deepest first
  bool walkFolders_ = true;            // false for a drive root that existed
  std::set<Text> foldersBefore_;       // below installDir, lower-cased
  std::vector<Text> newFiles_;
  std::set<Text> noted_;               // lower-cased paths already noted
};

}  // namespace zul
