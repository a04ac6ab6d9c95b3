/*
 * Decodes a PPM context-model stream with a range coder. PpmdProperties::parse reads the model
 * order and heap size. PpmdDecoder::init allocates the heap and a Model, and decode feeds input
 * through a staging buffer so that each symbol either has enough bytes buffered or is the stream's
 * last. Model keeps a tree of contexts in PpmdHeap, addressed by 32-bit references, and decodes
 * each symbol from the current context, escaping to shorter suffix contexts with the symbols
 * already seen masked out. After every symbol an update step adapts frequencies and grows the
 * tree, and the whole model restarts from scratch when the heap fills.
 */
#include "sevenzip/ppmd_decoder.h"

#include "sevenzip/ppmd_heap.h"

#include <algorithm>
#include <cstring>
#include <new>

// The heap holds contexts, statistics and free-list links as plain bytes
// reached through struct pointers, so this file is built without
// type-based alias analysis (see CMakeLists.txt).

namespace zul::sevenzip {
namespace {

// Besides bounding the order that parse accepts, this sizes the chain of states that
// createSuccessors collects on its walk.
constexpr unsigned kMaxOrder = 64;
constexpr uint32_t kMinMemory = 1u << 11;
constexpr uint32_t kMaxMemory = 0xFFFFFFFFu - 12 * 3;
constexpr unsigned kMaxFreq = 124;
constexpr unsigned kIntBits = 7;
constexpr unsigned kPeriodBits = 7;
// This is 16384, the total against which binary contexts split a bit. The high 4 bits of a
// probability below it give the kExpEscape index 0..15.
constexpr unsigned kBinScale = 1u << (kIntBits + kPeriodBits);
constexpr uint32_t kTop = 1u << 24;

constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// A symbol's statistics: 6 bytes, 2-aligned; the successor (a context,
// or a position in the text area before that context exists) is split in
// two halves to keep the size.
struct State {
  uint8_t symbol;
  uint8_t freq;
  uint16_t successorLow;
  uint16_t successorHigh;

  // Example: a low half of 0x1234 and a high half of 0x0005 give 0x51234.
  uint32_t successor() const { return successorLow | uint32_t{successorHigh} << 16; }
  void setSuccessor(uint32_t v) {
    successorLow = static_cast<uint16_t>(v);
    successorHigh = static_cast<uint16_t>(v >> 16);
  }
};

// A context: one 12-byte unit. With one symbol its state sits inside the
// context in place of the frequency sum and the statistics reference.
struct Context {
  // When this is 1, the union member one is live; otherwise multi is.
  uint16_t numStats;
  union {
    struct {
      uint16_t summFreq;
      uint16_t statsLow;
      uint16_t statsHigh;
    } multi;
    State one;
  };
  // A reference to the next shorter context, or 0 at the root. The escape walk ends at 0.
  uint32_t suffix;

  uint32_t stats() const { return multi.statsLow | uint32_t{multi.statsHigh} << 16; }
  void setStats(uint32_t v) {
    multi.statsLow = static_cast<uint16_t>(v);
    multi.statsHigh = static_cast<uint16_t>(v >> 16);
  }
};
static_assert(sizeof(State) == 6 && sizeof(Context) == PpmdHeap::kUnitSize);

// Secondary escape estimation: an adaptive escape frequency per context class.
struct See {
  uint16_t summ;
  uint8_t shift;
  uint8_t count;

