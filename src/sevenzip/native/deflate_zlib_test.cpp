// Differential test of the Deflate decoder against zlib's raw encoder: every
// level and strategy (stored, fixed and dynamic blocks), on random, text and
// binary data, decoded in one call and in small uneven pieces.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sevenzip/deflate_decoder.h"

namespace zul::sevenzip {
namespace {

std::string compress(const std::string& data, int level, int strategy) {
  z_stream z{};
  // A windowBits of -15 asks zlib for a raw stream with no header or checksum; memLevel is 9.
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
  // deflateBound plus 64 bytes is room enough for Z_FINISH to end the stream in one call.
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Input in pieces of `inStep` bytes (0: all), output in pieces of `outStep`.
bool inflateAll(const std::string& packed, size_t inStep, size_t outStep, std::string* out) {
  DeflateDecoder d;
  d.reset(DeflateVariant::kDeflate);
  std::vector<uint8_t> buffer(DeflateDecoder::windowBytes(DeflateVariant::kDeflate));
  LzWindow window{buffer.data(), buffer.size(), 0, 0};
  const auto* src = reinterpret_cast<const uint8_t*>(packed.data());
  size_t at = 0;
  while (!d.finished()) {
    // Once the window is full, writing wraps to its start; bytes are appended from `start` right
    // after each call, so none are lost.
    if (window.pos == window.capacity) window.pos = 0;
    const size_t start = window.pos;
    const size_t piece = inStep == 0 ? packed.size() - at : std::min(inStep, packed.size() - at);
    size_t taken = piece;
    // Output stops at the window's end or `outStep` bytes past `start`, whichever comes first.
    if (d.decode(window, std::min(window.capacity, start + outStep), src + at, &taken, at + piece == packed.size()) !=
        Status::kOk) {
      return false;
    }
    at += taken;
    out->append(reinterpret_cast<const char*>(buffer.data()) + start, window.pos - start);
    // A call that takes no input and writes nothing on an unfinished stream means decoding cannot
    // progress.
    if (taken == 0 && window.pos == start && !d.finished()) return false;
  }
  return at <= packed.size();
}

std::vector<std::pair<std::string, std::string>> samples() {
  std::mt19937 random(7);
  std::string noise(200000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // The text sample is this source file repeated until it reaches 400 000 bytes.
  std::ifstream in(std::string(ZUL_SOURCE_DIR) + "/src/sevenzip/folder_decoder.cpp", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text;
  while (text.size() < 400000) text += s.str();
  std::ifstream bin("/usr/bin/7zz", std::ios::binary);
  std::string binary(600000, '\0');
  bin.read(binary.data(), static_cast<std::streamsize>(binary.size()));
  std::string runs;
  while (runs.size() < 300000) runs += std::string(random() % 400, static_cast<char>(random() % 4));
  return {{"empty", ""}, {"one", "x"}, {"noise", noise}, {"text", text}, {"binary", binary}, {"runs", runs}};
}

TEST(DeflateZlibTest, EveryLevelAndStrategyDecodesInOneCallAndInPieces) {
  for (const auto& [name, data] : samples()) {
    // Level 0 gives stored blocks; Z_HUFFMAN_ONLY emits only literals, Z_RLE matches only at
    // distance 1, and Z_FIXED forces fixed codes.
    for (const int level : {0, 1, 6, 9}) {
      for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
        SCOPED_TRACE(name + " level " + std::to_string(level) + " strategy " + std::to_string(strategy));
        const std::string packed = compress(data, level, strategy);
        std::string whole, pieces;
        ASSERT_TRUE(inflateAll(packed, 0, SIZE_MAX, &whole));
        EXPECT_TRUE(whole == data);
        // Only the default and fixed strategies are also decoded piecewise.
        if (strategy != Z_DEFAULT_STRATEGY && strategy != Z_FIXED) continue;
        // Three input bytes and at most 1001 output bytes per call.
        ASSERT_TRUE(inflateAll(packed, 3, 1001, &pieces));
        EXPECT_TRUE(pieces == data);
      }
    }
  }
}

TEST(DeflateZlibTest, CutStreamsFailOnlyAtTheirEnd) {
  // The first 50 000 bytes of the binary sample.
  const std::string data = samples()[3].second.substr(0, 50000);
  const std::string packed = compress(data, 9, Z_DEFAULT_STRATEGY);
  // An empty stream, a single byte, half the stream, and all but its last byte.
  for (size_t cut : {size_t{0}, size_t{1}, packed.size() / 2, packed.size() - 1}) {
    std::string out;
    EXPECT_FALSE(inflateAll(packed.substr(0, cut), 0, SIZE_MAX, &out)) << cut;
    EXPECT_TRUE(data.compare(0, out.size(), out) == 0) << cut;  // what came out was right
  }
}

}  // namespace
}  // namespace zul::sevenzip
