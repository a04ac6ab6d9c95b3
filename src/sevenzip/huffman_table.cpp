/*
 * Builds a two-level lookup table for canonical Huffman codes from per-symbol code lengths, for
 * bit readers that take code bits either most or least significant first. Codes no longer than
 * kRootBits fill every root slot they prefix. Longer codes share a root slot per prefix, which
 * holds a link to a sub-table sized by the longest code under that prefix. A symbol entry packs
 * the symbol above bit 8 and its length below; a link entry packs the sub-table offset above bit 8
 * with kLink and the sub-table bits below.
 */
#include "sevenzip/huffman_table.h"

#include <algorithm>

namespace zul::sevenzip {
namespace {

// Reverses the low bits of code: code 0b011 with 3 bits gives 0b110. LSB-first readers see the
// code's bits in this order.
uint32_t reversed(uint32_t code, unsigned bits) {
  uint32_t r = 0;
  for (unsigned i = 0; i < bits; ++i) r |= ((code >> i) & 1) << (bits - 1 - i);
  return r;
}

}  // namespace

bool HuffmanTable::build(const uint8_t* lengths, size_t count, BitOrder order, bool allowIncomplete) {
  order_ = order;
  unsigned perLength[kMaxLength + 1] = {};
  for (size_t s = 0; s < count; ++s) {
    if (lengths[s] > kMaxLength) return false;
    ++perLength[lengths[s]];
  }
  // Length 0 marks an unused symbol, so its count takes no code space.
  perLength[0] = 0;
  // Kraft sum, in units of 2^-kMaxLength.
  uint32_t used = 0;
  // Each code of length l claims 2^(kMaxLength-l) units; a complete code sums to exactly
  // 2^kMaxLength, as two codes of length 1 do.
  for (unsigned l = 1; l <= kMaxLength; ++l) used += perLength[l] << (kMaxLength - l);
  if (used > (1u << kMaxLength) || (!allowIncomplete && used != (1u << kMaxLength))) return false;

  // First canonical code of each length.
  uint32_t next[kMaxLength + 2] = {};
  // Lengths 1, 2 and 2 give next[1] = 0 and next[2] = (0+1)<<1 = 2, so the codes are 0, 10 and 11.
  for (unsigned l = 1; l <= kMaxLength; ++l) next[l + 1] = (next[l] + perLength[l]) << 1;

  // The longest code under each root prefix sizes that prefix's sub-table.
  uint8_t subBits[1u << kRootBits] = {};
  {
    uint32_t code[kMaxLength + 2];
    // Works on a copy so that next still holds the first codes for the fill pass below.
    std::copy(std::begin(next), std::end(next), code);
    for (size_t s = 0; s < count; ++s) {
      const unsigned l = lengths[s];
      if (l <= kRootBits) continue;
      const uint32_t prefix = code[l]++ >> (l - kRootBits);
      subBits[prefix] = std::max<uint8_t>(subBits[prefix], static_cast<uint8_t>(l - kRootBits));
    }
  }
  size_t size = size_t{1} << kRootBits;
  uint32_t offset[1u << kRootBits] = {};
  for (uint32_t p = 0; p < (1u << kRootBits); ++p) {
    if (subBits[p] == 0) continue;
    offset[p] = static_cast<uint32_t>(size);
    size += size_t{1} << subBits[p];
  }
  // The root table comes first, then the sub-tables in prefix order.
  entries_.assign(size, 0);
  const auto rootSlot = [&](uint32_t prefix) {
    return order == BitOrder::kLsbFirst ? reversed(prefix, kRootBits) : prefix;
  };
  for (uint32_t p = 0; p < (1u << kRootBits); ++p) {
    // The link is stored at the prefix as the reader sees it, reversed for LSB-first.
    if (subBits[p] != 0) entries_[rootSlot(p)] = offset[p] << 8 | kLink | subBits[p];
  }
  for (size_t s = 0; s < count; ++s) {
    const unsigned l = lengths[s];
    if (l == 0) continue;
    const uint32_t code = next[l]++;
    const uint32_t entry = static_cast<uint32_t>(s) << 8 | l;
    if (l <= kRootBits) {
      // Every root slot whose first l bits are this code.
      const unsigned free = kRootBits - l;
      for (uint32_t k = 0; k < (1u << free); ++k) {
        // For LSB-first reading, the reversed code fills the slot's low bits and the free high
        // bits vary; for MSB-first, the code is the high part and the low bits vary.
        const uint32_t slot = order == BitOrder::kLsbFirst ? reversed(code, l) | k << l : code << free | k;
        entries_[slot] = entry;
      }
      continue;
    }
    const uint32_t prefix = code >> (l - kRootBits);
    const unsigned bits = subBits[prefix];
    const unsigned rest = l - kRootBits;
    const uint32_t low = code & ((1u << rest) - 1);
    const unsigned free = bits - rest;
    // A code shorter than its sub-table's width fills 2^(bits-rest) slots, so any trailing bits
    // still find it.
    for (uint32_t k = 0; k < (1u << free); ++k) {
      const uint32_t slot = order == BitOrder::kLsbFirst ? reversed(low, rest) | k << rest : low << free | k;
      entries_[offset[prefix] + slot] = entry;
    }
  }
  return true;
}

}  // namespace zul::sevenzip
