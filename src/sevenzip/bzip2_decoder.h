// BZip2, written from the format's public description: streams of
// Burrows-Wheeler blocks, each run-length coded, move-to-front coded and
// Huffman coded with up to six tables. Every block's CRC and every
// stream's combined CRC are checked; streams may follow one another.
//
// Resumable on caller-owned buffers: the decoder keeps its whole state
// between calls, so the input and the output may come in pieces of any
// size. Memory: 9 bytes per byte of the largest block (8.1 MB for level 9),
// allocated when a stream header asks for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sevenzip/huffman_table.h"
#include "sevenzip/status.h"

namespace zul::sevenzip {

class Bzip2Decoder {
 public:
  // Bytes of block memory a stream of `level` (1..9) needs.
  static uint64_t blockBytes(unsigned level) { return uint64_t{level} * 100000 * 9; }

  // Starts a new input; block memory above `memoryLimit` bytes is refused.
  void reset(uint64_t memoryLimit);

  // Takes input from `src` (`*srcSize`: available before, taken after) and
  // writes up to `*dstSize` bytes to `dst` (`*dstSize`: room before,
  // written after). `srcFinal`: no input follows `src`. Returns kOk
  // (progress, or more input or room needed, or finished()), kCorrupt for a
  // malformed stream or one cut short when `srcFinal`, kCrcError when a
  // block or stream CRC does not hold, kUnsupportedMethod for a randomised
  // block (an obsolete encoder option), kOutOfMemory for block memory above
  // the limit. After an error the decoder stays failed until reset().
  [[nodiscard]] Status decode(const uint8_t* src, size_t* srcSize, uint8_t* dst, size_t* dstSize, bool srcFinal);

  // The input ended after a complete stream.
  bool finished() const { return phase_ == Phase::kFinished; }

 private:
  enum class Phase { kStreamHeader, kBlockMagic, kBlockHeader, kUsedMap, kUsedGroups, kTableCounts, kSelectors,
                     kGroupStart, kCodeLength, kSymbols, kOutput, kStreamCrc, kFinished, kFailed };
  enum class Step { kDone, kNeedMore, kError };

  void refill();
  Step readBits(unsigned n, uint32_t* value);
  Step fail(Status status);
  Step step();
  Step decodeSymbols();
  Step startBlockOutput();
  Step output(uint8_t* dst, size_t room, size_t* written);

  uint64_t memoryLimit_ = 0;
  Phase phase_ = Phase::kStreamHeader;
  Status failure_ = Status::kOk;
  bool anyStream_ = false;    // a stream was completed before this one

  uint64_t bits_ = 0;         // taken input not yet used: the low bitCount_ bits, first bit highest
  unsigned bitCount_ = 0;
  const uint8_t* in_ = nullptr;
  const uint8_t* inEnd_ = nullptr;
  bool inFinal_ = false;

  // Stream and block header.
  uint32_t blockCapacity_ = 0;  // bytes a block of this stream may hold
  uint32_t streamCrc_ = 0;      // combined CRC of the blocks so far
  uint32_t blockCrc_ = 0;       // as stored
  uint32_t origin_ = 0;         // row of the original string in the sorted block
  uint16_t usedMap_ = 0;
  unsigned usedGroup_ = 0;      // next of the 16 groups of 16 byte values to read
  uint8_t symbolToByte_[256] = {};
  unsigned usedBytes_ = 0;
  unsigned tables_ = 0;         // Huffman tables, 2..6
  unsigned selectorCount_ = 0;
  unsigned selectorsRead_ = 0;
  unsigned selectorRank_ = 0;   // unary digits of the current selector
  uint8_t selectorOrder_[6] = {};  // move-to-front list of table numbers
  std::vector<uint8_t> selectors_;
  unsigned table_ = 0;          // table whose code lengths are being read, then the table in use
  unsigned symbol_ = 0;         // symbol whose code length is being read
  unsigned length_ = 0;
  uint8_t lengths_[258] = {};
  HuffmanTable huffman_[6];

  // Symbol decoding.
  unsigned alphabet_ = 0;       // usedBytes_ + 2 (two run symbols and end of block)
  unsigned groupLeft_ = 0;      // symbols left under the current selector
  unsigned groupIndex_ = 0;
  uint8_t mtf_[256] = {};
  uint32_t run_ = 0;            // pending run of the front byte
  uint32_t runWeight_ = 1;
  uint32_t counts_[256] = {};
  // The block's last column, one entry a row, byte in the low 8 bits; the
  // rows' forward links go in the upper 24, and a second half holds the
  // backward links with the byte again.
  std::unique_ptr<uint32_t[]> block_;
  std::unique_ptr<uint8_t[]> text_;  // the block with its transform undone
  uint32_t blockAllocated_ = 0;      // rows block_ and text_ have room for
  uint32_t blockSize_ = 0;

  // Output of a decoded block.
  uint32_t emitted_ = 0;        // bytes of text_ taken so far
  int previous_ = -1;           // last byte, for the run-length step
  unsigned same_ = 0;           // how many times in a row it came
  unsigned repeat_ = 0;         // copies of previous_ still to write
  uint32_t crc_ = 0;            // of the block's output so far
};

}  // namespace zul::sevenzip
