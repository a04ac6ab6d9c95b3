#include "sevenzip/branch_filters.h"

namespace zul::sevenzip {
namespace {

// The high byte of a plausible near x86 displacement: 0x00 or 0xFF.
bool isNearHighByte(uint8_t b) { return ((b + 1) & 0xFE) == 0; }

uint32_t le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
void putLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void putBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace

// E8 (call) and E9 (jmp) with a 32-bit displacement. `state` remembers
// which of the previous three bytes were E8/E9 opcodes, so that a byte that
// is itself part of a just-seen candidate's operand is not converted twice.
size_t x86Decode(uint8_t* data, size_t size, uint32_t ip, uint32_t* state) {
  uint32_t mask = *state & 7;
  if (size < 5) return 0;
  const size_t limit = size - 4;
  size_t pos = 0;
  ip += 5;
  for (;;) {
    size_t p = pos;
    while (p < limit && (data[p] & 0xFE) != 0xE8) ++p;
    const size_t skipped = p - pos;
    pos = p;
    if (p >= limit) {
      *state = skipped > 2 ? 0 : mask >> skipped;
      return pos;
    }
    if (skipped > 2) {
      mask = 0;
    } else {
      mask >>= skipped;
      if (mask != 0 && (mask > 4 || mask == 3 || isNearHighByte(data[p + (mask >> 1) + 1]))) {
        mask = (mask >> 1) | 4;
        ++pos;
        continue;
      }
    }
    if (isNearHighByte(data[p + 4])) {
      uint32_t v = le32(data + p + 1);
      const uint32_t cur = ip + static_cast<uint32_t>(pos);
      pos += 5;
      v -= cur;
      if (mask != 0) {
        const unsigned shift = (mask & 6) << 2;
        if (isNearHighByte(static_cast<uint8_t>(v >> shift))) {
          v ^= (uint32_t{0x100} << shift) - 1;
          v -= cur;
        }
        mask = 0;
      }
      data[p + 1] = static_cast<uint8_t>(v);
      data[p + 2] = static_cast<uint8_t>(v >> 8);
      data[p + 3] = static_cast<uint8_t>(v >> 16);
      data[p + 4] = static_cast<uint8_t>(0 - ((v >> 24) & 1));
    } else {
      mask = (mask >> 1) | 4;
      ++pos;
    }
  }
}

// ARM BL: a 24-bit word offset in the low bytes of an EB-tagged word.
size_t armDecode(uint8_t* data, size_t size, uint32_t ip) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    if (data[i + 3] != 0xEB) continue;
    uint32_t src = (uint32_t{data[i + 2]} << 16 | uint32_t{data[i + 1]} << 8 | data[i]) << 2;
    const uint32_t dest = (src - (ip + static_cast<uint32_t>(i) + 8)) >> 2;
    data[i + 2] = static_cast<uint8_t>(dest >> 16);
    data[i + 1] = static_cast<uint8_t>(dest >> 8);
    data[i] = static_cast<uint8_t>(dest);
  }
  return i;
}

// Thumb BL: a pair of 16-bit halves (F000 and F800 prefixes) holding 22 bits.
size_t armThumbDecode(uint8_t* data, size_t size, uint32_t ip) {
  size_t i = 0;
  for (; i + 4 <= size; i += 2) {
    if ((data[i + 1] & 0xF8) != 0xF0 || (data[i + 3] & 0xF8) != 0xF8) continue;
    uint32_t src = ((uint32_t{data[i + 1]} & 7) << 19) | (uint32_t{data[i]} << 11) | ((uint32_t{data[i + 3]} & 7) << 8) |
                   data[i + 2];
    src <<= 1;
    const uint32_t dest = (src - (ip + static_cast<uint32_t>(i) + 4)) >> 1;
    data[i + 1] = static_cast<uint8_t>(0xF0 | ((dest >> 19) & 7));
    data[i] = static_cast<uint8_t>(dest >> 11);
    data[i + 3] = static_cast<uint8_t>(0xF8 | ((dest >> 8) & 7));
    data[i + 2] = static_cast<uint8_t>(dest);
    i += 2;
  }
  return i;
}

