// Icon files (.ico) and icon group resources (RT_GROUP_ICON): the same
// 6-byte header (reserved, type, image count) and a directory whose entries
// share their first 12 bytes (width, height, colours, reserved, planes, bits
// per pixel, image size); a file entry ends with the image's 32-bit offset in
// the file, a group entry with the 16-bit id of its RT_ICON resource.
//
// Icon files come from packages, so the reader checks the directory and
// every image against the bytes it was given before it reads them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace zul {

struct IconEntry {
  std::string_view head;   // the entry's first 12 bytes
  std::string_view image;  // the image's bytes (icon files)
  uint16_t id = 0;         // the RT_ICON id (icon groups)

  // Width in pixels; a stored 0 means 256.
  int width() const;
};

// Views into the bytes that were read; they live as long as those bytes.
struct IconDirectory {
  std::string_view head;  // the 6-byte header
  std::vector<IconEntry> entries;
};

// False, with `*out` unchanged, when the header, a directory entry or an
// image lies outside `file`.
[[nodiscard]] bool readIconFile(std::string_view file, IconDirectory* out);
// False, with `*out` unchanged, when the header or an entry lies outside
// `group`. The entries' images are left empty.
[[nodiscard]] bool readIconGroup(std::string_view group, IconDirectory* out);

// An icon file of the entries' images, in order; each entry's size field is
// the size of its image.
Bytes iconFileBytes(const IconDirectory& icons);
// An icon group resource naming the entries' ids.
Bytes iconGroupBytes(const IconDirectory& icons);

// The entry whose width is closest to `pixels`, a larger one preferred to a
// smaller one; null when there is none.
const IconEntry* closestIcon(const IconDirectory& icons, int pixels);

}  // namespace zul
