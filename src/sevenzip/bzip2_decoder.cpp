/*
 * Decodes BZip2 as a resumable state machine. decode() points the decoder at the caller's input
 * and runs step() for header, table and selector fields, then hands over to decodeSymbols() for
 * the Huffman, move-to-front and run symbols. startBlockOutput() then inverts the block's
 * transform into text_, and output() expands the last run-length step into the caller's buffer.
 * All progress lives in members, so each call resumes where the last one stopped. These are
 * phase_, the bit buffer bits_/bitCount_ and the per-phase counters. Errors go through fail(),
 * which pins phase_ at kFailed until reset().
 */
#include "sevenzip/bzip2_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zul::sevenzip {
namespace {

constexpr uint64_t kBlockMagic = 0x314159265359;
constexpr uint64_t kEndMagic = 0x177245385090;
// decodeSymbols() takes the next selector after every 50 symbols.
constexpr unsigned kGroupSize = 50;   // symbols coded with one table
// Width of the 20-bit peek (mask 0xFFFFF) in decodeSymbols(), and the largest code length accepted
// while reading the tables.
constexpr unsigned kMaxCodeLength = 20;

// BZip2's CRC-32: the same polynomial as the 7z CRC, most significant bit first.
struct CrcTable {
  uint32_t entries[256];
  // Each entry is byte i placed in the top eight bits and reduced bit by bit, most significant
  // first. output() uses it as crc << 8 ^ entries[(crc >> 24) ^ b]. Being constexpr, the table
  // exists at compile time.
  constexpr CrcTable() : entries() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      entries[i] = c;
    }
  }
};
constexpr CrcTable kCrc;

}  // namespace

// block_, text_ and blockAllocated_ are kept, so a following stream of the same or a smaller level
// reuses the buffers without allocating.
void Bzip2Decoder::reset(uint64_t memoryLimit) {
  memoryLimit_ = memoryLimit;
  phase_ = Phase::kStreamHeader;
  failure_ = Status::kOk;
  anyStream_ = false;
  bits_ = 0;
  bitCount_ = 0;
}

// Whole bytes enter at the low end because the first bit is the highest. Stopping once more than
// 56 bits are held keeps a shift by 8 inside 64 bits. When input allows, it leaves at least 57
// bits, which is why the 57-bit block header and the 48-bit magic can be taken in one piece.
void Bzip2Decoder::refill() {
  while (bitCount_ <= 56 && in_ < inEnd_) {
    bits_ = bits_ << 8 | *in_++;
    bitCount_ += 8;
  }
}

// Takes the highest n (at most 32) of the bitCount_ held bits, masking off stale bits above them.
// Example: bitCount_ 10, n 3 gives bitCount_ 7 and value (bits_ >> 7) & 7.
Bzip2Decoder::Step Bzip2Decoder::readBits(unsigned n, uint32_t* value) {
  if (bitCount_ < n) refill();
  // Input cut short is only corruption when no input follows. Otherwise nothing is taken and the
  // caller is asked for more.
  if (bitCount_ < n) return inFinal_ ? fail(Status::kCorrupt) : Step::kNeedMore;
  bitCount_ -= n;
  *value = static_cast<uint32_t>(bits_ >> bitCount_) & static_cast<uint32_t>((uint64_t{1} << n) - 1);
  return Step::kDone;
}

Bzip2Decoder::Step Bzip2Decoder::fail(Status status) {
  failure_ = status;
  phase_ = Phase::kFailed;
  return Step::kError;
}