  // Returns summ >> shift, never less than 1, and takes that amount off summ so the estimate
  // decays. Example: summ 80 with shift 3 returns 10 and leaves 70.
  unsigned mean() {
    const unsigned r = summ >> shift;
    summ = static_cast<uint16_t>(summ - r);
    return r + (r == 0);
  }
  // Counts down uses; at zero it doubles summ and widens the period. Example: shift 3 sets count
  // to 24 and shift to 4. Once shift reaches kPeriodBits, it no longer changes.
  void update() {
    if (shift < kPeriodBits && --count == 0) {
      summ = static_cast<uint16_t>(summ << 1);
      count = static_cast<uint8_t>(3 << shift++);
    }
  }
};

struct Tables {
  uint8_t statsToSeeIndex[256];
  uint8_t statsToBinIndex[256];
  uint8_t highBitsFlag[256];
  constexpr Tables() : statsToSeeIndex(), statsToBinIndex(), highBitsFlag() {
    statsToBinIndex[0] = 0;
    statsToBinIndex[1] = 2;
    for (unsigned i = 2; i < 11; ++i) statsToBinIndex[i] = 4;
    for (unsigned i = 11; i < 256; ++i) statsToBinIndex[i] = 6;
    // The SEE index runs 0, 1, 2 and then repeats each m from 3 up in runs of length 1, 2, 3 and
    // so on. The 253 entries from 3 to 255 fill runs of 1 through 22, so the largest index is 24,
    // the last row of see_.
    unsigned m = 0, left = 1;
    for (unsigned i = 0; i < 256; ++i) {
      if (i < 3) {
        statsToSeeIndex[i] = static_cast<uint8_t>(i);
        m = i + 1;
        continue;
      }
      statsToSeeIndex[i] = static_cast<uint8_t>(m);
      if (--left == 0) left = ++m - 2;
    }
    for (unsigned i = 0; i < 256; ++i) highBitsFlag[i] = i < 0x40 ? 0 : 8;
  }
};
constexpr Tables kTables;

}  // namespace

// The order byte comes first, then the heap size as a little-endian 32-bit value. Example: 06 00
// 00 00 01 means order 6 and 16 MiB.
bool PpmdProperties::parse(const uint8_t* bytes, size_t size) {
  if (size != 5) return false;
  order = bytes[0];
  memoryBytes = uint32_t{bytes[1]} | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]} << 16 | uint32_t{bytes[4]} << 24;
  return order >= 2 && order <= kMaxOrder && memoryBytes >= kMinMemory && memoryBytes <= kMaxMemory;
}

class PpmdDecoder::Model {
 public:
  // `heap` comes from PpmdHeap::allocateBytes(`size`).
  Model(uint8_t* heap, uint32_t size, unsigned order) : heap_(heap, size), maxOrder_(order) {
    // A shift of kPeriodBits makes update() leave dummySee_ unchanged. It serves only contexts
    // holding all 256 symbols, which have an escape frequency of 1.
    dummySee_.shift = kPeriodBits;
    dummySee_.summ = 0;
    dummySee_.count = 64;
    restart();
  }

  // The range coder. Its input always holds the bytes a symbol may need
  // (zeros past the end of the stream), so it reads without bounds checks.
  struct Range {
    uint32_t range = 0xFFFFFFFFu;
    uint32_t code = 0;
    const uint8_t* in = nullptr;

    // Shifts in one byte, or two, to keep range at kTop or above after a decode step.
    void normalize() {
      if (range < kTop) {
        code = code << 8 | *in++;
        range <<= 8;
        if (range < kTop) {
          code = code << 8 | *in++;
          range <<= 8;
        }
      }
    }
    // Dividing range by total is a side effect. The decode call that follows scales start and size
    // by this reduced range.
    uint32_t threshold(uint32_t total) { return code / (range /= total); }
    void decode(uint32_t start, uint32_t size) {
      code -= start * range;
      range *= size;
      normalize();
    }
    // Code below bound = (range / total) * size0 means 0. In a binary context, size0 is the
    // adaptive probability out of kBinScale.
    unsigned bit(uint32_t size0, uint32_t total) {
      const uint32_t bound = (range / total) * size0;
      unsigned b;
      if (code < bound) {
        b = 0;
        range = bound;
      } else {
        b = 1;
        code -= bound;
        range -= bound;
      }
      normalize();
      return b;
    }
  };

  // Decodes into `dst` until `room` bytes are written or the input
  // position has passed `limit`; the count written. `*stop`: 0, or -1 for
  // the end marker, -2 for a code no encoder writes.
  size_t decodeSymbols(uint8_t* dst, size_t room, const uint8_t* limit, int* stop);

  Range rc;

 private:
  // The next symbol (0..255), -1 for the end marker, -2 for a code no
  // encoder writes.
  [[gnu::always_inline]] int decodeSymbol();
  // The same after an escape from the current context.
  [[gnu::noinline]] int decodeAfterEscape();

  template <typename T>
  T* at(uint32_t ref) const { return heap_.at<T>(ref); }
  uint32_t ref(const void* p) const { return heap_.ref(p); }
  State* stats(const Context* c) const { return at<State>(c->stats()); }
  Context* suffix(const Context* c) const { return at<Context>(c->suffix); }

