// Reading "uninst.ini", the uninstall record, which lies in the install
// folder and may have been changed by anyone who can write there. Every
// reader takes the whole file in one bounded read and parses its keys and
// blocks from those bytes, so the uninstaller checks and uses the same
// bytes and no input makes it allocate more than the bound allows.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/file_system.h"

namespace zul {

// The largest "uninst.ini" the program reads, in bytes. A record that lists
// a product of several hundred thousand files stays well below it.
inline constexpr uint64_t kMaxUninstallIniBytes = 64u * 1024 * 1024;

enum class UninstallIniStatus {
  kRead,     // the whole file is in the bytes
  kMissing,  // there is no such file: it reads as empty
  kRefused,  // larger than kMaxUninstallIniBytes, or it could not be read
             // whole; the bytes are empty and the record must not be used
};

// Reads the file at `path` whole into `*bytes` (emptied first).
[[nodiscard]] UninstallIniStatus readUninstallIni(FileSystem& fs, const Text& path, Bytes* bytes);

}  // namespace zul
