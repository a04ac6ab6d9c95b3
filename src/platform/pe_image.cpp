/*
 * Reads the headers of a PE image in place from a borrowed byte view. open checks the signatures
 * and stores where the COFF and optional headers lie. section, directory, bytesAt and fileEnd work
 * out each offset from those fields and check it with fits before reading, so they need a
 * successful open first.
 */
#include "platform/pe_image.h"

#include <algorithm>

namespace zul {
namespace {

constexpr uint64_t kDosHeader = 0x40;  // bytes, up to e_lfanew's end
constexpr uint64_t kCoffHeader = 20;
constexpr uint64_t kSectionHeader = 40;
constexpr uint64_t kSizeOfHeaders = 60;  // offset in either optional header

}  // namespace

// Little-endian reads with no bounds check: each caller first proves with fits that the bytes lie
// inside the image.
uint32_t PeImage::read16(uint64_t offset) const {
  return static_cast<unsigned char>(image_[offset]) | static_cast<unsigned char>(image_[offset + 1]) << 8;
}

uint32_t PeImage::read32(uint64_t offset) const {
  return read16(offset) | read16(offset + 2) << 16;
}

PeStatus PeImage::open(std::string_view image) {
  image_ = image;
  if (!fits(0, kDosHeader) || image.substr(0, 2) != "MZ") return PeStatus::kNotPe;
  const uint64_t pe = read32(0x3C);
  if (!fits(pe, 4) || image.substr(pe, 4) != std::string_view("PE\0\0", 4)) return PeStatus::kNotPe;
  const uint64_t coff = pe + 4;
  if (!fits(coff, kCoffHeader)) return PeStatus::kCorrupt;
  sectionCount_ = static_cast<uint16_t>(read16(coff + 2));
  optionalSize_ = read16(coff + 16);
  characteristics_ = static_cast<uint16_t>(read16(coff + 18));
  optional_ = coff + kCoffHeader;
  if (!fits(optional_, optionalSize_)) return PeStatus::kCorrupt;
  magic_ = optionalSize_ >= 2 ? static_cast<uint16_t>(read16(optional_)) : 0;
  return PeStatus::kOk;
}

std::optional<PeSection> PeImage::section(uint16_t index) const {
  // Section headers of 40 bytes each follow the optional header. Section 3 after a 224-byte
  // optional header at 0x98 starts at 0x98 + 224 + 120 = 0x1F0.
  const uint64_t at = optional_ + optionalSize_ + index * kSectionHeader;
  if (index >= sectionCount_ || !fits(at, kSectionHeader)) return std::nullopt;
  return PeSection{read32(at + 12), read32(at + 16), read32(at + 20)};
}

PeStatus PeImage::directory(uint32_t index, PeDirectory* out) const {
  uint64_t countAt = 0;
  if (magic_ == kPeMagic32) {
    // Offset of the directory count in a PE32 optional header; PE32+ keeps it at 108.
    countAt = 92;
  } else if (magic_ == kPeMagic32Plus) {
    countAt = 108;
  } else {
    return PeStatus::kNotPe;
  }
  if (countAt + 4 > optionalSize_) return PeStatus::kCorrupt;
  if (read32(optional_ + countAt) <= index) return PeStatus::kNotFound;
  // Entries of 8 bytes follow the count. Directory 2 of a PE32 image lies at 96 + 16 = 112, so it
  // needs 120 bytes of optional header.
  const uint64_t entry = countAt + 4 + 8 * uint64_t{index};
  if (entry + 8 > optionalSize_) return PeStatus::kCorrupt;
  const PeDirectory found{read32(optional_ + entry), read32(optional_ + entry + 4)};
  if (found.rva == 0 || found.size == 0) return PeStatus::kNotFound;
  *out = found;
  return PeStatus::kOk;
}

PeStatus PeImage::bytesAt(uint32_t rva, std::string_view* out) const {
  for (uint16_t i = 0; i < sectionCount_; ++i) {
    const auto s = section(i);
    if (!s) return PeStatus::kCorrupt;
    // The lower-bound test comes first so the unsigned subtraction cannot wrap. Only rawSize is
    // compared, so an rva beyond a section's file data is not found in it.
    if (rva < s->virtualAddress || rva - s->virtualAddress >= s->rawSize) continue;
    if (!fits(s->rawOffset, s->rawSize)) return PeStatus::kCorrupt;
    const uint64_t delta = rva - s->virtualAddress;
    *out = image_.substr(s->rawOffset + delta, s->rawSize - delta);
    return PeStatus::kOk;
  }
  return PeStatus::kNotFound;
}

uint64_t PeImage::fileEnd() const {
  uint64_t end = optional_ + optionalSize_ + sectionCount_ * kSectionHeader;
  // A cut section table returns its own end at once; past this check, every section header read
  // below lies inside the image.
  if (!fits(0, end)) return end;
  if (optionalSize_ >= kSizeOfHeaders + 4) end = std::max<uint64_t>(end, read32(optional_ + kSizeOfHeaders));
  for (uint16_t i = 0; i < sectionCount_; ++i) {
    const PeSection s = *section(i);
    if (s.rawSize > 0) end = std::max(end, uint64_t{s.rawOffset} + s.rawSize);
  }
  return end;
}

}  // namespace zul