  void restart();
  Context* createSuccessors(bool skip);
  void updateModel();
  void rescale();
  [[gnu::always_inline]] void nextContext();
  [[gnu::always_inline]] void update1();
  [[gnu::always_inline]] void update1First();
  void update2();
  [[gnu::always_inline]] void updateBin();
  See* makeEscapeFreq(unsigned masked, uint32_t* escapeFreq);
  [[gnu::always_inline]] uint16_t* binProbability();

  PpmdHeap heap_;
  unsigned maxOrder_;

  Context* minContext_ = nullptr;
  Context* maxContext_ = nullptr;
  State* foundState_ = nullptr;
  unsigned orderFall_ = 0;
  unsigned initEsc_ = 0;
  unsigned prevSuccess_ = 0;
  unsigned highBitsFlag_ = 0;
  int32_t runLength_ = 0;
  int32_t initRunLength_ = 0;

  See see_[25][16] = {};
  See dummySee_{};
  uint16_t binSumm_[128][64] = {};
};

void PpmdDecoder::Model::restart() {
  heap_.reset();

  orderFall_ = maxOrder_;
  // A negative run length sets bit 31, and binProbability turns that into column offset 0x20.
  // Example: order 6 gives -7, and -7 as uint32 shifted right by 26 is 63, which has 0x20 set.
  runLength_ = initRunLength_ = -static_cast<int32_t>(std::min(maxOrder_, 12u)) - 1;
  prevSuccess_ = 0;

  // The root holds every symbol once at frequency 1 with a total of 257. Its 256 six-byte states
  // fill exactly 128 twelve-byte units.
  minContext_ = maxContext_ = static_cast<Context*>(heap_.takeTopUnit());
  minContext_->suffix = 0;
  minContext_->numStats = 256;
  minContext_->multi.summFreq = 256 + 1;
  foundState_ = static_cast<State*>(heap_.takeLowUnits(256 / 2));
  minContext_->setStats(ref(foundState_));
  for (unsigned i = 0; i < 256; ++i) {
    State& s = foundState_[i];
    s.symbol = static_cast<uint8_t>(i);
    s.freq = 1;
    s.setSuccessor(0);
  }
  for (unsigned i = 0; i < 128; ++i) {
    for (unsigned k = 0; k < 8; ++k) {
      // Each row i has 8 starting values from kInitBinEsc divided by i + 2, repeated across all 64
      // columns in steps of 8.
      const auto v = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (i + 2));
      for (unsigned m = 0; m < 64; m += 8) binSumm_[i][k + m] = v;
    }
  }
  for (unsigned i = 0; i < 25; ++i) {
    for (unsigned k = 0; k < 16; ++k) {
      See& s = see_[i][k];
      s.shift = kPeriodBits - 4;
      // Example: row 0 starts at summ 10 << 3 = 80 with shift 3, so mean() first returns 10.
      s.summ = static_cast<uint16_t>((5 * i + 10) << s.shift);
      s.count = 4;
    }
  }
}

// Makes the contexts that the found symbol leads to, from the longest
// existing suffix that already has one up to the current order. Null when
// the heap is full.
Context* PpmdDecoder::Model::createSuccessors(bool skip) {
  // Walks suffixes collecting every state for the symbol whose successor still equals upBranch,
  // which is a text position. It stops at the first suffix whose state already leads to a real
  // context; if nothing was collected, that context is the answer. With skip set, foundState_
  // itself is left out of the chain.
  Context* c = minContext_;
  const uint32_t upBranch = foundState_->successor();
  State* chain[kMaxOrder];
  unsigned count = 0;
  if (!skip) chain[count++] = foundState_;
  while (c->suffix) {
    c = suffix(c);
    State* s;
    if (c->numStats != 1) {
      for (s = stats(c); s->symbol != foundState_->symbol; ++s) {
      }
    } else {
      s = &c->one;
    }
    const uint32_t successor = s->successor();
    if (successor != upBranch) {
      c = at<Context>(successor);
      if (count == 0) return c;
      break;
    }
    chain[count++] = s;
  }

  State up;
  // The byte stored at the text position is the symbol that followed this context last time, so
  // the new one-symbol contexts predict it.
  up.symbol = *at<uint8_t>(upBranch);
  up.setSuccessor(upBranch + 1);
  if (c->numStats == 1) {
    up.freq = c->one.freq;
  } else {
    State* s;
    for (s = stats(c); s->symbol != up.symbol; ++s) {
    }
    const uint32_t cf = s->freq - 1u;
    const uint32_t s0 = c->multi.summFreq - c->numStats - cf;
    // Example: cf 2 and s0 10 take the first branch, giving 1 + (10 > 10) = 1. cf 10 and s0 4 take
    // the second, giving 1 + 31 / 8 = 4.
    up.freq = static_cast<uint8_t>(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / (2 * s0))));
  }

  do {
    auto* child = static_cast<Context*>(heap_.allocContext());
    if (!child) return nullptr;
    child->numStats = 1;
    child->one = up;
    child->suffix = ref(c);
    // Children are made from the shortest context outward. Each new child is the suffix of the
    // next one, and the collected state in each context is pointed at its child.
    chain[--count]->setSuccessor(ref(child));
    c = child;
  } while (count != 0);
  return c;
}

