/*
 * Serves a byte range of another file as a read-only file whose first bytes can be replaced.
 * SlicedFileSystem maps generated names to ranges; opening such a name opens the underlying file
 * afresh and wraps it in a FileSlice, and every other path goes to the inner file system.
 */
#include "platform/file_slice.h"

#include <algorithm>
#include <cstring>

namespace zul {

FileSlice::FileSlice(std::unique_ptr<RandomFile> file, uint64_t offset, uint64_t size, Bytes head)
    : file_(std::move(file)), offset_(offset), size_(size), head_(std::move(head)) {}

bool FileSlice::size(uint64_t* bytes) {
  *bytes = size_;
  return true;
}

size_t FileSlice::readAt(uint64_t offset, void* buffer, size_t count) {
  if (offset >= size_) return 0;
  // Clamps the read to the range: with size_ 100, offset 90 and count 50, only 10 bytes are read.
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  const size_t got = file_->readAt(offset_ + offset, buffer, count);
  // The head covers only bytes actually read: with a 4-byte head, offset 2 and 10 bytes got,
  // head_[2..4) lands in buffer[0..2).
  if (offset < head_.size()) {
    const size_t n = std::min(got, static_cast<size_t>(head_.size() - offset));
    memcpy(buffer, head_.data() + offset, n);
  }
  return got;
}

bool FileSlice::writeAt(uint64_t, const void*, size_t) { return false; }

bool FileSlice::setModificationTime(uint64_t) { return false; }

Text SlicedFileSystem::addSlice(const Text& file, uint64_t offset, uint64_t size, Bytes head) {
  // The number is the map's size, which grows with each added slice.
  const Text name = "\x01slice" + std::to_string(slices_.size());
  slices_[name] = {file, offset, size, std::move(head)};
  return name;
}

std::unique_ptr<RandomFile> SlicedFileSystem::open(const Text& path, OpenMode mode) {
  const auto it = slices_.find(path);
  if (it == slices_.end()) return inner_.open(path, mode);
  if (mode != OpenMode::kRead) return nullptr;
  auto file = inner_.open(it->second.file, OpenMode::kRead);
  if (!file) return nullptr;
  return std::make_unique<FileSlice>(std::move(file), it->second.offset, it->second.size, it->second.head);
}

bool SlicedFileSystem::exists(const Text& path) { return slices_.count(path) != 0 || inner_.exists(path); }

}  // namespace zul
