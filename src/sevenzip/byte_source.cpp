/*
 * Presents a single file, or a split set named with ".001", ".002" and so on, as one contiguous
 * byte range: open records each volume's start offset and size in order, and readAt finds the
 * volume holding an offset by binary search and copies across volume boundaries under a mutex.
 */
#include "sevenzip/byte_source.h"

#include <algorithm>

namespace zul::sevenzip {

Status ByteSource::open(FileSystem& fs, const Text& path) {
  volumes_.clear();
  total_ = 0;
  auto first = fs.open(path, OpenMode::kRead);
  uint64_t size = 0;
  if (!first || !first->size(&size)) return Status::kReadError;
  volumes_.push_back({std::move(first), 0, size});
  total_ = size;
  // Only a path ending in ".001" starts a split set.
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".001") != 0) return Status::kOk;
  const Text stem = path.substr(0, path.size() - 3);
  for (unsigned n = 2; n < 100000; ++n) {
    Text number = std::to_string(n);
    // Pads to three digits, so n = 2 gives "a.7z.002" from stem "a.7z.".
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    auto file = fs.open(stem + number, OpenMode::kRead);
    // The first missing or unsizable volume ends the set.
    if (!file || !file->size(&size)) break;
    volumes_.push_back({std::move(file), total_, size});
    total_ += size;
  }
  return Status::kOk;
}

Status ByteSource::readAt(uint64_t offset, void* buffer, size_t count) {
  // Comparing count with total_ - offset cannot overflow as offset + count could.
  if (offset > total_ || count > total_ - offset) return Status::kTruncated;
  std::lock_guard<std::mutex> lock(mutex_);
  auto* out = static_cast<uint8_t*>(buffer);
  // The last volume that starts at or before `offset`.
  auto it = std::upper_bound(volumes_.begin(), volumes_.end(), offset,
                             [](uint64_t o, const Volume& v) { return o < v.start; });
  if (it == volumes_.begin()) return Status::kTruncated;
  --it;
  while (count > 0) {
    if (it == volumes_.end()) return Status::kTruncated;
    const uint64_t within = offset - it->start;
    // Skips empty volumes.
    if (within >= it->size) {
      ++it;
      continue;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, it->size - within));
    if (it->file->readAt(within, out, n) != n) return Status::kReadError;
    out += n;
    offset += n;
    count -= n;
    ++it;
  }
  return Status::kOk;
}

}  // namespace zul::sevenzip