void PpmdDecoder::Model::updateModel() {
  uint32_t fSuccessor = foundState_->successor();
  const uint8_t symbol = foundState_->symbol;

  // A symbol that is still rare here also gains 2 in the next shorter context. In that context it
  // moves at most one place toward the front.
  if (foundState_->freq < kMaxFreq / 4 && minContext_->suffix != 0) {
    Context* c = suffix(minContext_);
    if (c->numStats == 1) {
      if (c->one.freq < 32) ++c->one.freq;
    } else {
      State* s = stats(c);
      if (s->symbol != symbol) {
        do {
          ++s;
        } while (s->symbol != symbol);
        if (s[0].freq >= s[-1].freq) {
          std::swap(s[0], s[-1]);
          --s;
        }
      }
      if (s->freq < kMaxFreq - 9) {
        s->freq = static_cast<uint8_t>(s->freq + 2);
        c->multi.summFreq = static_cast<uint16_t>(c->multi.summFreq + 2);
      }
    }
  }

  // With orderFall_ at 0, the found state's successor is only a text position, so the real
  // contexts are made now and become current.
  if (orderFall_ == 0) {
    minContext_ = maxContext_ = createSuccessors(true);
    if (!minContext_) {
      restart();
      return;
    }
    foundState_->setSuccessor(ref(minContext_));
    return;
  }

  *heap_.text++ = symbol;
  // The new states point at the text position just after the symbol until a later pass turns that
  // position into a context.
  uint32_t successor = ref(heap_.text);
  // The text area grows up toward the units. Reaching them means no more room, and the whole model
  // is rebuilt.
  if (heap_.text >= heap_.unitsStart) {
    restart();
    return;
  }

  if (fSuccessor) {
    if (fSuccessor <= successor) {
      // Still a text position: the context it stands for is made now.
      Context* cs = createSuccessors(false);
      if (!cs) {
        restart();
        return;
      }
      fSuccessor = ref(cs);
    }
    if (--orderFall_ == 0) {
      successor = fSuccessor;
      heap_.text -= (maxContext_ != minContext_);
    }
  } else {
    foundState_->setSuccessor(successor);
    fSuccessor = ref(minContext_);
  }

  const unsigned ns = minContext_->numStats;
  // This is the context's total with the found symbol's extra weight and one per state taken out.
  // It feeds the frequency estimate for each longer context.
  const uint32_t s0 = minContext_->multi.summFreq - ns - (foundState_->freq - 1u);

  // Adds the symbol to every longer context that escaped to minContext_, from maxContext_ down,
  // each with an estimated frequency.
  for (Context* c = maxContext_; c != minContext_; c = suffix(c)) {
    const unsigned ns1 = c->numStats;
    if (ns1 != 1) {
      // Two 6-byte states fill one 12-byte unit, so an even count means the list is full. Example:
      // 4 states fill 2 units. The list is moved only when 3 units fall into another size class.
      if ((ns1 & 1) == 0) {
        // The statistics fill their units: one more unit.
        const unsigned oldUnits = ns1 >> 1;
        if (PpmdHeap::indexOf(oldUnits) != PpmdHeap::indexOf(oldUnits + 1)) {
          void* block = heap_.growUnits(stats(c), oldUnits);
          if (!block) {
            restart();
            return;
          }
          c->setStats(ref(block));
        }
      }
      c->multi.summFreq = static_cast<uint16_t>(c->multi.summFreq + (2 * ns1 < ns) +
                                                2 * ((4 * ns1 <= ns) & (c->multi.summFreq <= 8 * ns1)));
    } else {
      // A one-symbol context becomes a list. Its state moves out of the union, and its frequency
      // doubles with a cap at kMaxFreq - 4 = 120.
      auto* s = static_cast<State*>(heap_.allocUnits(0));
      if (!s) {
        restart();
        return;
      }
      *s = c->one;
      c->setStats(ref(s));
      s->freq = static_cast<uint8_t>(s->freq < kMaxFreq / 4 - 1 ? s->freq * 2 : kMaxFreq - 4);
      c->multi.summFreq = static_cast<uint16_t>(s->freq + initEsc_ + (ns > 3));
    }
    // Example: found frequency 4, summFreq 20 and s0 30 give cf = 208 and sf = 50. That is below
    // 300, so the new frequency is 1 + 1 + 1 = 3 and summFreq gains 3.
    uint32_t cf = 2 * uint32_t{foundState_->freq} * (c->multi.summFreq + 6u);
    const uint32_t sf = s0 + c->multi.summFreq;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      c->multi.summFreq = static_cast<uint16_t>(c->multi.summFreq + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      c->multi.summFreq = static_cast<uint16_t>(c->multi.summFreq + cf);
    }
    State* s = stats(c) + ns1;
    s->setSuccessor(successor);
    s->symbol = symbol;
    s->freq = static_cast<uint8_t>(cf);
    c->numStats = static_cast<uint16_t>(ns1 + 1);
  }
  maxContext_ = minContext_ = at<Context>(fSuccessor);
}

