// Deflate (RFC 1951) and Deflate64, written from the formats' public
// descriptions. Deflate64 is the same format with a 64 KiB window, length
// code 285 meaning 3 + a 16-bit extra value, and distance codes 30 and 31
// (32769 and 49153 + 14 extra bits).
//
// Resumable like LzmaDecoder: the decoder keeps its whole state between
// calls (a few bytes of taken input sit in its bit buffer) and writes into
// a caller-owned LzWindow, so one call and byte-by-byte calls give the same
// output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sevenzip/huffman_table.h"
#include "sevenzip/lz_window.h"
#include "sevenzip/status.h"

namespace zul::sevenzip {

enum class DeflateVariant { kDeflate, kDeflate64 };

class DeflateDecoder {
 public:
  // The largest distance of the variant, in bytes: the window it needs.
  static size_t windowBytes(DeflateVariant variant) { return variant == DeflateVariant::kDeflate ? 32768 : 65536; }

  void reset(DeflateVariant variant);

  // Decodes into `window` until `window.pos` reaches `outLimit` (<=
  // window.capacity), the input runs out or the final block ends.
  // `*srcSize`: bytes available before the call, bytes taken after it.
  // `srcFinal`: no input follows `src`; only then is a cut stream kCorrupt.
  // kCorrupt for any malformed block; the state is then undefined.
  [[nodiscard]] Status decode(LzWindow& window, size_t outLimit, const uint8_t* src, size_t* srcSize, bool srcFinal);

  // The final block has ended (the stream may still be read for more
  // output: there is none).
  bool finished() const { return phase_ == Phase::kDone; }

 private:
  enum class Phase { kBlockHeader, kStoredLength, kStored, kTableSizes, kCodeLengthCodes, kCodeLengths, kSymbol,
                     kDistance, kCopy, kDone };
  enum class Step { kDone, kNeedInput, kError };

  // Tops the bit buffer up from the input (whole bytes while room remains).
  void refill();
  Step readBits(unsigned n, uint32_t* value);
  Step decodeSymbol(const HuffmanTable& table, int* symbol);
  Step buildFixedTables();
  Step step(LzWindow& window, size_t outLimit);

  DeflateVariant variant_ = DeflateVariant::kDeflate;
  Phase phase_ = Phase::kBlockHeader;
  bool finalBlock_ = false;   // the current block is the last one
  uint64_t bits_ = 0;         // taken input not yet used, first bit in bit 0
  unsigned bitCount_ = 0;
  const uint8_t* in_ = nullptr;   // input of the current call
  const uint8_t* inEnd_ = nullptr;
  bool inFinal_ = false;
  uint32_t storedLeft_ = 0;   // bytes of the stored block still to copy
  unsigned literalCodes_ = 0, distanceCodes_ = 0, lengthCodes_ = 0;  // counts from the dynamic header
  unsigned lengthsRead_ = 0;  // code lengths read so far in the current list
  uint8_t lengths_[288 + 32] = {};
  HuffmanTable codeLengthTable_, literalTable_, distanceTable_;
  uint32_t matchLength_ = 0;  // bytes of the current match, set before its distance is read
  uint32_t matchDistance_ = 0;
};

}  // namespace zul::sevenzip
