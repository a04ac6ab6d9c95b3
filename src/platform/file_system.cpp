/*
 * Builds whole-file reads, verified locked writes, GBK path splitting and recursive folder removal
 * from FileSystem calls alone, so each helper works on any implementation. Separators are found
 * with lastSeparatorGbk, so a double-byte character's trail byte is not taken for a backslash.
 */
#include "platform/file_system.h"

#include <algorithm>

namespace zul {

Bytes readWholeFile(FileSystem& fs, const Text& path) {
  auto file = fs.open(path, OpenMode::kRead);
  uint64_t size = 0;
  // A size that does not fit size_t gives empty; a short read below shrinks the result to what was
  // read.
  if (!file || !file->size(&size) || size > SIZE_MAX) return {};
  Bytes data(static_cast<size_t>(size), '\0');
  data.resize(file->readAt(0, data.data(), data.size()));
  return data;
}

bool writeWholeFile(FileSystem& fs, const Text& path, std::string_view data) {
  auto file = fs.open(path, OpenMode::kCreate);
  return file && file->writeAt(0, data.data(), data.size());
}

std::unique_ptr<RandomFile> writeLockedFile(FileSystem& fs, const Text& path, std::string_view data) {
  if (!writeWholeFile(fs, path, data)) return nullptr;
  auto locked = fs.open(path, OpenMode::kReadLocked);
  uint64_t size = 0;
  if (!locked || !locked->size(&size) || size != data.size()) return nullptr;
  // Compares in chunks of at most 1 MiB (a 3 MiB file takes at least three reads); the size check
  // above already catches extra bytes.
  Bytes chunk(std::min<size_t>(data.size(), size_t{1} << 20), '\0');
  for (size_t at = 0; at < data.size();) {
    const size_t got = locked->readAt(at, chunk.data(), std::min(chunk.size(), data.size() - at));
    // A read of 0 bytes is a failure; returning here also keeps the loop from spinning.
    if (got == 0 || data.compare(at, got, chunk, 0, got) != 0) return nullptr;
    at += got;
  }
  return locked;
}

Text folderOf(const Text& path) {
  const size_t at = lastSeparatorGbk(path);
  return at == Text::npos ? Text() : path.substr(0, at);
}

Text fileNameOf(const Text& path) {
  const size_t at = lastSeparatorGbk(path);
  return at == Text::npos ? path : path.substr(at + 1);
}

bool isAbsolutePath(const Text& path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const bool drive = path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\';
  return drive || (path.size() > 2 && path[0] == '\\' && path[1] == '\\');
}

Text withTrailingSlash(const Text& folder) {
  if (!folder.empty() && lastSeparatorGbk(folder) == folder.size() - 1) return folder;
  return folder + "\\";
}

Text withoutTrailingSlash(const Text& folder) {
  if (!folder.empty() && lastSeparatorGbk(folder) == folder.size() - 1) return folder.substr(0, folder.size() - 1);
  return folder;
}

bool removeTree(FileSystem& fs, const Text& folder) {
  const Text path = withoutTrailingSlash(folder);
  // Once the trailing backslash is stripped, "C:\" becomes "C:", so both forms of a drive root are
  // refused here.
  if (path.empty() || (path.size() == 2 && path[1] == ':')) return false;
  uint32_t attributes = 0;
  if (fs.getAttributes(path, &attributes) && (attributes & kAttributeReparsePoint)) {
    // Someone may have planted a link to another folder here, or in the place
    // of the folder itself (temporary folders are open to every program of
    // the user, and this one may run elevated): remove the link only.
    const bool removed = (attributes & kAttributeDirectory) ? fs.removeDirectory(path) : fs.removeFile(path);
    return removed || !fs.exists(path);
  }
  for (const DirEntry& entry : fs.list(path)) {
    const Text child = path + "\\" + entry.name;
    if (entry.isDirectory) {
      // Child results are ignored: anything left behind makes the final removeDirectory fail.
      removeTree(fs, child);
    } else {
      // Resets the attributes first so that read-only files go too.
      fs.setAttributes(child, kAttributeNormal);
      fs.removeFile(child);
    }
  }
  // A folder that is already missing counts as removed.
  return fs.removeDirectory(path) || !fs.exists(path);
}

}  // namespace zul
