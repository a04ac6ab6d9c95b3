// The Deflate64, BZip2 and PPMd decoders on streams 7zz wrote: decoded in
// one call and again in small uneven pieces of input and output, both must
// give every file of the folder with its stored CRC; and damaged input ends
// in a status, not a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sevenzip/archive.h"
#include "sevenzip/bzip2_decoder.h"
#include "sevenzip/crc32.h"
#include "sevenzip/deflate_decoder.h"
#include "sevenzip/ppmd_decoder.h"
#include "sevenzip/test_support.h"

namespace zul::sevenzip {
namespace {

using testing::fixturePath;

// The first folder of a fixture: its packed bytes, its single coder's properties, each file's size
// and CRC, and the total unpacked size.
struct FirstFolder {
  std::string packed;
  std::string properties;
  std::vector<std::pair<uint64_t, uint32_t>> files;  // size and CRC of each file, in order
  uint64_t unpackSize = 0;
};

// Failures here are EXPECTs, so a partial result comes back. With no folder the result is empty,
// which the tests catch through their ASSERTs on files and packed.
FirstFolder firstFolder(FileSystem& fs, const std::string& fixture) {
  FirstFolder f;
  ByteSource source;
  Archive archive;
  EXPECT_EQ(source.open(fs, fixturePath(fixture)), Status::kOk);
  EXPECT_EQ(readArchive(source, "", Limits(), &archive), Status::kOk);
  if (archive.folders.empty()) return f;
  const Folder& folder = archive.folders[0];
  EXPECT_EQ(folder.coders.size(), 1u);
  f.properties = folder.coders[0].properties;
  f.unpackSize = folder.unpackSize();
  f.packed.resize(archive.packSizes[0]);
  // Reads the first pack stream's bytes from the archive.
  EXPECT_EQ(source.readAt(archive.packOffsets[0], f.packed.data(), f.packed.size()), Status::kOk);
  for (size_t i : archive.folderFiles[0].files) f.files.emplace_back(archive.files[i].size, archive.files[i].crc);
  return f;
}

// Files lie back to back in the decoded data. An empty result means every slice has its stored CRC
// and the sizes add up exactly to data.size().
std::string filesWithWrongCrc(const FirstFolder& f, const std::string& data) {
  std::string wrong;
  uint64_t at = 0;
  for (const auto& [size, crc] : f.files) {
    // The bounds test comes first, so the CRC never reads past the data.
    if (at + size > data.size() || crc32(reinterpret_cast<const uint8_t*>(data.data()) + at, size) != crc) {
      wrong += "file at " + std::to_string(at) + "; ";
    }
    at += size;
  }
  if (at != data.size()) wrong += "size " + std::to_string(data.size());
  return wrong;
}

// BZip2 and PPMd: input in pieces of `inStep` bytes (0: all), output in
// pieces of at most `outStep`, until `expected` bytes or an error.
template <typename Decoder>
Status decodeDirect(Decoder& d, const std::string& packed, size_t inStep, size_t outStep, size_t expected,
                    std::string* out) {
  const auto* src = reinterpret_cast<const uint8_t*>(packed.data());
  size_t at = 0;
  std::vector<uint8_t> buffer(outStep);
  int idle = 0;
  while (out->size() < expected && idle < 1000) {
    // Pieces are inStep plus 0..2 bytes, so inStep 1 gives uneven 1- to 3-byte pieces. The last
    // piece ends exactly at the packed size.
    const size_t piece = inStep == 0 ? packed.size() - at : std::min(inStep + at % 3, packed.size() - at);
    size_t taken = piece;
    // Room alternates with output parity. outStep 7 gives 7 after an even total and 6 after an odd
    // one, capped at what is still expected. It never exceeds the buffer.
    size_t written = std::min(outStep - out->size() % 2, expected - out->size());
    // srcFinal is true only for the piece that reaches the end of the packed bytes.
    if (Status s = d.decode(src + at, &taken, buffer.data(), &written, at + piece == packed.size()); s != Status::kOk) {
      return s;
    }
    at += taken;
    out->append(reinterpret_cast<const char*>(buffer.data()), written);
    // 1000 calls in a row that take and write nothing end the loop, and the short output then
    // reports kCorrupt.
    idle = taken == 0 && written == 0 ? idle + 1 : 0;
  }
  return out->size() == expected ? Status::kOk : Status::kCorrupt;
}

Status decodeDeflate(DeflateVariant variant, const std::string& packed, size_t inStep, size_t outStep,
                     size_t expected, std::string* out) {
  DeflateDecoder d;
  d.reset(variant);
  std::vector<uint8_t> buffer(DeflateDecoder::windowBytes(variant));
  LzWindow window{buffer.data(), buffer.size(), 0, 0};
  const auto* src = reinterpret_cast<const uint8_t*>(packed.data());
  size_t at = 0;
  int idle = 0;
  while (out->size() < expected && idle < 1000) {
    // The position wraps to 0 while the older bytes stay in the buffer as history for later
    // copies.
    if (window.pos == window.capacity) window.pos = 0;
    const size_t start = window.pos;
    const size_t piece = inStep == 0 ? packed.size() - at : std::min(inStep + at % 3, packed.size() - at);
    size_t taken = piece;
    // The limit never passes the buffer end, allows at most outStep bytes, and stays within the
    // expected total. Each call's output is therefore one contiguous run starting at `start`.
    const size_t limit = std::min({window.capacity, start + outStep, start + (expected - out->size())});
    if (Status s = d.decode(window, limit, src + at, &taken, at + piece == packed.size()); s != Status::kOk) return s;
    at += taken;
    // Appends exactly what the call added to the window.
    out->append(reinterpret_cast<const char*>(buffer.data()) + start, window.pos - start);
    idle = taken == 0 && window.pos == start ? idle + 1 : 0;
  }
  return out->size() == expected ? Status::kOk : Status::kCorrupt;
}

enum class Coder { kDeflate, kDeflate64, kBzip2, kPpmd };

// Decodes the first `limit` bytes of the folder (all when larger).
Status decodeWith(Coder coder, const FirstFolder& f, const std::string& packed, size_t inStep, size_t outStep,
                  std::string* out, uint64_t limit = UINT64_MAX) {
  // The byte count to decode: the folder's unpacked size or the limit, whichever is smaller.
  const auto size = static_cast<size_t>(std::min(f.unpackSize, limit));
  switch (coder) {
    case Coder::kDeflate:
    case Coder::kDeflate64:
      return decodeDeflate(coder == Coder::kDeflate ? DeflateVariant::kDeflate : DeflateVariant::kDeflate64, packed,
                           inStep, outStep, size, out);
    case Coder::kBzip2: {
      Bzip2Decoder d;
      d.reset(Limits().memoryBytes);
      return decodeDirect(d, packed, inStep, outStep, size, out);
    }
    case Coder::kPpmd: {
      PpmdProperties p;
      // The PPMd model parameters come from the coder's stored properties.
      EXPECT_TRUE(p.parse(reinterpret_cast<const uint8_t*>(f.properties.data()), f.properties.size()));
      PpmdDecoder d;
      if (Status s = d.init(p, Limits().memoryBytes); s != Status::kOk) return s;
      return decodeDirect(d, packed, inStep, outStep, size, out);
    }
  }
  // No listed Coder reaches this return.
  return Status::kCorrupt;
}

struct Case {
  const char* fixture;
  Coder coder;
};
// Each fixture's first folder uses the named coder. PPMd appears twice, once with a model order of
// 2 and once with a small memory size.
const Case kCases[] = {
    {"deflate.7z", Coder::kDeflate},       {"deflate64_solid.7z", Coder::kDeflate64},
    {"bzip2_solid.7z", Coder::kBzip2},     {"ppmd_o2_solid.7z", Coder::kPpmd},
    {"ppmd_o32_small_memory.7z", Coder::kPpmd},
};

TEST(CoderPiecesTest, OneCallAndSmallPiecesGiveTheSameFiles) {
  ScratchFolder scratch;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fixture);
    const FirstFolder f = firstFolder(scratch.fs(), c.fixture);
    ASSERT_FALSE(f.files.empty());
    std::string whole, pieces;
    // One input piece and 1 MiB of room per call.
    ASSERT_EQ(decodeWith(c.coder, f, f.packed, 0, 1 << 20, &whole), Status::kOk);
    EXPECT_EQ(filesWithWrongCrc(f, whole), "");
    // In pieces, a prefix long enough for many blocks, model restarts and
    // window wraps.
    ASSERT_EQ(decodeWith(c.coder, f, f.packed, 1, 7, &pieces, 700000), Status::kOk);
    // The piecewise output must be a prefix of the one-call output.
    EXPECT_TRUE(whole.compare(0, pieces.size(), pieces) == 0);
  }
}

