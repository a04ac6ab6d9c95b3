/*
 * Finds and reads the sections appended to a setup file, and writes or patches the blocks that
 * hold them. Every search runs over the pattern that pattern() builds, marker plus 0x01, and uses
 * PatternFinder on chunks that readChunk or readRange fill from a file that openNonEmpty opened.
 * The locate functions return only a SectionLocation, and readSection reopens the file to copy
 * those bytes, so locating and reading are separate calls. The write side builds blocks from
 * sectionBlockHead/sectionBlockTail and can restore a 7z signature whose leading bytes differ.
 */
#include "startup/setup_package.h"

#include <algorithm>
#include <array>
#include <memory>

namespace zul {
namespace {

// The byte after each marker text; a copy of the marker followed by anything else, such as a NUL,
// never matches.
constexpr char kPatternEnd = '\x01';

Bytes pattern(std::string_view marker) {
  Bytes p(marker);
  p.push_back(kPatternEnd);
  return p;
}

// Horspool search: the payload is scanned whole for its closing pattern, so
// this is the hot loop of a large install. Returns npos when absent.
class PatternFinder {
 public:
  // Horspool shift table: a byte absent from needle_[0..n-2] skips the whole length, and a byte at
  // index i skips n-1-i, so a later copy of it wins. For the pattern "ab\x01", 'a' shifts 2, 'b'
  // shifts 1 and every other byte shifts 3.
  explicit PatternFinder(std::string_view needle) : needle_(needle) {
    shift_.fill(needle_.size());
    for (size_t i = 0; i + 1 < needle_.size(); ++i) {
      shift_[static_cast<unsigned char>(needle_[i])] = needle_.size() - 1 - i;
    }
  }
  size_t first(std::string_view hay, size_t from = 0) const {
    const size_t n = needle_.size();
    if (n == 0 || hay.size() < n) return std::string_view::npos;
    const unsigned char last = static_cast<unsigned char>(needle_[n - 1]);
    // Each window first compares its last byte, then the first n-1 bytes. The result is an offset
    // into `hay`, not into the file.
    for (size_t i = from; i + n <= hay.size();) {
      const auto c = static_cast<unsigned char>(hay[i + n - 1]);
      if (c == last && hay.compare(i, n - 1, needle_, 0, n - 1) == 0) return i;
      i += shift_[c];
    }
    return std::string_view::npos;
  }
  // Last occurrence that starts before `before`.
  size_t last(std::string_view hay, size_t before = std::string_view::npos) const {
    const size_t n = needle_.size();
    if (n == 0 || hay.size() < n) return std::string_view::npos;
    // Start where a whole match still fits and `before` is excluded. With hay.size() 10, n 3 and
    // no `before`, offsets 7 down to 0 are tried.
    size_t i = std::min(before == std::string_view::npos ? hay.size() : before, hay.size() - n + 1);
    while (i-- > 0) {
      if (hay[i] == needle_[0] && hay.compare(i, n, needle_) == 0) return i;
    }
    return std::string_view::npos;
  }
  size_t size() const { return needle_.size(); }

