/*
 * Implements the file system interface over the Win32 wide-character file calls. Paths arrive as
 * GBK Text and pass through toWide before each call, and listed names come back through
 * fromWideExact. open maps an OpenMode to CreateFileW's access, sharing and disposition, then
 * wraps the handle in Win32File. Win32File's readAt and writeAt track the handle's position, so
 * back-to-back calls skip the seek.
 */
#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace zul::win32 {
namespace {

// A file opened by Win32FileSystem::open. A new CreateFileW handle starts at position 0, which is
// why position_ starts there.
class Win32File : public RandomFile {
 public:
  explicit Win32File(UniqueFile file) : file_(std::move(file)) {}

  bool size(uint64_t* bytes) override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_.get(), &size)) return false;
    *bytes = static_cast<uint64_t>(size.QuadPart);
    return true;
  }
  // Returns the count of bytes read, which is short at end of file or on a read error. Each
  // ReadFile takes a DWORD count, so reads go in pieces of at most 1 GiB: a 3 GiB request makes
  // three calls.
  size_t readAt(uint64_t offset, void* buffer, size_t count) override {
    if (!seek(offset)) return 0;
    size_t done = 0;
    while (done < count) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(file_.get(), static_cast<char*>(buffer) + done, want, &got, nullptr)) {
        position_ = kUnknown;
        return done;
      }
      // A successful read of zero bytes means end of file.
      if (got == 0) break;
      done += got;
      position_ += got;
    }
    return done;
  }
  bool writeAt(uint64_t offset, const void* buffer, size_t count) override {
    if (!seek(offset)) return false;
    size_t done = 0;
    while (done < count) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
      DWORD put = 0;
      // A write reporting zero bytes counts as failure; otherwise the loop would never advance.
      if (!WriteFile(file_.get(), static_cast<const char*>(buffer) + done, want, &put, nullptr) || put == 0) {
        position_ = kUnknown;
        return false;
      }
      done += put;
      position_ += put;
    }
    return true;
  }
  // Sets only the last-write time. The 64-bit value is split into halves, so 0x0000000100000002
  // gives a low part of 2 and a high part of 1.
  bool setModificationTime(uint64_t filetime) override {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(filetime);
    ft.dwHighDateTime = static_cast<DWORD>(filetime >> 32);
    return SetFileTime(file_.get(), nullptr, nullptr, &ft) != 0;
  }

 private:
  static constexpr uint64_t kUnknown = UINT64_MAX;

  // Sequential writes (an extraction's) need no call to move the position.
  bool seek(uint64_t offset) {
    // Matches when the last read or write ended at `offset`. kUnknown after a failure forces a
    // real seek.
    if (offset == position_) return true;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    position_ = SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN) != 0 ? offset : kUnknown;
    return position_ == offset;
  }
  UniqueFile file_;
  uint64_t position_ = 0;  // the handle's file position; kUnknown after a failure
};

}  // namespace

// Every mode starts from read access, open-existing and shared reads and writes; each case changes
// only what differs. Returns null when CreateFileW fails.
std::unique_ptr<RandomFile> Win32FileSystem::open(const Text& path, OpenMode mode) {
  DWORD access = GENERIC_READ, share = FILE_SHARE_READ | FILE_SHARE_WRITE, disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::kRead: break;
    case OpenMode::kWrite: access = GENERIC_WRITE; break;
    // No sharing: any other open of the file fails while this handle lives.
    case OpenMode::kReadWriteExclusive:
      access = FILE_READ_DATA | FILE_WRITE_DATA;
      share = 0;
      break;
    // CREATE_ALWAYS truncates an existing file, while kCreateNew below fails when the file exists.
    case OpenMode::kCreate:
      access = GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      break;
    case OpenMode::kCreateNew:
      access = GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
    // Others may still read the file but can no longer open it for writing.
    case OpenMode::kReadLocked: share = FILE_SHARE_READ; break;
  }
  UniqueFile file(CreateFileW(toWide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  return std::make_unique<Win32File>(std::move(file));
}

bool Win32FileSystem::exists(const Text& path) {
  return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32FileSystem::isDirectory(const Text& path) {
  const DWORD a = GetFileAttributesW(toWide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Also true when the folder already exists; false when a file holds the name.
bool Win32FileSystem::createDirectory(const Text& path) {
  return CreateDirectoryW(toWide(path).c_str(), nullptr) || (GetLastError() == ERROR_ALREADY_EXISTS && isDirectory(path));
}

// Fails when anything already has the name, so success means this call made the folder.
bool Win32FileSystem::createNewDirectory(const Text& path) { return CreateDirectoryW(toWide(path).c_str(), nullptr) != 0; }

bool Win32FileSystem::removeFile(const Text& path) { return DeleteFileW(toWide(path).c_str()) != 0; }

bool Win32FileSystem::removeDirectory(const Text& path) { return RemoveDirectoryW(toWide(path).c_str()) != 0; }

bool Win32FileSystem::moveFile(const Text& from, const Text& to) {
  return MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

std::vector<DirEntry> Win32FileSystem::list(const Text& folder) {
  std::vector<DirEntry> entries;
  WIN32_FIND_DATAW data;
  // The folder with a trailing separator plus the wildcard. A missing folder gives an empty list.
  const std::wstring pattern = toWide(withTrailingSlash(folder)) + L"*";
  const UniqueFind find(FindFirstFileW(pattern.c_str(), &data));
  if (!find) return entries;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    // A name GBK cannot hold is left out: its nearest GBK form may be the
    // name of another file, which a caller would then remove.
    Text gbk;
    if (!fromWideExact(name, &gbk)) continue;
    entries.push_back({std::move(gbk), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find.get(), &data));
  return entries;
}

bool Win32FileSystem::getAttributes(const Text& path, uint32_t* attributes) {
  const DWORD a = GetFileAttributesW(toWide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  *attributes = a;
  return true;
}

bool Win32FileSystem::setAttributes(const Text& path, uint32_t attributes) {
  return SetFileAttributesW(toWide(path).c_str(), attributes) != 0;
}

// FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder too, and write-attributes access is
// all SetFileTime needs.
bool Win32FileSystem::setModificationTime(const Text& path, uint64_t filetime) {
  UniqueFile file(CreateFileW(toWide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return false;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(filetime);
  ft.dwHighDateTime = static_cast<DWORD>(filetime >> 32);
  return SetFileTime(file.get(), nullptr, nullptr, &ft) != 0;
}

// GetTempPathW returns the length without the terminator, or the size it needs when the buffer is
// too short. A zero or too-large result gives an empty Text.
Text Win32FileSystem::tempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH + 1) return {};
  return withTrailingSlash(fromWide(std::wstring_view(buffer, n)));
}

}  // namespace zul::win32