// One header field, selector, code length or symbol; nothing is used when
// it returns kNeedMore.
Bzip2Decoder::Step Bzip2Decoder::step() {
  uint32_t v = 0;
  switch (phase_) {
    case Phase::kStreamHeader: {
      // A further stream is optional. Once one stream has completed, an empty input with no bits
      // left ends decoding. Without anyStream_, the same empty input would count as a missing
      // header.
      if (anyStream_ && bitCount_ == 0 && in_ == inEnd_) {
        if (!inFinal_) return Step::kNeedMore;
        phase_ = Phase::kFinished;
        return Step::kDone;
      }
      if (Step s = readBits(32, &v); s != Step::kDone) return s;
      // The subtraction is unsigned, so a character below '0' wraps to a huge value and fails the
      // range check.
      const unsigned level = (v & 0xFF) - '0';
      if ((v >> 8) != 0x425A68 || level < 1 || level > 9) return fail(Status::kCorrupt);  // "BZh1".."BZh9"
      // Refused before allocating. Level 9 needs 9 * 100000 * 9 = 8,100,000 bytes.
      if (blockBytes(level) > memoryLimit_) return fail(Status::kOutOfMemory);
      blockCapacity_ = level * 100000;
      // Buffers only grow. block_ holds 2 * capacity 32-bit entries (the forward and backward
      // halves), and text_ holds capacity bytes.
      if (blockAllocated_ < blockCapacity_) {
        block_.reset(new (std::nothrow) uint32_t[2 * size_t{blockCapacity_}]);
        text_.reset(new (std::nothrow) uint8_t[blockCapacity_]);
        if (!block_ || !text_) return fail(Status::kOutOfMemory);
        blockAllocated_ = blockCapacity_;
      }
      streamCrc_ = 0;
      phase_ = Phase::kBlockMagic;
      return Step::kDone;
    }
    case Phase::kBlockMagic: {
      // The 48-bit magic is read directly because readBits() handles at most 32 bits.
      if (bitCount_ < 48) refill();
      if (bitCount_ < 48) return inFinal_ ? fail(Status::kCorrupt) : Step::kNeedMore;
      bitCount_ -= 48;
      const uint64_t magic = (bits_ >> bitCount_) & 0xFFFFFFFFFFFF;
      if (magic == kBlockMagic) {
        phase_ = Phase::kBlockHeader;
      } else if (magic == kEndMagic) {
        phase_ = Phase::kStreamCrc;
      } else {
        return fail(Status::kCorrupt);
      }
      return Step::kDone;
    }
    case Phase::kBlockHeader: {
      // 57 bits: the stored block CRC in the top 32, then the randomised flag, then the 24-bit
      // origin row.
      if (bitCount_ < 57) refill();
      if (bitCount_ < 57) return inFinal_ ? fail(Status::kCorrupt) : Step::kNeedMore;
      bitCount_ -= 57;
      const uint64_t h = (bits_ >> bitCount_) & ((uint64_t{1} << 57) - 1);
      blockCrc_ = static_cast<uint32_t>(h >> 25);
      if ((h >> 24) & 1) return fail(Status::kUnsupportedMethod);
      origin_ = static_cast<uint32_t>(h & 0xFFFFFF);
      phase_ = Phase::kUsedMap;
      return Step::kDone;
    }
    case Phase::kUsedMap:
      // Bit 15 of the map stands for group 0 (byte values 0..15) and bit 0 for group 15.
      if (Step s = readBits(16, &v); s != Step::kDone) return s;
      usedMap_ = static_cast<uint16_t>(v);
      usedGroup_ = 0;
      usedBytes_ = 0;
      phase_ = Phase::kUsedGroups;
      return Step::kDone;
    case Phase::kUsedGroups: {
      while (usedGroup_ < 16 && !((usedMap_ >> (15 - usedGroup_)) & 1)) ++usedGroup_;
      if (usedGroup_ == 16) {
        if (usedBytes_ == 0) return fail(Status::kCorrupt);
        // Symbols 0 and 1 are RUNA/RUNB and usedBytes_ + 1 is end of block. Example: 3 used bytes
        // give alphabet 5, where symbols 2 and 3 are MTF ranks 1 and 2 and symbol 4 ends the
        // block.
        alphabet_ = usedBytes_ + 2;
        phase_ = Phase::kTableCounts;
        return Step::kDone;
      }
      if (Step s = readBits(16, &v); s != Step::kDone) return s;
      for (unsigned k = 0; k < 16; ++k) {
        // Used byte values are listed in ascending order. At most 16 * 16 = 256 are listed, which
        // fits symbolToByte_.
        if ((v >> (15 - k)) & 1) symbolToByte_[usedBytes_++] = static_cast<uint8_t>(usedGroup_ * 16 + k);
      }
      ++usedGroup_;
      return Step::kDone;
    }
    case Phase::kTableCounts: {
      // 18 bits: the top 3 are the table count and the low 15 the selector count.
      if (Step s = readBits(18, &v); s != Step::kDone) return s;
      tables_ = v >> 15;
      selectorCount_ = v & 0x7FFF;
      if (tables_ < 2 || tables_ > 6 || selectorCount_ == 0) return fail(Status::kCorrupt);
      selectors_.resize(selectorCount_);
      selectorsRead_ = 0;
      selectorRank_ = 0;
      // The table move-to-front list restarts as 0..5 for every block.
      for (unsigned t = 0; t < 6; ++t) selectorOrder_[t] = static_cast<uint8_t>(t);
      phase_ = Phase::kSelectors;
      return Step::kDone;
    }
    case Phase::kSelectors: {
      // Each selector: its rank in a move-to-front list, in unary.
      if (Step s = readBits(1, &v); s != Step::kDone) return s;
      if (v) {
        // Each 1 bit raises the rank, which must stay below the table count.
        if (++selectorRank_ >= tables_) return fail(Status::kCorrupt);
        return Step::kDone;
      }
      // Moves the chosen table to the front. Example: order {2,0,1} with rank 1 picks 0 and
      // becomes {0,2,1}.
      const uint8_t t = selectorOrder_[selectorRank_];
      memmove(selectorOrder_ + 1, selectorOrder_, selectorRank_);
      selectorOrder_[0] = t;
      selectors_[selectorsRead_++] = t;
      selectorRank_ = 0;
      if (selectorsRead_ == selectorCount_) {
        table_ = 0;
        phase_ = Phase::kGroupStart;
      }
      return Step::kDone;
    }
    case Phase::kGroupStart:
      // A 5-bit starting length for each table's first symbol.
      if (Step s = readBits(5, &v); s != Step::kDone) return s;
      length_ = v;
      symbol_ = 0;
      phase_ = Phase::kCodeLength;
      return Step::kDone;
    case Phase::kCodeLength: {
      // Each code length: the previous one changed by a series of 1x
      // (x: 0 up, 1 down) pairs, ended by a 0.
      if (length_ < 1 || length_ > kMaxCodeLength) return fail(Status::kCorrupt);
      if (bitCount_ < 2) refill();
      // A lone 0 bit ends the series, so one bit is enough here. A pair needs two bits, which are
      // checked below.
      if (bitCount_ == 0) return inFinal_ ? fail(Status::kCorrupt) : Step::kNeedMore;
      const unsigned first = static_cast<unsigned>(bits_ >> (bitCount_ - 1)) & 1;
      if (first == 0) {
        --bitCount_;
        lengths_[symbol_++] = static_cast<uint8_t>(length_);
        if (symbol_ < alphabet_) return Step::kDone;
        // Tables are built once the last symbol's length is stored. The next table's lengths start
        // at kGroupStart.
        if (!huffman_[table_].build(lengths_, alphabet_, BitOrder::kMsbFirst, true)) return fail(Status::kCorrupt);
        if (++table_ < tables_) {
          phase_ = Phase::kGroupStart;
          return Step::kDone;
        }
        // After the last table, the per-block symbol state starts fresh: an identity MTF list,
        // zero byte counts and a run weight of 1.
        for (unsigned i = 0; i < 256; ++i) mtf_[i] = static_cast<uint8_t>(i);
        std::fill(std::begin(counts_), std::end(counts_), 0);
        blockSize_ = 0;
        groupLeft_ = 0;
        groupIndex_ = 0;
        run_ = 0;
        runWeight_ = 1;
        phase_ = Phase::kSymbols;
        return Step::kDone;
      }
      if (bitCount_ < 2) return inFinal_ ? fail(Status::kCorrupt) : Step::kNeedMore;
      bitCount_ -= 2;
      // After the two bits are removed, bit bitCount_ is the second bit of the pair, which sets
      // the direction.
      if ((bits_ >> bitCount_) & 1) {
        --length_;
      } else {
        ++length_;
      }
      return Step::kDone;
    }
    case Phase::kSymbols:
      return decodeSymbols();
    case Phase::kStreamCrc: {
      if (Step s = readBits(32, &v); s != Step::kDone) return s;
      if (v != streamCrc_) return fail(Status::kCrcError);
      // refill() only ever adds whole bytes, so bitCount_ % 8 is the remainder of the last byte.
      // Example: 13 bits left become 8, so a following stream starts on a byte.
      bitCount_ -= bitCount_ % 8;  // the stream ends on a byte boundary
      anyStream_ = true;
      phase_ = Phase::kStreamHeader;
      return Step::kDone;
    }
    // decode() calls output() itself for kOutput and stops at kFinished and kFailed, so these
    // phases fall through to kError.
    case Phase::kOutput:
    case Phase::kFinished:
    case Phase::kFailed:
      break;
  }
  return Step::kError;
}