// Halves the frequencies of the current context, keeping them sorted and
// dropping the symbols that fall to zero.
void PpmdDecoder::Model::rescale() {
  // The found state moves to the front first, so the frequency that passed kMaxFreq is halved
  // along with the rest. Halving rounds up while orderFall_ is not 0, so states can drop to zero
  // only at orderFall_ 0.
  State* const first = stats(minContext_);
  State* s = foundState_;
  if (s != first) {
    const State found = *s;
    for (; s != first; --s) s[0] = s[-1];
    *s = found;
  }
  unsigned escFreq = minContext_->multi.summFreq - s->freq;
  s->freq = static_cast<uint8_t>(s->freq + 4);
  const unsigned adder = orderFall_ != 0;
  s->freq = static_cast<uint8_t>((s->freq + adder) >> 1);
  unsigned sumFreq = s->freq;

  unsigned i = minContext_->numStats - 1;
  do {
    escFreq -= (++s)->freq;
    s->freq = static_cast<uint8_t>((s->freq + adder) >> 1);
    sumFreq += s->freq;
    // An insertion step keeps the list in descending frequency order after uneven halving.
    if (s[0].freq > s[-1].freq) {
      State* s1 = s;
      const State moved = *s1;
      do {
        s1[0] = s1[-1];
      } while (--s1 != first && moved.freq > s1[-1].freq);
      *s1 = moved;
    }
  } while (--i);

  // Because the list is sorted, the zeros are all at its tail. Their count is added to the escape
  // weight and they are cut off.
  if (s->freq == 0) {
    const unsigned numStats = minContext_->numStats;
    do {
      ++i;
    } while ((--s)->freq == 0);
    escFreq += i;
    minContext_->numStats = static_cast<uint16_t>(minContext_->numStats - i);
    if (minContext_->numStats == 1) {
      State only = *first;
      // The lone survivor is halved once for each halving that brings escFreq down to 1, so its
      // weight shrinks in step with the escapes it has lost.
      do {
        only.freq = static_cast<uint8_t>(only.freq - (only.freq >> 1));
        escFreq >>= 1;
      } while (escFreq > 1);
      heap_.freeUnits(first, (numStats + 1) >> 1);
      minContext_->one = only;
      foundState_ = &minContext_->one;
      return;
    }
    const unsigned n0 = (numStats + 1) >> 1;
    const unsigned n1 = (minContext_->numStats + 1) >> 1;
    if (n0 != n1) minContext_->setStats(ref(heap_.shrinkUnits(first, n0, n1)));
  }
  // The escape weight is halved rounding up and added to the new sum.
  minContext_->multi.summFreq = static_cast<uint16_t>(sumFreq + escFreq - (escFreq >> 1));
  foundState_ = stats(minContext_);
}

