// Differential test of the BZip2 decoder against libbz2's encoder at every
// block size, on random, text, binary and run-heavy data, decoded in one
// call and in small uneven pieces; and its CRC checks against damage.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sevenzip/bzip2_decoder.h"

namespace zul::sevenzip {
namespace {

// Output room is the input plus 1% plus 700 bytes; verbosity and work factor are 0, and `level` is
// the bzip2 block size in units of 100 000 bytes.
std::string compress(const std::string& data, int level) {
  std::string out(data.size() + data.size() / 100 + 700, '\0');
  auto size = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(data.data()),
                                     static_cast<unsigned>(data.size()), level, 0, 0),
            BZ_OK);
  // `size` now holds the packed length, so the buffer is cut to the real stream.
  out.resize(size);
  return out;
}

// `outStep` sets the output buffer size, refilled from its start on every call; the memory limit
// of 1 << 30 is high enough that no test sample is refused.
Status decodeAll(const std::string& packed, size_t inStep, size_t outStep, std::string* out) {
  Bzip2Decoder d;
  d.reset(uint64_t{1} << 30);
  const auto* src = reinterpret_cast<const uint8_t*>(packed.data());
  std::vector<uint8_t> buffer(outStep);
  size_t at = 0;
  while (!d.finished()) {
    // A piece grows by one byte whenever `at` is odd: with `inStep` 1 it is 1 at offset 0, then 2
    // from offset 1 on, as long as the decoder takes all of it.
    const size_t piece = inStep == 0 ? packed.size() - at : std::min(inStep + at % 2, packed.size() - at);
    size_t taken = piece;
    size_t written = buffer.size();
    // The input is marked final only when this piece reaches the last packed byte.
    if (Status s = d.decode(src + at, &taken, buffer.data(), &written, at + piece == packed.size()); s != Status::kOk) {
      return s;
    }
    at += taken;
    out->append(reinterpret_cast<const char*>(buffer.data()), written);
    // No input taken and no output written on an unfinished stream means no later call can
    // progress either.
    if (taken == 0 && written == 0 && !d.finished()) return Status::kTruncated;
  }
  return Status::kOk;
}

std::vector<std::pair<std::string, std::string>> samples() {
  std::mt19937 random(11);
  std::string noise(250000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string text;
  // The numbers cycle through residues mod 10007, giving text that repeats, but not in every line.
  for (int i = 0; text.size() < 1200000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + " of the text\n";
  std::ifstream bin("/usr/bin/7zz", std::ios::binary);
  std::string binary(500000, '\0');
  // If the file is missing or short, the unread bytes stay zero.
  bin.read(binary.data(), static_cast<std::streamsize>(binary.size()));
  // Runs of every length around the 4-byte run-length step, and very long ones.
  std::string runs;
  while (runs.size() < 400000) runs += std::string(random() % 2 ? random() % 9 : random() % 3000, static_cast<char>(random() % 3));
  return {{"one", "x"}, {"noise", noise}, {"text", text}, {"binary", binary}, {"runs", runs},
          {"same", std::string(1000000, 'z')}};
}

TEST(Bzip2Libbz2Test, EveryBlockSizeDecodesInOneCallAndInPieces) {
  for (const auto& [name, data] : samples()) {
    for (const int level : {1, 5, 9}) {
      SCOPED_TRACE(name + " level " + std::to_string(level));
      const std::string packed = compress(data, level);
      std::string whole, pieces;
      ASSERT_EQ(decodeAll(packed, 0, 1 << 20, &whole), Status::kOk);
      EXPECT_TRUE(whole == data);
      // The text and "same" samples are larger than this and skip the piecewise run.
      if (data.size() > 600000) continue;
      // One or two input bytes at a time and 333 output bytes per call.
      ASSERT_EQ(decodeAll(packed, 1, 333, &pieces), Status::kOk);
      EXPECT_TRUE(pieces == data);
    }
  }
}

TEST(Bzip2Libbz2Test, ConcatenatedStreamsAndDamage) {
  const auto all = samples();
  // The first 300 000 bytes of the binary sample followed by the "runs" sample.
  const std::string a = all[2].second.substr(0, 300000), b = all[4].second;
  std::string out;
  // Two complete streams written back to back must decode as one output.
  ASSERT_EQ(decodeAll(compress(a, 2) + compress(b, 9), 0, 1 << 16, &out), Status::kOk);
  EXPECT_TRUE(out == a + b);

  const std::string packed = compress(a, 1);  // three blocks
  size_t crcErrors = 0, failures = 0, tries = 0;
  // Starts past the 4-byte stream header; stepping by a 37th of the length gives about 37 flips
  // spread over all three blocks.
  for (size_t at = 4; at < packed.size(); at += packed.size() / 37, ++tries) {
    std::string damaged = packed, result;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    const Status s = decodeAll(damaged, 0, 1 << 20, &result);
    failures += s != Status::kOk;
    crcErrors += s == Status::kCrcError;
  }
  EXPECT_EQ(failures, tries);  // no damage goes unnoticed
  // At least one flip must be caught by a block or stream CRC, not by a structural check.
  EXPECT_GT(crcErrors, 0u);
  std::string cut;
  // Since the cut input is passed as final, the decoder itself must report kCorrupt, not stall
  // into decodeAll's kTruncated.
  EXPECT_EQ(decodeAll(packed.substr(0, packed.size() - 3), 0, 1 << 20, &cut), Status::kCorrupt);
}

TEST(Bzip2Libbz2Test, BlockMemoryAboveTheLimitIsRefusedBeforeDecoding) {
  // The level digit in the header sets the block memory, however small the data.
  const std::string packed = compress(std::string(1000, 'q'), 9);
  Bzip2Decoder d;
  d.reset(8'000'000);  // level 9 needs 8.1 MB
  uint8_t out[16];
  size_t taken = packed.size(), written = sizeof(out);
  EXPECT_EQ(d.decode(reinterpret_cast<const uint8_t*>(packed.data()), &taken, out, &written, true),
            Status::kOutOfMemory);
  // The refusal comes before any byte is written.
  EXPECT_EQ(written, 0u);
}

}  // namespace
}  // namespace zul::sevenzip
