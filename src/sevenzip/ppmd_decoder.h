// PPMd variant H with the 7z range coder, written from the public
// description of the model: contexts of up to `order` preceding bytes with
// symbol statistics, escapes to shorter contexts with secondary escape
// estimation, binary contexts with adaptive probabilities, all in one heap
// of the size the coder properties give. When the heap is full the model
// starts afresh, exactly as the encoder's did, so the heap's layout has to
// follow the encoder's allocator unit for unit.
//
// Resumable on caller-owned buffers: input is taken into a small internal
// buffer and a symbol is decoded only when all the input it may need is
// there (or no more input follows), so pieces of any size give the same
// output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sevenzip/status.h"

namespace zul::sevenzip {

struct PpmdProperties {
  unsigned order = 6;          // 2..64
  uint32_t memoryBytes = 0;    // heap size, (1 << 11) .. 0xFFFFFFFF - 36

  // Decodes the 5-byte property block of a 7z PPMd coder (order byte and
  // little-endian memory size); false when out of range.
  [[nodiscard]] bool parse(const uint8_t* bytes, size_t size);
};

class PpmdDecoder {
 public:
  PpmdDecoder();
  ~PpmdDecoder();
  PpmdDecoder(const PpmdDecoder&) = delete;
  PpmdDecoder& operator=(const PpmdDecoder&) = delete;

  // Bytes the decoder allocates for these properties (on Linux rounded up
  // to whole 2 MiB pages).
  static uint64_t heapBytes(const PpmdProperties& properties) { return uint64_t{properties.memoryBytes} + 16; }

  // Allocates the heap and starts a new stream. kOutOfMemory when
  // heapBytes() is above `memoryLimit` (nothing is allocated then) or the
  // allocation fails.
  [[nodiscard]] Status init(const PpmdProperties& properties, uint64_t memoryLimit);

  // Takes input from `src` (`*srcSize`: available before, taken after) and
  // writes up to `*dstSize` bytes to `dst` (`*dstSize`: room before,
  // written after). `srcFinal`: no input follows `src`. kCorrupt for a bad
  // stream start, an impossible code or input that ends inside a symbol
  // when `srcFinal`; the decoder stays failed after that.
  [[nodiscard]] Status decode(const uint8_t* src, size_t* srcSize, uint8_t* dst, size_t* dstSize, bool srcFinal);

  // The stream's end marker was decoded: no more output follows.
  bool finished() const { return finished_; }

 private:
  class Model;

  // Input a symbol may need at most: two bytes for each context it may
  // escape through, with room to spare.
  static constexpr size_t kMaxSymbolInput = 256;
  static constexpr size_t kBufferSize = 16384;

  std::unique_ptr<Model> model_;
  uint8_t buffer_[kBufferSize + kMaxSymbolInput];  // input taken but not yet used, then zeros at the stream's end
  size_t pos_ = 0;
  size_t end_ = 0;
  bool started_ = false;  // the range coder's first five bytes were read
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace zul::sevenzip
