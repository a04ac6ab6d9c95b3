/*
 * Inflates Deflate and Deflate64 into a caller-owned circular LzWindow and can be resumed across
 * calls. decode() sets the input range and calls step() until a step cannot proceed or the final
 * block ends. step() walks a phase machine through block headers, stored data, dynamic table
 * descriptions, symbols, distances and copies. Bits are taken least significant first: refill()
 * adds bytes above the held bits, and readBits()/decodeSymbol() take bits from the bottom. A code
 * followed by extra bits has the bit buffer restored when those bits are missing, so the retry
 * redoes the whole unit.
 */
#include "sevenzip/deflate_decoder.h"

#include <algorithm>
#include <cstring>

namespace zul::sevenzip {
namespace {

// Indexed by symbol - 257, where length is the base plus the extra bits. Example: symbol 265 is
// code 8 with base 11 and 1 extra bit, giving 11 or 12. Symbol 285 is 258 with no extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance is the base plus the extra bits. Example: symbol 4 has base 5 and 1 extra bit, giving 5
// or 6. Entries 30 and 31 are only accepted for Deflate64, so symbol 31 reaches 49153 + 16383 =
// 65536.
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which the code-length code lengths arrive.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

// The Huffman tables are left as they are. Every block builds its own before using them.
void DeflateDecoder::reset(DeflateVariant variant) {
  variant_ = variant;
  phase_ = Phase::kBlockHeader;
  finalBlock_ = false;
  bits_ = 0;
  bitCount_ = 0;
}

// Each new byte goes above the held bits. Stopping once more than 56 bits are held keeps the shift
// inside 64 bits.
void DeflateDecoder::refill() {
  while (bitCount_ <= 56 && in_ < inEnd_) {
    bits_ |= uint64_t{*in_++} << bitCount_;
    bitCount_ += 8;
  }
}

// n 0 returns 0 and takes nothing, which covers length and distance codes without extra bits.
DeflateDecoder::Step DeflateDecoder::readBits(unsigned n, uint32_t* value) {
  if (bitCount_ < n) refill();
  if (bitCount_ < n) return inFinal_ ? Step::kError : Step::kNeedInput;
  *value = static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1));
  bits_ >>= n;
  bitCount_ -= n;
  return Step::kDone;
}

// Bits above bitCount_ are zero because bits_ only shifts right, so the table decodes from
// zero-padded input.
DeflateDecoder::Step DeflateDecoder::decodeSymbol(const HuffmanTable& table, int* symbol) {
  if (bitCount_ < HuffmanTable::kMaxLength) refill();
  unsigned length = 0;
  *symbol = table.decode(static_cast<uint32_t>(bits_), &length);
  if (*symbol < 0) return Step::kError;
  // A prefix code needs no more bits than its own, so a short buffer only
  // matters when the code runs past it.
  if (length > bitCount_) return inFinal_ ? Step::kError : Step::kNeedInput;
  bits_ >>= length;
  bitCount_ -= length;
  return Step::kDone;
}

// Fixed lengths are 8, 9, 7 and 8 over the literal ranges, with 5 for all 32 distance codes. The
// table is rebuilt for each fixed block.
DeflateDecoder::Step DeflateDecoder::buildFixedTables() {
  uint8_t lengths[288 + 32];
  std::fill(lengths, lengths + 144, 8);
  std::fill(lengths + 144, lengths + 256, 9);
  std::fill(lengths + 256, lengths + 280, 7);
  std::fill(lengths + 280, lengths + 288, 8);
  std::fill(lengths + 288, lengths + 320, 5);
  if (!literalTable_.build(lengths, 288, BitOrder::kLsbFirst, false) ||
      !distanceTable_.build(lengths + 288, 32, BitOrder::kLsbFirst, false)) {
    return Step::kError;
  }
  return Step::kDone;
}