// ARM64: BL (26-bit word offset) and ADRP (21-bit page offset, converted only
// within +-512 MiB so that data words rarely match).
size_t arm64Decode(uint8_t* data, size_t size, uint32_t ip) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    uint32_t instr = le32(data + i);
    const uint32_t pc = ip + static_cast<uint32_t>(i);
    if ((instr >> 26) == 0x25) {
      instr = 0x94000000u | ((instr - (pc >> 2)) & 0x03FFFFFFu);
      putLe32(data + i, instr);
    } else if ((instr & 0x9F000000u) == 0x90000000u) {
      const uint32_t src = ((instr >> 29) & 3) | ((instr >> 3) & 0x001FFFFCu);
      if ((src + 0x00020000u) & 0x001C0000u) continue;
      const uint32_t dest = src - (pc >> 12);
      instr &= 0x9000001Fu;
      instr |= (dest & 3) << 29;
      instr |= (dest & 0x0003FFFCu) << 3;
      instr |= (0u - (dest & 0x00020000u)) & 0x00E00000u;
      putLe32(data + i, instr);
    }
  }
  return i;
}

// PowerPC (big-endian) "bl": primary opcode 18 with AA=0, LK=1; the 24-bit
// word offset sits between the opcode and those two bits.
size_t ppcDecode(uint8_t* data, size_t size, uint32_t ip) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const uint32_t instr = be32(data + i);
    if ((instr & 0xFC000003u) != 0x48000001u) continue;
    const uint32_t dest = (instr & 0x03FFFFFCu) - (ip + static_cast<uint32_t>(i));
    putBe32(data + i, 0x48000001u | (dest & 0x03FFFFFCu));
  }
  return i;
}

// SPARC "call": op 01 and a 30-bit word displacement, converted only when
// the displacement is within +-8 MiB words (its top bits all equal), which
// keeps data words from matching.
size_t sparcDecode(uint8_t* data, size_t size, uint32_t ip) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const uint32_t instr = be32(data + i);
    const uint32_t top = instr >> 22;
    if (top != 0x100 && top != 0x1FF) continue;
    const uint32_t dest = ((instr << 2) - (ip + static_cast<uint32_t>(i))) >> 2;
    // Sign-extend bit 22 of the word displacement over bits 23..29.
    const uint32_t high = (0u - ((dest >> 22) & 1)) << 22;
    putBe32(data + i, 0x40000000u | (high & 0x3FFFFFFFu) | (dest & 0x003FFFFFu));
  }
  return i;
}

// IA-64: 16-byte bundles of a 5-bit template and three 41-bit slots. The
// template says which slots may hold a B-unit instruction; an IP-relative
// branch there (opcode 5, btype 0) has a 21-bit bundle offset (imm20b in
// bits 13..32, sign in bit 36 of the slot).
size_t ia64Decode(uint8_t* data, size_t size, uint32_t ip) {
  // For each template, the slots (bit per slot) that are branch slots.
  static constexpr uint8_t kBranchSlots[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const unsigned slots = kBranchSlots[data[i] & 0x1F];
    for (unsigned slot = 0; slot < 3; ++slot) {
      if (!((slots >> slot) & 1)) continue;
      const unsigned bit = 5 + 41 * slot;
      uint8_t* at = data + i + bit / 8;
      const unsigned shift = bit % 8;
      uint64_t raw = 0;  // the six bytes that hold the slot
      for (unsigned k = 0; k < 6; ++k) raw |= uint64_t{at[k]} << (8 * k);
      uint64_t instr = raw >> shift;
      if (((instr >> 37) & 0xF) != 5 || ((instr >> 9) & 7) != 0) continue;
      uint32_t target = static_cast<uint32_t>((instr >> 13) & 0xFFFFF) | (static_cast<uint32_t>(instr >> 36) & 1) << 20;
      target = ((target << 4) - (ip + static_cast<uint32_t>(i))) >> 4;
      instr &= ~(uint64_t{0x8FFFFF} << 13);
      instr |= uint64_t{target & 0xFFFFF} << 13;
      instr |= uint64_t{(target >> 20) & 1} << 36;
      raw = (raw & ((uint64_t{1} << shift) - 1)) | (instr << shift);
      for (unsigned k = 0; k < 6; ++k) at[k] = static_cast<uint8_t>(raw >> (8 * k));
    }
  }
  return i;
}

