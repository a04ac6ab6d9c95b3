// Canonical prefix-code lookup shared by the Deflate and BZip2 decoders: a
// 10-bit root table with second-level tables for longer codes, so a symbol
// costs one or two lookups. Codes are read either least-significant bit
// first (Deflate) or most-significant bit first (BZip2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zul::sevenzip {

enum class BitOrder { kLsbFirst, kMsbFirst };

class HuffmanTable {
 public:
  static constexpr unsigned kMaxLength = 20;  // bits of the longest code
  static constexpr unsigned kRootBits = 10;

  // Builds the code for `count` symbols whose code lengths (0 = unused,
  // at most kMaxLength) are given. False for an over-subscribed code, or an
  // incomplete one unless `allowIncomplete` (then the missing patterns
  // decode as errors). The table is unusable after false.
  [[nodiscard]] bool build(const uint8_t* lengths, size_t count, BitOrder order, bool allowIncomplete);

  // Decodes one symbol from `peek`: kLsbFirst, the next bits with the first
  // in bit 0 (at least kMaxLength of them, zero past the input's end);
  // kMsbFirst, the next kMaxLength bits as a number whose first bit is bit
  // kMaxLength - 1. Sets `*length` to the code's bits and returns the
  // symbol; -1 for a pattern that is no code.
  int decode(uint32_t peek, unsigned* length) const {
    uint32_t e = entries_[rootIndex(peek)];
    if (e & kLink) e = entries_[(e >> 8) + subIndex(peek, e & 0x1F)];
    *length = e & 0x1F;
    return *length == 0 ? -1 : static_cast<int>(e >> 8);
  }

 private:
  static constexpr uint32_t kLink = 0x20;  // entry points to a second-level table of (entry & 0x1F) bits

  uint32_t rootIndex(uint32_t peek) const {
    return order_ == BitOrder::kLsbFirst ? peek & ((1u << kRootBits) - 1) : peek >> (kMaxLength - kRootBits);
  }
  uint32_t subIndex(uint32_t peek, unsigned bits) const {
    return order_ == BitOrder::kLsbFirst ? (peek >> kRootBits) & ((1u << bits) - 1)
                                         : (peek >> (kMaxLength - kRootBits - bits)) & ((1u << bits) - 1);
  }

  // Entries: symbol << 8 | length, or offset << 8 | kLink | bits; 0 for none.
  std::vector<uint32_t> entries_;
  BitOrder order_ = BitOrder::kLsbFirst;
};

}  // namespace zul::sevenzip