 private:
  std::string_view needle_;
  std::array<size_t, 256> shift_;
};

// Opens `path` for reading and waits (bounded) while its size reads 0: a
// file still being written by whoever started us.
std::unique_ptr<RandomFile> openNonEmpty(SectionReader& io, const Text& path, uint64_t* size) {
  // Makes up to emptyFileRetries+1 attempts with a wait between them. A file that fails to open is
  // retried the same way as one that reads as empty.
  for (int attempt = 0;; ++attempt) {
    auto file = io.fs.open(path, OpenMode::kRead);
    *size = 0;
    if (file && file->size(size) && *size > 0) return file;
    if (attempt >= io.emptyFileRetries) return nullptr;
    if (io.waitBeforeRetry) io.waitBeforeRetry();
  }
}

size_t readChunk(RandomFile& file, uint64_t offset, uint64_t fileSize, uint64_t chunk, Bytes* buffer) {
  // Requires offset < fileSize. The buffer is cut to what readAt returned, so a failed read gives
  // 0 and ends the caller's loop.
  const uint64_t want = std::min(chunk, fileSize - offset);
  buffer->resize(static_cast<size_t>(want));
  const size_t got = file.readAt(offset, buffer->data(), buffer->size());
  buffer->resize(got);
  return got;
}

Bytes readRange(RandomFile& file, uint64_t from, uint64_t to) {
  // A short read shrinks the result instead of leaving zero bytes in it.
  if (to <= from) return {};
  Bytes out(static_cast<size_t>(to - from), '\0');
  out.resize(file.readAt(from, out.data(), out.size()));
  return out;
}

}  // namespace

Bytes readSection(SectionReader& io, const Text& path, const SectionLocation& where) {
  // A section that was found but has no content reads the same as one that was not found.
  if (!where.found || where.size == 0) return {};
  auto file = io.fs.open(path, OpenMode::kRead);
  return file ? readRange(*file, where.offset, where.offset + where.size) : Bytes();
}

namespace {

enum class ScanUntil { kOpening, kClosing };

// The forward scan: the first opening pattern, then the first closing
// pattern after it. Consecutive chunks overlap by the longer pattern less
// one byte. Until kOpening, a found location has the content's offset and
// size 0.
SectionLocation scanForward(SectionReader& io, RandomFile& file, uint64_t size, std::string_view openMarker,
                            std::string_view closeMarker, ScanUntil until) {
  const Bytes open = pattern(openMarker), close = pattern(closeMarker);
  const PatternFinder openFinder(open), closeFinder(close);
  // With 18-byte markers both patterns are 19 bytes, so the overlap is 18. A chunk of 20 then
  // advances by 2, and the chunk is never smaller than overlap+1, so the step is always at least
  // 1.
  const uint64_t overlap = std::max(open.size(), close.size()) - 1;
  const uint64_t chunk = std::max(io.sectionChunk, overlap + 1);

  Bytes buffer;
  bool haveOpen = false;
  uint64_t start = 0;
  for (uint64_t pos = 0; pos < size; pos += chunk - overlap) {
    if (readChunk(file, pos, size, chunk, &buffer) == 0) break;
    size_t searchFrom = 0;
    if (!haveOpen) {
      const size_t at = openFinder.first(buffer);
      if (at != std::string_view::npos) {
        haveOpen = true;
        start = pos + at;
        // The closing search starts after the opening pattern, so the opening pattern cannot
        // supply its own end.
        searchFrom = at + open.size();
        if (until == ScanUntil::kOpening) return {start + open.size(), 0, true};
      }
    } else if (start + open.size() > pos) {
      searchFrom = static_cast<size_t>(start + open.size() - pos);
    }
    if (haveOpen) {
      const size_t at = closeFinder.first(buffer, searchFrom);
      // The size is the closing pattern's file offset minus the first content byte.
      if (at != std::string_view::npos) return {start + open.size(), pos + at - (start + open.size()), true};
    }
    // The chunk reached the end of the file; stepping again would only rescan its tail.
    if (pos + chunk >= size) break;
  }
  return {};
}

}  // namespace

SectionLocation locateSectionForward(SectionReader& io, const Text& path, std::string_view openMarker,
                                     std::string_view closeMarker) {
  uint64_t size = 0;
  auto file = openNonEmpty(io, path, &size);
  return file ? scanForward(io, *file, size, openMarker, closeMarker, ScanUntil::kClosing) : SectionLocation{};
}

Bytes readSectionForward(SectionReader& io, const Text& path, std::string_view openMarker,
                         std::string_view closeMarker) {
  return readSection(io, path, locateSectionForward(io, path, openMarker, closeMarker));
}

SectionLocation locatePayloadSection(SectionReader& io, const Text& path, const SectionLocation& config) {
  uint64_t size = 0;
  auto file = openNonEmpty(io, path, &size);
  if (!file) return {};
  const SectionLocation open = scanForward(io, *file, size, kPayloadOpen, kPayloadClose, ScanUntil::kOpening);
  if (!open.found) return {};
  const Bytes close = pattern(kPayloadClose);
  // config.offset is the first byte after the configuration block's head, so the payload's closing
  // pattern must end exactly configHead bytes before it.
  const uint64_t configHead = kConfigOpen.size() + 2;  // gap byte, marker, 0x01
  if (config.found && config.offset >= configHead + close.size() &&
      config.offset - configHead - close.size() >= open.offset) {
    const uint64_t closeAt = config.offset - configHead - close.size();
    // The bytes there are only a candidate position; they must actually equal the closing pattern,
    // otherwise the first closing pattern is used.
    if (readRange(*file, closeAt, closeAt + close.size()) == close) return {open.offset, closeAt - open.offset, true};
  }
  return scanForward(io, *file, size, kPayloadOpen, kPayloadClose, ScanUntil::kClosing);
}

SectionLocation locateSectionBackward(SectionReader& io, const Text& path, std::string_view openMarker,
                                      std::string_view closeMarker) {
  uint64_t size = 0;
  auto file = openNonEmpty(io, path, &size);
  if (!file) return {};
  const Bytes open = pattern(openMarker), close = pattern(closeMarker);
  const PatternFinder openFinder(open), closeFinder(close);
  const uint64_t overlap = std::max(open.size(), close.size()) - 1;
  const uint64_t chunk = std::max(io.sectionChunk, overlap + 1);

  Bytes buffer;
  bool haveClose = false;
  uint64_t closeAt = 0;
  // Windows are read from the end of the file backward, each overlapping the previous one by
  // `overlap` bytes. The closing pattern is fixed by the first window that holds one, and later
  // windows only look for the opening pattern.
  for (uint64_t windowEnd = size;;) {
    const uint64_t windowStart = windowEnd > chunk ? windowEnd - chunk : 0;
    buffer.resize(static_cast<size_t>(windowEnd - windowStart));
    buffer.resize(file->readAt(windowStart, buffer.data(), buffer.size()));
    if (!haveClose) {
      const size_t at = closeFinder.last(buffer);
      if (at != std::string_view::npos) {
        haveClose = true;
        closeAt = windowStart + at;
      }
    }
    if (haveClose) {
      // Only an opening pattern that ends before the closing one counts.
      const uint64_t limit = closeAt - std::min<uint64_t>(closeAt, open.size() - 1);
      const size_t before = limit > windowStart ? static_cast<size_t>(limit - windowStart) : 0;
      const size_t at = before > 0 ? openFinder.last(buffer, before) : std::string_view::npos;
      if (at != std::string_view::npos) {
        const uint64_t contentAt = windowStart + at + open.size();
        return {contentAt, closeAt - contentAt, true};
      }
    }
    // Window 0 has been searched and nothing was found; the loop stops only here or on a match.
    if (windowStart == 0) return {};
    windowEnd = windowStart + overlap;
  }
}

Bytes readSectionBackward(SectionReader& io, const Text& path, std::string_view openMarker,
                          std::string_view closeMarker) {
  return readSection(io, path, locateSectionBackward(io, path, openMarker, closeMarker));
}

bool findFirstPattern(SectionReader& io, const Text& path, std::string_view marker, uint64_t* offset) {
  uint64_t size = 0;
  auto file = openNonEmpty(io, path, &size);
  if (!file) return false;
  const Bytes open = pattern(marker);
  const PatternFinder finder(open);
  // The step chunk-(n-1) stays at least 1 because the chunk is never shorter than the pattern.
  const uint64_t chunk = std::max(io.stubChunk, static_cast<uint64_t>(open.size()));
  Bytes buffer;
  for (uint64_t pos = 0; pos < size; pos += chunk - (open.size() - 1)) {
    if (readChunk(*file, pos, size, chunk, &buffer) == 0) break;
    const size_t at = finder.first(buffer);
    if (at != std::string_view::npos) {
      *offset = pos + at;
      return true;
    }
    if (pos + chunk >= size) break;
  }
  return false;
}

Bytes readStubPart(SectionReader& io, const Text& path, std::string_view openMarker) {
  uint64_t p = 0;
  // A pattern at offset 0 leaves no room for a gap byte or a stub, so the result is empty.
  if (!findFirstPattern(io, path, openMarker, &p) || p == 0) return {};
  auto file = io.fs.open(path, OpenMode::kRead);
  // Ends at p-1 so the gap byte before the pattern is excluded.
  return file ? readRange(*file, 0, p - 1) : Bytes();
}

Bytes sectionBlockHead(std::string_view openMarker) {
  Bytes head(1, '\0');
  head += pattern(openMarker);
  return head;
}

Bytes sectionBlockTail(std::string_view closeMarker) { return pattern(closeMarker); }

bool appendPackageMode(FileSystem& fs, const Text& path, std::string_view modeText) {
  // Writes the new block at the file's current end.
  auto file = fs.open(path, OpenMode::kReadWriteExclusive);
  uint64_t size = 0;
  if (!file || !file->size(&size)) return false;
  Bytes block = sectionBlockHead(kPackageModeOpen);
  block += modeText;
  block += sectionBlockTail(kPackageModeClose);
  return file->writeAt(size, block.data(), block.size());
}

int checkArchiveSignature(FileSystem& fs, const Text& path) {
  auto file = fs.open(path, OpenMode::kRead);
  if (!file) return -1;
  // Reading 9 bytes lets the signature be recognised at offset 0 or at offset 1. The second form
  // needs all 9 bytes to have been read.
  char head[9] = {};
  const size_t got = file->readAt(0, head, sizeof head);
  const std::string_view bytes(head, got);
  if (bytes.substr(0, 8) == kSevenZipSignature) return 0;
  if (got == 9 && bytes.substr(1, 8) == kSevenZipSignature) return 1;
  return -1;
}

void repairArchiveSignature(FileSystem& fs, const Text& path, uint64_t offset) {
  // Only a file whose signature is at neither place is patched. Even an empty file gets the two
  // bytes written at `offset`.
  if (checkArchiveSignature(fs, path) != -1) return;
  auto file = fs.open(path, OpenMode::kReadWriteExclusive);
  if (file) (void)file->writeAt(offset, "7z", 2);
}

}  // namespace zul
