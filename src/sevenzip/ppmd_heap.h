// The PPMd model's memory: one block of the size the coder properties give,
// with a text area growing up from the bottom (the symbols of contexts not
// made yet) and 12-byte units handed out from the top seven eighths in 38
// size classes of 1..128 units. The encoder's model used the same allocator,
// and the model starts afresh when it runs out, so every choice here (which
// free block, when free blocks are merged) decides the decoded output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zul::sevenzip {

class PpmdHeap {
 public:
  static constexpr unsigned kUnitSize = 12;    // bytes
  static constexpr unsigned kIndexCount = 38;  // size classes

  // `size` + 16 bytes for a heap of `size` (the spare unit past the end
  // stops the merging of free blocks), uninitialised; null when out of
  // memory. Freed by freeBytes() or by the heap that takes them.
  static uint8_t* allocateBytes(uint32_t size);
  static void freeBytes(uint8_t* bytes);

  // `bytes` comes from allocateBytes(`size`) and is owned by the heap.
  PpmdHeap(uint8_t* bytes, uint32_t size);
  ~PpmdHeap();
  PpmdHeap(const PpmdHeap&) = delete;
  PpmdHeap& operator=(const PpmdHeap&) = delete;

  static unsigned unitsOf(unsigned index);
  static unsigned indexOf(unsigned units);  // the smallest class of at least `units` (1..128)

  // Everything free: an empty text area and no units handed out.
  void reset();

  // Heap references (0 is none) and the bytes they stand for.
  template <typename T>
  T* at(uint32_t ref) const { return reinterpret_cast<T*>(bytes_ + ref); }
  uint32_t ref(const void* p) const { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - bytes_); }

  // A block of class `index`; null when the heap is full.
  void* allocUnits(unsigned index);
  // One unit for a context, taken from the top first; null when full.
  void* allocContext();
  // A block of the class above that of `units`, holding the `units` units
  // of `old`, which is freed. Null (and `old` kept) when the heap is full.
  void* growUnits(void* old, unsigned units);
  // A block of `newUnits` units holding the first `newUnits` of `old`.
  void* shrinkUnits(void* old, unsigned oldUnits, unsigned newUnits);
  void freeUnits(void* block, unsigned units) { insertNode(block, indexOf(units)); }

  // Takes a unit from the top for the model's root context.
  void* takeTopUnit() { return hiUnit_ -= kUnitSize; }
  // Takes `units` units from the bottom of the units area, unused so far.
  void* takeLowUnits(unsigned units) {
    void* block = loUnit_;
    loUnit_ += units * kUnitSize;
    return block;
  }

  uint8_t* text = nullptr;        // next free byte of the text area
  uint8_t* unitsStart = nullptr;  // the text area ends here

 private:
  void insertNode(void* node, unsigned index);
  void* removeNode(unsigned index);
  void splitBlock(void* block, unsigned oldIndex, unsigned newIndex);
  void glueFreeBlocks();
  void* allocUnitsRare(unsigned index);

  uint8_t* bytes_;
  uint32_t size_;
  uint32_t alignOffset_;           // keeps the units 4-byte aligned
  uint8_t* loUnit_ = nullptr;      // [loUnit_, hiUnit_) has never been handed out
  uint8_t* hiUnit_ = nullptr;
  unsigned glueCount_ = 0;         // allocations that may fail before free blocks are merged again
  uint32_t freeList_[kIndexCount] = {};  // first free block of each class, linked through its first 4 bytes
};

}  // namespace zul::sevenzip