// Huffman symbols until the end of the block or of the input: run lengths
// in RUNA/RUNB digits and move-to-front ranks of the block's bytes.
Bzip2Decoder::Step Bzip2Decoder::decodeSymbols() {
  for (;;) {
    // A selector covers 50 symbols. Using more groups than there are selectors means the block
    // runs past what its header declared.
    if (groupLeft_ == 0) {
      if (groupIndex_ == selectorCount_) return fail(Status::kCorrupt);
      table_ = selectors_[groupIndex_++];
      groupLeft_ = kGroupSize;
    }
    if (bitCount_ < kMaxCodeLength) refill();
    // Aligns the next code's first bit at bit 19. With fewer than 20 bits held, the left shift
    // pads zeros below. Example: bitCount_ 12 shifts left by 8.
    const uint32_t peek = bitCount_ >= kMaxCodeLength
                              ? static_cast<uint32_t>(bits_ >> (bitCount_ - kMaxCodeLength)) & 0xFFFFF
                              : static_cast<uint32_t>(bits_ << (kMaxCodeLength - bitCount_)) & 0xFFFFF;
    unsigned length = 0;
    const int symbol = huffman_[table_].decode(peek, &length);
    if (symbol < 0) return fail(Status::kCorrupt);
    // The zero padding is harmless if the code fits in the held bits. Otherwise the symbol is
    // decoded again once more input arrives.
    if (length > bitCount_) return inFinal_ ? fail(Status::kCorrupt) : Step::kNeedMore;
    bitCount_ -= length;
    --groupLeft_;
    if (symbol <= 1) {
      // RUNA and RUNB: the digits 1 and 2 of a bijective base-2 count.
      run_ += runWeight_ << symbol;
      runWeight_ <<= 1;
      // Each digit adds at least the current weight, so bounding run_ here also keeps runWeight_
      // from overflowing.
      if (run_ > blockCapacity_) return fail(Status::kCorrupt);
      continue;
    }
    // Any other symbol ends the pending run. The run repeats the byte at the front of the MTF list
    // and leaves the list unchanged.
    if (run_ > 0) {
      // Comparing against the remaining room avoids overflow in blockSize_ + run_.
      if (run_ > blockCapacity_ - blockSize_) return fail(Status::kCorrupt);
      const uint8_t b = symbolToByte_[mtf_[0]];
      std::fill(block_.get() + blockSize_, block_.get() + blockSize_ + run_, b);
      blockSize_ += run_;
      counts_[b] += run_;
      run_ = 0;
      runWeight_ = 1;
    }
    // The end-of-block symbol arrives after any pending run has been flushed above.
    if (static_cast<unsigned>(symbol) == alphabet_ - 1) return startBlockOutput();
    // Symbol 2 is rank 1. Rank 0 is only ever reached through runs.
    const unsigned rank = static_cast<unsigned>(symbol) - 1;
    const uint8_t m = mtf_[rank];
    // The rank must name a used byte, and a full block leaves no room for one more.
    if (m >= usedBytes_ || blockSize_ == blockCapacity_) return fail(Status::kCorrupt);
    // Both branches shift the first `rank` entries down by one.
    if (rank < 16) {
      for (unsigned k = rank; k > 0; --k) mtf_[k] = mtf_[k - 1];
    } else {
      memmove(mtf_ + 1, mtf_, rank);
    }
    mtf_[0] = m;
    const uint8_t b = symbolToByte_[m];
    // Only the low 8 bits hold the byte, and the upper 24 stay zero until startBlockOutput() ORs
    // the links in.
    block_[blockSize_++] = b;
    ++counts_[b];
  }
}

