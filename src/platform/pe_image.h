// The headers of a PE image (an .exe or .dll) held in memory, on any host:
// its kind, its sections and its data directories, and where its file data
// ends. Used to find resources and exports and to tell an image from data
// appended after it.
//
// The image is untrusted: every offset and size is checked against the bytes
// before it is read, and a malformed image yields a status, never a crash.
// Headers are read when asked for, so a section table that claims more
// sections than the image holds still serves the sections it does hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zul {

enum class PeStatus {
  kOk,        // found
  kNotPe,     // no DOS/PE signature, or an optional header of unknown kind
  kCorrupt,   // a structure reaches outside the image or is inconsistent
  kNotFound,  // a well-formed image without that item
};

inline constexpr uint16_t kPeMagic32 = 0x10B;      // PE32
inline constexpr uint16_t kPeMagic32Plus = 0x20B;  // PE32+
inline constexpr uint16_t kPeFileDll = 0x2000;     // IMAGE_FILE_DLL
inline constexpr uint32_t kPeExportDirectory = 0;
inline constexpr uint32_t kPeResourceDirectory = 2;

struct PeSection {
  uint32_t virtualAddress = 0;  // RVA of its first byte
  uint32_t rawSize = 0;         // bytes of file data
  uint32_t rawOffset = 0;       // file offset of that data
};

struct PeDirectory {
  uint32_t rva = 0;
  uint32_t size = 0;  // bytes
};

class PeImage {
 public:
  // Reads the headers' places: kNotPe without "MZ" at 0 and "PE\0\0" where
  // the DOS header points; kCorrupt when the COFF or optional header lies
  // outside the image. The image's bytes must outlive this object.
  [[nodiscard]] PeStatus open(std::string_view image);

  uint16_t characteristics() const { return characteristics_; }
  // kPeMagic32, kPeMagic32Plus, another value, or 0 without an optional
  // header long enough to hold it.
  uint16_t magic() const { return magic_; }
  uint16_t sectionCount() const { return sectionCount_; }

  // Section `index`; nullopt when its header lies outside the image.
  std::optional<PeSection> section(uint16_t index) const;
  // Data directory `index` of a PE32 or PE32+ image: kNotFound when the image
  // has fewer directories or the entry is empty, kCorrupt when the entry
  // lies outside the optional header, kNotPe for another kind of image.
  [[nodiscard]] PeStatus directory(uint32_t index, PeDirectory* out) const;
  // The file data of the section holding `rva`, from `rva` to the end of the
  // section's file data. kNotFound when no section holds it; kCorrupt when a
  // section header before it, or the section's data, lies outside the image.
  [[nodiscard]] PeStatus bytesAt(uint32_t rva, std::string_view* out) const;
  // Offset where the image's file data ends: the furthest of the end of the
  // section table, the size of the headers and the end of each section's
  // data. Beyond the image's size when the image is cut.
  uint64_t fileEnd() const;

 private:
  bool fits(uint64_t offset, uint64_t count) const {
    return offset <= image_.size() && count <= image_.size() - offset;
  }
  uint32_t read16(uint64_t offset) const;
  uint32_t read32(uint64_t offset) const;

  std::string_view image_;
  uint16_t characteristics_ = 0;
  uint16_t magic_ = 0;
  uint16_t sectionCount_ = 0;
  uint64_t optional_ = 0;      // file offset of the optional header
  uint64_t optionalSize_ = 0;  // bytes
};

}  // namespace zul