// RISC-V, on 2-byte steps (compressed instructions mix in):
//  - JAL with rd x1 or x5: the encoder stored the absolute target, bits
//    20..1 in plain order (1..20 from the low end of bytes 1..3);
//  - an AUIPC whose rd (not x0 or x2) is the rs1 of the following 32-bit
//    instruction: the encoder wrote a form with AUIPC rd = x2, the second
//    instruction's low 20 bits in the AUIPC immediate and the absolute
//    32-bit address, big-endian, in place of the second instruction;
//  - a real AUIPC x2 pair can then only stand as a "fake" pair, which the
//    encoder swapped without any address change, and is swapped back here.
size_t riscvDecode(uint8_t* data, size_t size, uint32_t ip) {
  if (size < 8) return 0;
  const size_t last = size - 8;
  size_t i = 0;
  for (; i <= last; i += 2) {
    if (data[i] == 0xEF) {
      const uint32_t b1 = data[i + 1];
      if (b1 & 0x0D) continue;  // rd is neither x1 nor x5
      uint32_t addr = (b1 & 0xF0) << 13 | uint32_t{data[i + 2]} << 9 | uint32_t{data[i + 3]} << 1;
      addr -= ip + static_cast<uint32_t>(i);
      // Back to the J-type order: imm[19:12] in bits 12..19, imm[11] in
      // bit 20, imm[10:1] in bits 21..30, imm[20] in bit 31.
      data[i + 1] = static_cast<uint8_t>((b1 & 0x0F) | ((addr >> 8) & 0xF0));
      data[i + 2] = static_cast<uint8_t>(((addr >> 16) & 0x0F) | ((addr >> 7) & 0x10) | ((addr << 4) & 0xE0));
      data[i + 3] = static_cast<uint8_t>(((addr >> 4) & 0x7F) | ((addr >> 13) & 0x80));
      i += 2;
      continue;
    }
    if ((data[i] & 0x7F) != 0x17) continue;
    uint32_t first = le32(data + i);
    uint32_t second;
    if (first & 0xE80) {
      // rd is not x0 or x2: only a fake pair can stand here.
      second = le32(data + i + 4);
      const bool paired = (((first << 8) ^ (second - 3)) & 0xF8003) == 0;
      if (!paired) {
        i += 4;
        continue;
      }
      const uint32_t addr = (first & 0xFFFFF000u) + (second >> 20);
      first = 0x17 | (2u << 7) | (second << 12);
      second = addr;
    } else {
      // rd is x0 or x2: a converted pair when rd is x2, the packed second
      // instruction is a 32-bit one and its rs1 is neither x0 nor x2.
      const uint32_t rs1 = first >> 27;
      const bool special = ((first - 0x3117) << 18) == 0 && (rs1 & 0x1D) != 0;
      if (!special) {
        i += 2;
        continue;
      }
      const uint32_t addr = be32(data + i + 4) - (ip + static_cast<uint32_t>(i));
      second = (first >> 12) | (addr << 20);
      // The second instruction's 12-bit immediate is signed.
      first = 0x17 | (rs1 << 7) | ((addr + 0x800) & 0xFFFFF000u);
    }
    putLe32(data + i, first);
    putLe32(data + i + 4, second);
    i += 6;
  }
  return i;
}

size_t swap2Decode(uint8_t* data, size_t size) {
  const size_t whole = size & ~size_t{1};
  for (size_t i = 0; i < whole; i += 2) {
    const uint8_t t = data[i];
    data[i] = data[i + 1];
    data[i + 1] = t;
  }
  return whole;
}

size_t swap4Decode(uint8_t* data, size_t size) {
  const size_t whole = size & ~size_t{3};
  for (size_t i = 0; i < whole; i += 4) putLe32(data + i, be32(data + i));
  return whole;
}

void deltaDecode(uint8_t* data, size_t size, unsigned distance, uint8_t history[256], uint8_t* pos) {
  uint8_t at = *pos;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = static_cast<uint8_t>(data[i] + history[static_cast<uint8_t>(at - distance)]);
    data[i] = b;
    history[at++] = b;
  }
  *pos = at;
}

}  // namespace zul::sevenzip
