/*
 * Implements the installer's file system over POSIX calls, mapping GBK, Windows-style paths into a
 * folder tree under a host root. Every method first turns its path into a host path through
 * hostPath, where backslashes become slashes and a drive letter becomes a subfolder. PosixFile
 * owns one descriptor and does positioned reads and writes that loop over partial transfers.
 * Modification times arrive in FILETIME units and are converted to POSIX timespecs, leaving access
 * times alone.
 */
#include "platform/fake/native_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/text_codec.h"

namespace zul {
namespace {

class PosixFile : public RandomFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  // The descriptor is owned and closed exactly once; copying is deleted so two objects never close
  // the same one.
  ~PosixFile() override { close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool size(uint64_t* bytes) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    *bytes = static_cast<uint64_t>(st.st_size);
    return true;
  }
  // pread may return fewer bytes than asked, so the loop continues until end of file or an error;
  // a short return value signals either.
  size_t readAt(uint64_t offset, void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, count - done,
                              static_cast<off_t>(offset + done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  bool writeAt(uint64_t offset, const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = pwrite(fd_, static_cast<const char*>(buffer) + done, count - done,
                               static_cast<off_t>(offset + done));
      // Bytes written before a failing call stay in the file.
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  bool setModificationTime(uint64_t filetime) override;

 private:
  int fd_;
};

// The Unix epoch expressed in FILETIME's 100-nanosecond units.
constexpr uint64_t kUnixEpochAsFiletime = 116444736000000000ull;

// FILETIME units as the times utimensat and futimens take, the access time
// left alone; false before 1970, which they cannot express.
bool toTimespecs(uint64_t filetime, timespec times[2]) {
  if (filetime < kUnixEpochAsFiletime) return false;
  const uint64_t since = filetime - kUnixEpochAsFiletime;
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  // For a filetime 15000000 units past the epoch this gives 1 second and 500000000 nanoseconds.
  times[1].tv_sec = static_cast<time_t>(since / 10000000);
  times[1].tv_nsec = static_cast<long>((since % 10000000) * 100);
  return true;
}

bool PosixFile::setModificationTime(uint64_t filetime) {
  timespec times[2];
  return toTimespecs(filetime, times) && futimens(fd_, times) == 0;
}

}  // namespace

// Trailing slashes are stripped, keeping a lone "/", so the joins in hostPath add exactly one
// separator.
NativeFileSystem::NativeFileSystem(std::string hostRoot) : root_(std::move(hostRoot)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string NativeFileSystem::hostPath(const Text& path) const {
  std::string p = gbkToUtf8(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (!p.empty() && p[0] == '/') return p;
  // With root "/r", "C:\a\x.exe" becomes "/r/C/a/x.exe"; a path already starting with "/" is used
  // as is, bypassing the root.
  if (p.size() >= 2 && p[1] == ':') return root_ + "/" + p.substr(0, 1) + p.substr(2);
  return root_ + "/" + p;
}

std::unique_ptr<RandomFile> NativeFileSystem::open(const Text& path, OpenMode mode) {
  int flags = O_RDONLY;
  switch (mode) {
    case OpenMode::kRead:
    // Both read modes open read-only without any locking, and 0644 applies only when a file is
    // created.
    case OpenMode::kReadLocked: flags = O_RDONLY; break;
    case OpenMode::kWrite: flags = O_WRONLY; break;
    case OpenMode::kReadWriteExclusive: flags = O_RDWR; break;
    case OpenMode::kCreate: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::kCreateNew: flags = O_WRONLY | O_CREAT | O_EXCL; break;
  }
  const std::string host = hostPath(path);
  struct stat st;
  // Directories are refused here because opening one read-only can succeed on POSIX.
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

bool NativeFileSystem::exists(const Text& path) {
  struct stat st;
  return stat(hostPath(path).c_str(), &st) == 0;
}

bool NativeFileSystem::isDirectory(const Text& path) {
  struct stat st;
  return stat(hostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NativeFileSystem::createDirectory(const Text& path) {
  // A directory that already exists counts as success, but a file of the same name does not.
  return mkdir(hostPath(path).c_str(), 0755) == 0 || (errno == EEXIST && isDirectory(path));
}

bool NativeFileSystem::createNewDirectory(const Text& path) { return mkdir(hostPath(path).c_str(), 0755) == 0; }

bool NativeFileSystem::removeFile(const Text& path) {
  // Directories are refused so that unlink is only ever asked to remove files.
  return !isDirectory(path) && unlink(hostPath(path).c_str()) == 0;
}

bool NativeFileSystem::removeDirectory(const Text& path) {
  return rmdir(hostPath(path).c_str()) == 0;
}

bool NativeFileSystem::moveFile(const Text& from, const Text& to) {
  return rename(hostPath(from).c_str(), hostPath(to).c_str()) == 0;
}

std::vector<DirEntry> NativeFileSystem::list(const Text& folder) {
  std::vector<DirEntry> entries;
  const std::string host = hostPath(folder);
  DIR* dir = opendir(host.c_str());
  if (!dir) return entries;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // An entry whose stat fails is listed as a file; names are converted back to GBK.
    const bool isDir = stat((host + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({utf8ToGbk(name), isDir});
  }
  closedir(dir);
  return entries;
}

bool NativeFileSystem::getAttributes(const Text& path, uint32_t* attributes) {
  struct stat st;
  if (stat(hostPath(path).c_str(), &st) != 0) return false;
  // Only the directory, archive and read-only bits are produced; read-only comes from the owner's
  // write bit.
  uint32_t a = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
  if (!(st.st_mode & S_IWUSR)) a |= kAttributeReadOnly;
  *attributes = a;
  return true;
}

bool NativeFileSystem::setAttributes(const Text& path, uint32_t attributes) {
  const std::string host = hostPath(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  // Setting read-only clears every write bit, while clearing it restores only the owner's.
  mode = (attributes & kAttributeReadOnly) ? (mode & ~0222) : (mode | S_IWUSR);
  return chmod(host.c_str(), mode) == 0;
}

bool NativeFileSystem::setModificationTime(const Text& path, uint64_t filetime) {
  timespec times[2];
  return toTimespecs(filetime, times) && utimensat(AT_FDCWD, hostPath(path).c_str(), times, 0) == 0;
}

Text NativeFileSystem::tempFolder() {
  // "T:" maps to a folder named T under the root; both calls succeed when the folders already
  // exist.
  createDirectory("T:");
  createDirectory("T:\\Temp");
  return "T:\\Temp\\";
}

}  // namespace zul