// Undoes the block's Burrows-Wheeler transform into text_. The text is a
// chain of dependent loads through the block; walking it from both ends at
// once (forward links, and backward links made in the same pass) keeps two
// cache misses in flight instead of one.
Bzip2Decoder::Step Bzip2Decoder::startBlockOutput() {
  // The origin must be a row of this block.
  if (origin_ >= blockSize_) return fail(Status::kCorrupt);
  uint32_t start[256];
  uint32_t sum = 0;
  // Counting sort: start[b] is the first row holding byte b in sorted order. Example: counts a=2,
  // b=1 give start[a]=0 and start[b]=2.
  for (unsigned b = 0; b < 256; ++b) {
    start[b] = sum;
    sum += counts_[b];
  }
  uint32_t* const forward = block_.get();
  uint32_t* const backward = forward + blockCapacity_;
  // Row i with byte b maps to j, its place in sorted order. forward[j] gains i in its upper 24
  // bits and keeps its own low byte. backward[i] stores j and b. Rows stay below 900000 < 2^24, so
  // the links fit.
  for (uint32_t i = 0; i < blockSize_; ++i) {
    const uint8_t b = static_cast<uint8_t>(forward[i]);
    const uint32_t j = start[b]++;
    forward[j] |= i << 8;
    backward[i] = j << 8 | b;
  }
  uint8_t* const text = text_.get();
  uint32_t ahead = forward[origin_] >> 8;  // row whose byte comes next from the front
  uint32_t behind = origin_;               // row whose byte comes next from the back
  size_t lo = 0, hi = blockSize_;
  while (hi - lo >= 2) {
    const uint32_t f = forward[ahead];
    const uint32_t r = backward[behind];
    text[lo++] = static_cast<uint8_t>(f);
    text[--hi] = static_cast<uint8_t>(r);
    ahead = f >> 8;
    behind = r >> 8;
  }
  if (lo < hi) text[lo] = static_cast<uint8_t>(forward[ahead]);
  // previous_ -1 matches no byte, so the first output byte starts a fresh run. crc_ starts at all
  // ones and is inverted when compared.
  emitted_ = 0;
  previous_ = -1;
  same_ = 0;
  repeat_ = 0;
  crc_ = 0xFFFFFFFFu;
  phase_ = Phase::kOutput;
  return Step::kDone;
}