inline void PpmdDecoder::Model::nextContext() {
  Context* c = at<Context>(foundState_->successor());
  // A successor above the text area is a finished context and can be entered directly. Otherwise
  // the model has to be extended.
  if (orderFall_ == 0 && reinterpret_cast<uint8_t*>(c) > heap_.text) {
    minContext_ = maxContext_ = c;
  } else {
    updateModel();
  }
}

// The symbol was found in a many-symbol context, not first in its list.
inline void PpmdDecoder::Model::update1() {
  State* s = foundState_;
  s->freq = static_cast<uint8_t>(s->freq + 4);
  minContext_->multi.summFreq = static_cast<uint16_t>(minContext_->multi.summFreq + 4);
  if (s[0].freq > s[-1].freq) {
    std::swap(s[0], s[-1]);
    foundState_ = --s;
    if (s->freq > kMaxFreq) rescale();
  }
  nextContext();
}

// The symbol was the first of a many-symbol context.
inline void PpmdDecoder::Model::update1First() {
  // The flag is set when the symbol held more than half of the context's total. Example: 60 of 100
  // sets it and adds 1 to runLength_.
  prevSuccess_ = 2u * foundState_->freq > minContext_->multi.summFreq;
  runLength_ += static_cast<int32_t>(prevSuccess_);
  minContext_->multi.summFreq = static_cast<uint16_t>(minContext_->multi.summFreq + 4);
  foundState_->freq = static_cast<uint8_t>(foundState_->freq + 4);
  if (foundState_->freq > kMaxFreq) rescale();
  nextContext();
}

// The symbol was found after one or more escapes.
void PpmdDecoder::Model::update2() {
  State* s = foundState_;
  s->freq = static_cast<uint8_t>(s->freq + 4);
  minContext_->multi.summFreq = static_cast<uint16_t>(minContext_->multi.summFreq + 4);
  if (s->freq > kMaxFreq) rescale();
  runLength_ = initRunLength_;
  updateModel();
}

// The symbol was the one symbol of a binary context.
inline void PpmdDecoder::Model::updateBin() {
  // The cap of 128 keeps one.freq - 1 within the 128 rows of binSumm_.
  foundState_->freq = static_cast<uint8_t>(foundState_->freq + (foundState_->freq < 128 ? 1 : 0));
  prevSuccess_ = 1;
  ++runLength_;
  nextContext();
}

See* PpmdDecoder::Model::makeEscapeFreq(unsigned masked, uint32_t* escapeFreq) {
  const unsigned numStats = minContext_->numStats;
  if (numStats == 256) {
    *escapeFreq = 1;
    return &dummySee_;
  }
  const unsigned nonMasked = numStats - masked;
  // The row comes from the count of open symbols (at most 24). Up to 1 + 2 + 4 + 8 is added within
  // that row, so the column stays within 0..15.
  See* see = see_[kTables.statsToSeeIndex[nonMasked - 1]] +
             (nonMasked < static_cast<unsigned>(suffix(minContext_)->numStats) - numStats) +
             2 * (minContext_->multi.summFreq < 11 * numStats) + 4 * (masked > nonMasked) + highBitsFlag_;
  *escapeFreq = see->mean();
  return see;
}

inline uint16_t* PpmdDecoder::Model::binProbability() {
  const State& one = minContext_->one;
  highBitsFlag_ = kTables.highBitsFlag[foundState_->symbol];
  // The column is prevSuccess_ (0 or 1) plus a bin index (0, 2, 4 or 6) plus 8, 16 and 0x20 flags.
  // That reaches at most 63, the last column.
  return &binSumm_[one.freq - 1][prevSuccess_ + kTables.statsToBinIndex[suffix(minContext_)->numStats - 1] +
                                 highBitsFlag_ + 2 * kTables.highBitsFlag[one.symbol] +
                                 ((static_cast<uint32_t>(runLength_) >> 26) & 0x20)];
}

