#include "sevenzip/ppmd_heap.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace zul::sevenzip {
namespace {

struct Classes {
  uint8_t indexToUnits[PpmdHeap::kIndexCount];
  uint8_t unitsToIndex[128];
  constexpr Classes() : indexToUnits(), unitsToIndex() {
    // 1, 2, 3, 4, then steps of 2 up to 12, of 3 up to 24, of 4 up to 128.
    unsigned k = 0;
    for (unsigned i = 0; i < PpmdHeap::kIndexCount; ++i) {
      const unsigned step = i >= 12 ? 4 : (i >> 2) + 1;
      for (unsigned s = 0; s < step; ++s) unitsToIndex[k++] = static_cast<uint8_t>(i);
      indexToUnits[i] = static_cast<uint8_t>(k);
    }
  }
};
constexpr Classes kClasses;

// A free block while free blocks are merged: one unit.
struct Node {
  uint16_t stamp;  // 0 for a free block; a used block starts with a non-zero word
  uint16_t units;
  uint32_t next;
  uint32_t prev;
};
static_assert(sizeof(Node) == PpmdHeap::kUnitSize);

}  // namespace

unsigned PpmdHeap::unitsOf(unsigned index) { return kClasses.indexToUnits[index]; }
unsigned PpmdHeap::indexOf(unsigned units) { return kClasses.unitsToIndex[units - 1]; }

uint8_t* PpmdHeap::allocateBytes(uint32_t size) {
  const size_t bytes = size_t{size} + 16;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // The model reaches all over its heap, nearly every step on another
  // small page: on 2 MiB pages those lookups stop missing the TLB, which
  // takes a tenth or more off the decoding time.
  constexpr size_t kHugePage = size_t{1} << 21;
  if (bytes >= kHugePage && bytes <= SIZE_MAX - kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(block);
  }
#endif
  return static_cast<uint8_t*>(std::malloc(bytes));
}

void PpmdHeap::freeBytes(uint8_t* bytes) { std::free(bytes); }

PpmdHeap::PpmdHeap(uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size), alignOffset_(4 - (size & 3)) {
  reset();
}

PpmdHeap::~PpmdHeap() { freeBytes(bytes_); }

void PpmdHeap::reset() {
  std::fill(std::begin(freeList_), std::end(freeList_), 0);
  text = bytes_ + alignOffset_;
  hiUnit_ = text + size_;
  loUnit_ = unitsStart = hiUnit_ - size_ / 8 / kUnitSize * 7 * kUnitSize;
  glueCount_ = 0;
}

void PpmdHeap::insertNode(void* node, unsigned index) {
  memcpy(node, &freeList_[index], 4);
  freeList_[index] = ref(node);
}

void* PpmdHeap::removeNode(unsigned index) {
  uint8_t* node = at<uint8_t>(freeList_[index]);
  memcpy(&freeList_[index], node, 4);
  return node;
}

// Frees the part of a block of class `oldIndex` beyond class `newIndex`.
void PpmdHeap::splitBlock(void* block, unsigned oldIndex, unsigned newIndex) {
  const unsigned rest = unitsOf(oldIndex) - unitsOf(newIndex);
  uint8_t* p = static_cast<uint8_t*>(block) + unitsOf(newIndex) * kUnitSize;
  unsigned i = indexOf(rest);
  if (unitsOf(i) != rest) {
    const unsigned k = unitsOf(--i);
    insertNode(p + k * kUnitSize, rest - k - 1);
  }
  insertNode(p, i);
}

// Merges adjacent free blocks and sorts them back into the size classes.
void PpmdHeap::glueFreeBlocks() {
  const uint32_t head = alignOffset_ + size_;  // the spare unit past the heap
  uint32_t n = head;
  glueCount_ = 255;
  // One doubly linked list of every free block, the last one found first.
  for (unsigned i = 0; i < kIndexCount; ++i) {
    const auto units = static_cast<uint16_t>(unitsOf(i));
    uint32_t next = freeList_[i];
    freeList_[i] = 0;
    while (next != 0) {
      Node* node = at<Node>(next);
      uint32_t link;
      memcpy(&link, node, 4);
      node->next = n;
      at<Node>(n)->prev = next;
      n = next;
      next = link;
      node->stamp = 0;
      node->units = units;
    }
  }
  at<Node>(head)->stamp = 1;
  at<Node>(head)->next = n;
  at<Node>(n)->prev = head;
  if (loUnit_ != hiUnit_) reinterpret_cast<Node*>(loUnit_)->stamp = 1;

  // Each block takes in the free blocks right after it.
  while (n != head) {
    Node* node = at<Node>(n);
    uint32_t units = node->units;
    for (;;) {
      Node* after = node + units;
      units += after->units;
      if (after->stamp != 0 || units >= 0x10000) break;
      at<Node>(after->prev)->next = after->next;
      at<Node>(after->next)->prev = after->prev;
      node->units = static_cast<uint16_t>(units);
    }
    n = node->next;
  }

  for (n = at<Node>(head)->next; n != head;) {
    Node* node = at<Node>(n);
    const uint32_t next = node->next;
    unsigned units = node->units;
    for (; units > 128; units -= 128, node += 128) insertNode(node, kIndexCount - 1);
    unsigned i = indexOf(units);
    if (unitsOf(i) != units) {
      const unsigned k = unitsOf(--i);
      insertNode(node + k, units - k - 1);
    }
    insertNode(node, i);
    n = next;
  }
}

void* PpmdHeap::allocUnitsRare(unsigned index) {
  if (glueCount_ == 0) {
    glueFreeBlocks();
    if (freeList_[index] != 0) return removeNode(index);
  }
  unsigned i = index;
  do {
    if (++i == kIndexCount) {
      // No larger free block: take from the top of the text area.
      const uint32_t bytes = unitsOf(index) * kUnitSize;
      --glueCount_;
      if (static_cast<uint32_t>(unitsStart - text) > bytes) return unitsStart -= bytes;
      return nullptr;
    }
  } while (freeList_[i] == 0);
  void* block = removeNode(i);
  splitBlock(block, i, index);
  return block;
}

void* PpmdHeap::allocUnits(unsigned index) {
  if (freeList_[index] != 0) return removeNode(index);
  const uint32_t bytes = unitsOf(index) * kUnitSize;
  if (bytes <= static_cast<uint32_t>(hiUnit_ - loUnit_)) return takeLowUnits(unitsOf(index));
  return allocUnitsRare(index);
}

void* PpmdHeap::allocContext() {
  if (hiUnit_ != loUnit_) return hiUnit_ -= kUnitSize;
  if (freeList_[0] != 0) return removeNode(0);
  return allocUnitsRare(0);
}

void* PpmdHeap::growUnits(void* old, unsigned units) {
  const unsigned i = indexOf(units);
  void* block = allocUnits(i + 1);
  if (!block) return nullptr;
  memcpy(block, old, units * kUnitSize);
  insertNode(old, i);
  return block;
}

void* PpmdHeap::shrinkUnits(void* old, unsigned oldUnits, unsigned newUnits) {
  const unsigned i0 = indexOf(oldUnits);
  const unsigned i1 = indexOf(newUnits);
  if (i0 == i1) return old;
  if (freeList_[i1] != 0) {
    void* block = removeNode(i1);
    memcpy(block, old, newUnits * kUnitSize);
    insertNode(old, i0);
    return block;
  }
  splitBlock(old, i0, i1);
  return old;
}

}  // namespace zul::sevenzip