TEST(CoderPiecesTest, DamagedOrCutStreamsEndInAStatus) {
  ScratchFolder scratch;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fixture);
    const FirstFolder f = firstFolder(scratch.fs(), c.fixture);
    ASSERT_FALSE(f.packed.empty());
    // Cut: never the whole output; an error or a short result.
    std::string out;
    // Half the packed bytes, marked final. The result must not be kOk: either a decoder status or
    // kCorrupt from a short result.
    EXPECT_NE(decodeWith(c.coder, f, f.packed.substr(0, f.packed.size() / 2), 0, 1 << 20, &out), Status::kOk);
    EXPECT_LT(out.size(), f.unpackSize);
    // Flipped bytes: a status, and with BZip2's own CRCs never silent damage.
    for (size_t at : {size_t{40}, f.packed.size() / 3, f.packed.size() - 9}) {
      std::string damaged = f.packed;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
      std::string result;
      // Other coders decode only the first 500000 bytes and must merely return. BZip2 decodes
      // everything, so its block and stream CRCs are reached.
      const Status s = decodeWith(c.coder, f, damaged, 0, 1 << 20, &result,
                                  c.coder == Coder::kBzip2 ? UINT64_MAX : 500000);
      // Only BZip2 is required to fail, because its block and stream CRCs detect the change.
      if (c.coder == Coder::kBzip2) {
        EXPECT_NE(s, Status::kOk) << at;
      }
    }
  }
}

}  // namespace
}  // namespace zul::sevenzip