inline int PpmdDecoder::Model::decodeSymbol() {
  // In a list context, the scan adds frequencies until the running sum exceeds the coded count. A
  // count at or past the total cannot be a valid symbol or escape.
  if (minContext_->numStats != 1) {
    State* s = stats(minContext_);
    const uint32_t total = minContext_->multi.summFreq;
    const uint32_t count = rc.threshold(total);
    uint32_t hiCnt = s->freq;
    if (count < hiCnt) {
      rc.decode(0, s->freq);
      foundState_ = s;
      const uint8_t symbol = s->symbol;
      update1First();
      return symbol;
    }
    prevSuccess_ = 0;
    unsigned i = minContext_->numStats - 1;
    do {
      if ((hiCnt += (++s)->freq) > count) {
        rc.decode(hiCnt - s->freq, s->freq);
        foundState_ = s;
        const uint8_t symbol = s->symbol;
        update1();
        return symbol;
      }
    } while (--i);
    if (count >= total) return -2;
    // foundState_ still holds the previous symbol here, so the flag describes that symbol.
    highBitsFlag_ = kTables.highBitsFlag[foundState_->symbol];
    rc.decode(hiCnt, total - hiCnt);
  } else {
    uint16_t* prob = binProbability();
    if (rc.bit(*prob, kBinScale) == 0) {
      *prob = static_cast<uint16_t>(*prob + (1u << kIntBits) - ((*prob + (1u << (kPeriodBits - 2))) >> kPeriodBits));
      foundState_ = &minContext_->one;
      const uint8_t symbol = foundState_->symbol;
      updateBin();
      return symbol;
    }
    *prob = static_cast<uint16_t>(*prob - ((*prob + (1u << (kPeriodBits - 2))) >> kPeriodBits));
    initEsc_ = kExpEscape[*prob >> 10];
    prevSuccess_ = 0;
  }
  return decodeAfterEscape();
}

// Returns -1 when escaping from the root, the encoder's end marker. A suffix with as many states
// as were masked holds only masked symbols, so the walk skips past it.
int PpmdDecoder::Model::decodeAfterEscape() {
  // Symbols already ruled out by an escape: 0 masked, 0xFF open.
  uint8_t open[256];
  memset(open, 0xFF, sizeof(open));
  if (minContext_->numStats != 1) {
    const State* s = stats(minContext_);
    for (unsigned k = 0; k < minContext_->numStats; ++k) open[s[k].symbol] = 0;
  } else {
    open[minContext_->one.symbol] = 0;
  }
  for (;;) {
    const unsigned masked = minContext_->numStats;
    do {
      ++orderFall_;
      if (!minContext_->suffix) return -1;
      minContext_ = suffix(minContext_);
    } while (minContext_->numStats == masked);

    // Masked symbols count zero; the scan covers every state, which keeps
    // the loop free of a dependence on how many were open.
    State* const first = stats(minContext_);
    const unsigned numStats = minContext_->numStats;
    uint32_t hiCnt = 0;
    // AND with 0xFF keeps the frequency of an open symbol, and AND with 0 drops a masked one.
    for (unsigned k = 0; k < numStats; ++k) hiCnt += first[k].freq & open[first[k].symbol];

    uint32_t freqSum = 0;
    See* see = makeEscapeFreq(masked, &freqSum);
    freqSum += hiCnt;
    const uint32_t count = rc.threshold(freqSum);
    if (count < hiCnt) {
      State* s = first;
      // Masked states add 0 and cannot push the sum past count, so the state the loop stops at is
      // open.
      for (hiCnt = 0; (hiCnt += s->freq & open[s->symbol]) <= count; ++s) {
      }
      rc.decode(hiCnt - s->freq, s->freq);
      see->update();
      foundState_ = s;
      const uint8_t symbol = s->symbol;
      update2();
      return symbol;
    }
    if (count >= freqSum) return -2;
    rc.decode(hiCnt, freqSum - hiCnt);
    // An escape raises this class's estimate by the total, and every symbol of this context is
    // masked for the next suffix.
    see->summ = static_cast<uint16_t>(see->summ + freqSum);
    for (unsigned k = 0; k < numStats; ++k) open[first[k].symbol] = 0;
  }
}

