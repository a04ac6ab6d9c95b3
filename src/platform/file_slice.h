// A byte range of a file seen as a file of its own, for archives that lie
// inside a larger file (the payload and configuration sections of a setup
// file): readers open the range under a reserved name and never see the
// bytes around it, and nothing is copied out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/file_system.h"

namespace zul {

// Bytes [offset, offset + size) of `file`, read-only, with the first
// `head.size()` bytes read as `head` (a repaired signature). Reads past the
// end of the range return what lies inside it.
class FileSlice : public RandomFile {
 public:
  FileSlice(std::unique_ptr<RandomFile> file, uint64_t offset, uint64_t size, Bytes head);
  bool size(uint64_t* bytes) override;
  size_t readAt(uint64_t offset, void* buffer, size_t count) override;
  bool writeAt(uint64_t offset, const void* buffer, size_t count) override;  // always false
  bool setModificationTime(uint64_t filetime) override;                     // always false

 private:
  std::unique_ptr<RandomFile> file_;
  uint64_t offset_;
  uint64_t size_;
  Bytes head_;
};

// Another FileSystem, plus slices of its files opened by name. A slice name
// is one that no file can have (it starts with 0x01); opening it for
// anything but reading fails, and every other path goes to the inner file
// system unchanged.
class SlicedFileSystem : public FileSystem {
 public:
  explicit SlicedFileSystem(FileSystem& inner) : inner_(inner) {}

  // Makes bytes [offset, offset + size) of `file` readable under the
  // returned name, `head` replacing their first bytes. Each call gives a
  // new name.
  Text addSlice(const Text& file, uint64_t offset, uint64_t size, Bytes head = {});

  std::unique_ptr<RandomFile> open(const Text& path, OpenMode mode) override;
  bool exists(const Text& path) override;
  bool isDirectory(const Text& path) override { return inner_.isDirectory(path); }
  bool createDirectory(const Text& path) override { return inner_.createDirectory(path); }
  bool createNewDirectory(const Text& path) override { return inner_.createNewDirectory(path); }
  bool removeFile(const Text& path) override { return inner_.removeFile(path); }
  bool removeDirectory(const Text& path) override { return inner_.removeDirectory(path); }
  bool moveFile(const Text& from, const Text& to) override { return inner_.moveFile(from, to); }
  std::vector<DirEntry> list(const Text& folder) override { return inner_.list(folder); }
  bool getAttributes(const Text& path, uint32_t* attributes) override { return inner_.getAttributes(path, attributes); }
  bool setAttributes(const Text& path, uint32_t attributes) override { return inner_.setAttributes(path, attributes); }
  bool setModificationTime(const Text& path, uint64_t filetime) override {
    return inner_.setModificationTime(path, filetime);
  }
  Text tempFolder() override { return inner_.tempFolder(); }

 private:
  struct Slice {
    Text file;
    uint64_t offset;
    uint64_t size;
    Bytes head;
  };
  FileSystem& inner_;
  std::map<Text, Slice> slices_;
};

}  // namespace zul