// One unit of work: a header field, one code length, one symbol or a piece
// of a copy. Nothing is consumed when it returns kNeedInput.
DeflateDecoder::Step DeflateDecoder::step(LzWindow& window, size_t outLimit) {
  uint32_t v = 0;
  switch (phase_) {
    case Phase::kBlockHeader: {
      if (Step s = readBits(3, &v); s != Step::kDone) return s;
      // Bit 0 is the final-block flag and the next two bits are the block type.
      finalBlock_ = v & 1;
      switch (v >> 1) {
        case 0: {
          // Stored: the rest of the current byte is padding.
          const unsigned pad = bitCount_ % 8;
          bits_ >>= pad;
          bitCount_ -= pad;
          phase_ = Phase::kStoredLength;
          return Step::kDone;
        }
        case 1:
          phase_ = Phase::kSymbol;
          // phase_ is set first, and a failed build still reports kError.
          return buildFixedTables();
        case 2:
          phase_ = Phase::kTableSizes;
          return Step::kDone;
        default:
          return Step::kError;
      }
    }
    case Phase::kStoredLength: {
      if (Step s = readBits(32, &v); s != Step::kDone) return s;
      // The low 16 bits (length) must equal the complement of the high 16. Example: 5 pairs with
      // 0xFFFA.
      if ((v & 0xFFFF) != (~v >> 16)) return Step::kError;
      storedLeft_ = v & 0xFFFF;
      phase_ = Phase::kStored;
      return Step::kDone;
    }
    case Phase::kStored: {
      if (storedLeft_ == 0) {
        phase_ = finalBlock_ ? Phase::kDone : Phase::kBlockHeader;
        return Step::kDone;
      }
      // A full window up to outLimit also reports kNeedInput, which ends the decode loop.
      if (window.pos == outLimit) return Step::kNeedInput;
      // Whole bytes still in the bit buffer come first.
      if (bitCount_ >= 8) {
        window.put(static_cast<uint8_t>(bits_));
        bits_ >>= 8;
        bitCount_ -= 8;
        --storedLeft_;
        return Step::kDone;
      }
      if (in_ == inEnd_) return inFinal_ ? Step::kError : Step::kNeedInput;
      // The largest copy allowed by the stored bytes left, the input left and the room before
      // outLimit. filled stops at capacity.
      const size_t n = std::min<size_t>({storedLeft_, static_cast<size_t>(inEnd_ - in_), outLimit - window.pos});
      memcpy(window.buffer + window.pos, in_, n);
      window.pos += n;
      window.filled = std::min(window.capacity, window.filled + n);
      in_ += n;
      storedLeft_ -= static_cast<uint32_t>(n);
      return Step::kDone;
    }
    case Phase::kTableSizes: {
      if (Step s = readBits(14, &v); s != Step::kDone) return s;
      // 5, 5 and 4 bits give HLIT + 257, HDIST + 1 and HCLEN + 4.
      literalCodes_ = (v & 0x1F) + 257;
      distanceCodes_ = ((v >> 5) & 0x1F) + 1;
      lengthCodes_ = (v >> 10) + 4;
      if (literalCodes_ > 288 || distanceCodes_ > 32) return Step::kError;
      // Clears lengths_, so code-length codes that are not sent keep length 0.
      std::fill(std::begin(lengths_), std::end(lengths_), 0);
      lengthsRead_ = 0;
      phase_ = Phase::kCodeLengthCodes;
      return Step::kDone;
    }
    case Phase::kCodeLengthCodes: {
      if (lengthsRead_ < lengthCodes_) {
        if (Step s = readBits(3, &v); s != Step::kDone) return s;
        lengths_[kCodeLengthOrder[lengthsRead_++]] = static_cast<uint8_t>(v);
        return Step::kDone;
      }
      // Cleared again because literal and distance lengths share one array. A repeat code may run
      // from the last literal lengths into the distance lengths.
      if (!codeLengthTable_.build(lengths_, 19, BitOrder::kLsbFirst, false)) return Step::kError;
      std::fill(std::begin(lengths_), std::end(lengths_), 0);
      lengthsRead_ = 0;
      phase_ = Phase::kCodeLengths;
      return Step::kDone;
    }
    case Phase::kCodeLengths: {
      const unsigned total = literalCodes_ + distanceCodes_;
      if (lengthsRead_ == total) {
        // The end-of-block symbol 256 must have a code.
        if (lengths_[256] == 0) return Step::kError;  // no end-of-block code
        // A single distance code (or none) is a valid incomplete code.
        if (!literalTable_.build(lengths_, literalCodes_, BitOrder::kLsbFirst, false) ||
            !distanceTable_.build(lengths_ + literalCodes_, distanceCodes_, BitOrder::kLsbFirst, true)) {
          return Step::kError;
        }
        phase_ = Phase::kSymbol;
        return Step::kDone;
      }
      // A repeat code and its count are taken together.
      if (bitCount_ < 14) refill();
      // If the count bits have not arrived, the buffer is restored and the symbol is decoded again
      // on the retry.
      const uint64_t savedBits = bits_;
      const unsigned savedCount = bitCount_;
      int symbol = 0;
      if (Step s = decodeSymbol(codeLengthTable_, &symbol); s != Step::kDone) return s;
      unsigned repeat = 1;
      uint8_t value = static_cast<uint8_t>(symbol);
      if (symbol >= 16) {
        // 16 repeats the previous length 3..6 times, 17 writes 3..10 zeros and 18 writes 11..138
        // zeros.
        static constexpr unsigned kExtra[3] = {2, 3, 7}, kBase[3] = {3, 3, 11};
        if (Step s = readBits(kExtra[symbol - 16], &v); s != Step::kDone) {
          bits_ = savedBits;
          bitCount_ = savedCount;
          return s;
        }
        repeat = kBase[symbol - 16] + v;
        if (symbol == 16) {
          // A repeat of the previous length needs a previous length.
          if (lengthsRead_ == 0) return Step::kError;
          value = lengths_[lengthsRead_ - 1];
        } else {
          value = 0;
        }
      }
      // Repeats may not run past the declared code count.
      if (lengthsRead_ + repeat > total) return Step::kError;
      std::fill(lengths_ + lengthsRead_, lengths_ + lengthsRead_ + repeat, value);
      lengthsRead_ += repeat;
      return Step::kDone;
    }
    case Phase::kSymbol: {
      if (window.pos == outLimit) return Step::kNeedInput;
      // Holds a literal/length code and its extra bits, which are up to 16 for Deflate64.
      if (bitCount_ < 31) refill();
      const uint64_t savedBits = bits_;
      const unsigned savedCount = bitCount_;
      int symbol = 0;
      if (Step s = decodeSymbol(literalTable_, &symbol); s != Step::kDone) return s;
      if (symbol < 256) {
        window.put(static_cast<uint8_t>(symbol));
        return Step::kDone;
      }
      if (symbol == 256) {
        phase_ = finalBlock_ ? Phase::kDone : Phase::kBlockHeader;
        return Step::kDone;
      }
      // Symbols 286 and 287 can have codes but are not valid.
      if (symbol > 285) return Step::kError;
      const unsigned code = static_cast<unsigned>(symbol) - 257;
      unsigned extra = kLengthExtra[code];
      uint32_t base = kLengthBase[code];
      // Deflate64 gives symbol 285 16 extra bits over base 3, which covers lengths 3..65538.
      if (code == 28 && variant_ == DeflateVariant::kDeflate64) {
        extra = 16;
        base = 3;
      }
      if (Step s = readBits(extra, &v); s != Step::kDone) {
        bits_ = savedBits;
        bitCount_ = savedCount;
        return s;
      }
      matchLength_ = base + v;
      phase_ = Phase::kDistance;
      return Step::kDone;
    }
    case Phase::kDistance: {
      // Holds a distance code and up to 14 extra bits.
      if (bitCount_ < 29) refill();
      const uint64_t savedBits = bits_;
      const unsigned savedCount = bitCount_;
      int symbol = 0;
      if (Step s = decodeSymbol(distanceTable_, &symbol); s != Step::kDone) return s;
      // Plain Deflate has 30 distance symbols, and Deflate64 uses all 32.
      if (symbol >= (variant_ == DeflateVariant::kDeflate ? 30 : 32)) return Step::kError;
      if (Step s = readBits(kDistanceExtra[symbol], &v); s != Step::kDone) {
        bits_ = savedBits;
        bitCount_ = savedCount;
        return s;
      }
      matchDistance_ = kDistanceBase[symbol] + v;
      // A distance may not reach back past the bytes the window has ever held, counted up to its
      // capacity.
      if (matchDistance_ > window.filled) return Step::kError;
      phase_ = Phase::kCopy;
      return Step::kDone;
    }
    case Phase::kCopy: {
      if (matchLength_ == 0) {
        phase_ = Phase::kSymbol;
        return Step::kDone;
      }
      if (window.pos == outLimit) return Step::kNeedInput;
      // Copies as much as the room allows. The remaining length continues in the next step.
      size_t n = std::min<size_t>(matchLength_, outLimit - window.pos);
      // Wraps backwards around the buffer. Example: capacity 65536, pos 10 and distance 20 give
      // from 65526.
      size_t from = window.pos >= matchDistance_ ? window.pos - matchDistance_
                                                 : window.pos + window.capacity - matchDistance_;
      matchLength_ -= static_cast<uint32_t>(n);
      uint8_t* const buffer = window.buffer;
      size_t to = window.pos;
      // Copies byte by byte, so an overlapping copy repeats recent output. Example: distance 1
      // with length 4 writes one byte four times. `to` is never wrapped, so outLimit must not
      // exceed the capacity.
      while (n-- > 0) {
        buffer[to++] = buffer[from++];
        if (from == window.capacity) from = 0;
      }
      window.filled = std::min(window.capacity, window.filled + (to - window.pos));
      window.pos = to;
      return Step::kDone;
    }
    case Phase::kDone:
      return Step::kNeedInput;
  }
  return Step::kError;
}

Status DeflateDecoder::decode(LzWindow& window, size_t outLimit, const uint8_t* src, size_t* srcSize, bool srcFinal) {
  in_ = src;
  inEnd_ = src + *srcSize;
  inFinal_ = srcFinal;
  Step s = Step::kDone;
  // Stops when the final block ends or a step returns anything but kDone. If phase_ is already
  // kDone, nothing is taken and kOk is returned.
  while (phase_ != Phase::kDone && (s = step(window, outLimit)) == Step::kDone) {
  }
  *srcSize = static_cast<size_t>(in_ - src);
  // Waiting for input and waiting for room both return kOk, so callers look at *srcSize and
  // window.pos. Bytes pulled into the bit buffer count as taken.
  return s == Step::kError ? Status::kCorrupt : Status::kOk;
}

}  // namespace zul::sevenzip