size_t PpmdDecoder::Model::decodeSymbols(uint8_t* dst, size_t room, const uint8_t* limit, int* stop) {
  size_t n = 0;
  *stop = 0;
  // Stops when room is full, at a negative code, or once the input position has passed limit.
  while (n < room && rc.in <= limit) {
    const int symbol = decodeSymbol();
    if (symbol < 0) {
      *stop = symbol;
      break;
    }
    dst[n++] = static_cast<uint8_t>(symbol);
  }
  return n;
}

PpmdDecoder::PpmdDecoder() = default;
PpmdDecoder::~PpmdDecoder() = default;

Status PpmdDecoder::init(const PpmdProperties& properties, uint64_t memoryLimit) {
  model_.reset();
  pos_ = end_ = 0;
  started_ = finished_ = failed_ = false;
  // heapBytes is checked against both the caller's limit and the largest size this platform can
  // allocate.
  if (heapBytes(properties) > memoryLimit || heapBytes(properties) > SIZE_MAX) return Status::kOutOfMemory;
  uint8_t* heap = PpmdHeap::allocateBytes(properties.memoryBytes);
  if (!heap) return Status::kOutOfMemory;
  model_.reset(new (std::nothrow) Model(heap, properties.memoryBytes, properties.order));
  if (!model_) {
    PpmdHeap::freeBytes(heap);
    return Status::kOutOfMemory;
  }
  return Status::kOk;
}

// Can be called again after it returns. Packed bytes are staged in buffer_ between calls, and
// *srcSize and *dstSize come back as the counts taken and written.
Status PpmdDecoder::decode(const uint8_t* src, size_t* srcSize, uint8_t* dst, size_t* dstSize, bool srcFinal) {
  const size_t available = *srcSize;
  const size_t room = *dstSize;
  size_t taken = 0;
  size_t written = 0;
  *srcSize = 0;
  *dstSize = 0;
  if (failed_ || !model_) return Status::kCorrupt;
  Model::Range& rc = model_->rc;
  for (;;) {
    // Top the buffer up.
    if (end_ - pos_ < kMaxSymbolInput && taken < available) {
      memmove(buffer_, buffer_ + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
      const size_t n = std::min(kBufferSize - end_, available - taken);
      memcpy(buffer_ + end_, src + taken, n);
      end_ += n;
      taken += n;
    }
    const bool last = srcFinal && taken == available;
    if (!started_) {
      if (end_ - pos_ < 5 && !last) break;
      // The first byte of the stream must be 0, and the next four form the initial code.
      if (end_ - pos_ < 5 || buffer_[pos_] != 0) {
        failed_ = true;
        break;
      }
      rc.code = 0;
      rc.range = 0xFFFFFFFFu;
      for (size_t i = 1; i < 5; ++i) rc.code = rc.code << 8 | buffer_[pos_ + i];
      pos_ += 5;
      started_ = true;
      if (rc.code == 0xFFFFFFFFu) {
        failed_ = true;
        break;
      }
    }
    if (finished_ || written == room) break;
    // Without the stream's end, decoding waits until kMaxSymbolInput bytes are buffered, so no
    // symbol reads past them.
    if (end_ - pos_ < kMaxSymbolInput && !last) break;
    if (last) memset(buffer_ + end_, 0, kMaxSymbolInput);
    rc.in = buffer_ + pos_;
    // Symbols start while the buffer holds enough for any symbol, or the
    // rest of the stream.
    int stop = 0;
    const uint8_t* const end = buffer_ + end_;
    // Away from the end, symbols start only while kMaxSymbolInput bytes remain after the position.
    // At the end, they may run on into the zero padding.
    written += model_->decodeSymbols(dst + written, room - written, last ? end : end - kMaxSymbolInput, &stop);
    const bool overrun = rc.in > end;
    pos_ = static_cast<size_t>(rc.in - buffer_);
    if (overrun || stop == -2) {
      // A symbol that ran past the end of the stream is not output.
      if (overrun && stop == 0) --written;
      failed_ = true;
      break;
    }
    // After the end marker, later calls return kOk without output.
    if (stop == -1) finished_ = true;
  }
  *srcSize = taken;
  *dstSize = written;
  return failed_ ? Status::kCorrupt : Status::kOk;
}

}  // namespace zul::sevenzip
