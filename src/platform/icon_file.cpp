/*
 * Parses and rebuilds icon directories as views into the caller's bytes. readDirectory checks the
 * header and that the claimed entries fit; the readers then slice each entry's shared 12-byte head
 * plus its image or resource id, and the writers lay the same entries back out. closestIcon
 * chooses among parsed entries by width.
 */
#include "platform/icon_file.h"

namespace zul {
namespace {

constexpr size_t kHeader = 6;      // bytes
constexpr size_t kHead = 12;       // bytes shared by both kinds of entry
constexpr size_t kFileEntry = 16;  // bytes
constexpr size_t kGroupEntry = 14;

uint32_t readLe(std::string_view b, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

void appendLe(Bytes* out, uint32_t v, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

// The header and the count of entries of `entrySize` bytes that follow it, or
// false when they do not fit in `bytes`.
bool readDirectory(std::string_view bytes, size_t entrySize, size_t* count) {
  if (bytes.size() < kHeader) return false;
  *count = readLe(bytes, 4, 2);
  // Divides instead of multiplying count by entrySize, so no count can overflow: 38 bytes hold at
  // most (38 - 6) / 16 = 2 file entries.
  return *count <= (bytes.size() - kHeader) / entrySize;
}

}  // namespace

int IconEntry::width() const {
  const int stored = static_cast<unsigned char>(head[0]);
  return stored == 0 ? 256 : stored;
}

bool readIconFile(std::string_view file, IconDirectory* out) {
  size_t count = 0;
  if (!readDirectory(file, kFileEntry, &count)) return false;
  IconDirectory icons{file.substr(0, kHeader), {}};
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kHeader + i * kFileEntry;
    const uint32_t size = readLe(file, entry + 8, 4), at = readLe(file, entry + 12, 4);
    // Testing at first keeps file.size() - at from wrapping; size is then checked against what
    // remains after at.
    if (at > file.size() || size > file.size() - at) return false;
    icons.entries.push_back({file.substr(entry, kHead), file.substr(at, size), 0});
  }
  *out = std::move(icons);
  return true;
}

bool readIconGroup(std::string_view group, IconDirectory* out) {
  size_t count = 0;
  if (!readDirectory(group, kGroupEntry, &count)) return false;
  IconDirectory icons{group.substr(0, kHeader), {}};
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kHeader + i * kGroupEntry;
    icons.entries.push_back({group.substr(entry, kHead), {}, static_cast<uint16_t>(readLe(group, entry + kHead, 2))});
  }
  *out = std::move(icons);
  return true;
}

Bytes iconFileBytes(const IconDirectory& icons) {
  // The header, image count included, is copied as given rather than rebuilt from the entries.
  Bytes out(icons.head);
  Bytes images;
  // Images follow the directory in entry order: with two entries of 1 and 2 bytes they start at 6
  // + 2 * 16 = 38 and 39.
  size_t at = kHeader + icons.entries.size() * kFileEntry;
  for (const IconEntry& e : icons.entries) {
    out.append(e.head.substr(0, 8));
    appendLe(&out, static_cast<uint32_t>(e.image.size()), 4);
    appendLe(&out, static_cast<uint32_t>(at + images.size()), 4);
    images.append(e.image);
  }
  return out + images;
}

Bytes iconGroupBytes(const IconDirectory& icons) {
  Bytes out(icons.head);
  for (const IconEntry& e : icons.entries) {
    out.append(e.head);
    appendLe(&out, e.id, 2);
  }
  return out;
}

const IconEntry* closestIcon(const IconDirectory& icons, int pixels) {
  const IconEntry* best = nullptr;
  int bestScore = 0;
  for (const IconEntry& e : icons.entries) {
    const int width = e.width();
    // A smaller image costs four times its shortfall: for 32 pixels, 48 scores 16 and 24 scores
    // 32; ties keep the earlier entry.
    const int score = width >= pixels ? width - pixels : (pixels - width) * 4;
    if (!best || score < bestScore) {
      best = &e;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace zul
