/*
 * Reads the uninstall record whole in one read of at most kMaxUninstallIniBytes, and reports
 * whether the record was read, missing or refused.
 */
#include "config/uninstall_ini.h"

namespace zul {

UninstallIniStatus readUninstallIni(FileSystem& fs, const Text& path, Bytes* bytes) {
  bytes->clear();
  auto file = fs.open(path, OpenMode::kRead);
  // A path that exists but does not open, such as a folder, is refused rather than read as empty.
  if (!file) return fs.exists(path) ? UninstallIniStatus::kRefused : UninstallIniStatus::kMissing;
  uint64_t size = 0;
  if (!file->size(&size) || size > kMaxUninstallIniBytes) return UninstallIniStatus::kRefused;
  bytes->resize(static_cast<size_t>(size));
  if (file->readAt(0, bytes->data(), bytes->size()) != bytes->size()) {
    bytes->clear();
    return UninstallIniStatus::kRefused;
  }
  return UninstallIniStatus::kRead;
}

}  // namespace zul