// Writes the block's text, undoing the first run-length step (four equal
// bytes and a count of further copies), until it ends or `room` is used.
Bzip2Decoder::Step Bzip2Decoder::output(uint8_t* dst, size_t room, size_t* written) {
  // State is copied into locals and stored back at the end, so a call may stop anywhere, even in
  // the middle of a repeat.
  const uint8_t* const text = text_.get();
  size_t n = 0;
  uint32_t crc = crc_;
  uint32_t at = emitted_;
  int previous = previous_;
  unsigned same = same_;
  unsigned repeat = repeat_;
  while (n < room) {
    // Pending copies come first, as many as the room allows, each added to the CRC.
    if (repeat > 0) {
      const auto b = static_cast<uint8_t>(previous);
      const size_t k = std::min<size_t>(repeat, room - n);
      for (size_t r = 0; r < k; ++r) crc = crc << 8 ^ kCrc.entries[(crc >> 24) ^ b];
      memset(dst + n, b, k);
      n += k;
      repeat -= static_cast<unsigned>(k);
      continue;
    }
    if (at == blockSize_) break;
    const uint8_t b = text[at++];
    // After four equal bytes, the next text byte is a count of extra copies, not data. same resets
    // so the count does not start a run. Example: a a a a 3 gives seven a's.
    if (same == 4) {
      repeat = b;
      same = 0;
      continue;
    }
    if (b == previous) {
      ++same;
    } else {
      previous = b;
      same = 1;
    }
    dst[n++] = b;
    crc = crc << 8 ^ kCrc.entries[(crc >> 24) ^ b];
  }
  crc_ = crc;
  emitted_ = at;
  previous_ = previous;
  same_ = same;
  repeat_ = repeat;
  *written = n;
  // kNeedMore only when the room ran out with text or copies left. A finished block falls through
  // to the CRC check.
  if (emitted_ < blockSize_ || repeat_ > 0) return Step::kNeedMore;
  if (~crc_ != blockCrc_) return fail(Status::kCrcError);
  // The stream CRC is the running value rotated left by one bit, XORed with each block's stored
  // CRC.
  streamCrc_ = (streamCrc_ << 1 | streamCrc_ >> 31) ^ blockCrc_;
  phase_ = Phase::kBlockMagic;
  return Step::kDone;
}

// Loops until finished, failed or stuck. A kNeedMore from output() means the room is used up, and
// from step() it means input is needed. Bytes moved into bits_ count as taken. kOk is returned for
// both progress and waiting, so callers compare the sizes and check finished().
Status Bzip2Decoder::decode(const uint8_t* src, size_t* srcSize, uint8_t* dst, size_t* dstSize, bool srcFinal) {
  in_ = src;
  inEnd_ = src + *srcSize;
  inFinal_ = srcFinal;
  size_t produced = 0;
  const size_t room = *dstSize;
  while (phase_ != Phase::kFinished && phase_ != Phase::kFailed) {
    Step s;
    if (phase_ == Phase::kOutput) {
      size_t n = 0;
      s = output(dst + produced, room - produced, &n);
      produced += n;
      if (s == Step::kNeedMore) break;  // room is used up
    } else {
      s = step();
    }
    if (s != Step::kDone) break;
  }
  *srcSize = static_cast<size_t>(in_ - src);
  *dstSize = produced;
  return phase_ == Phase::kFailed ? failure_ : Status::kOk;
}

}  // namespace zul::sevenzip
