/*
 * Decodes an LZMA2 stream on several threads by cutting it at dictionary-reset chunks into blocks
 * that need nothing before them. findLzma2Blocks finds the blocks from the chunk headers alone,
 * and openParallelLzma2 sizes one ring window per worker and starts the stream. Worker i decodes
 * blocks i, i + W, i + 2W and so on into slot i's window, while read hands the bytes out strictly
 * in block order. All slot counters, reading_ and stopping_ are guarded by one mutex, and every
 * change is announced on the one condition variable changed_. The destructor must run after start
 * so that it can stop and join whatever threads were started.
 */
#include "sevenzip/parallel_lzma2.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "sevenzip/lzma2_decoder.h"

namespace zul::sevenzip {
namespace {

constexpr size_t kInputPiece = 1 << 16;  // bytes a worker reads from the archive at once
// Each block is published to the reader at most 1 MiB at a time, so the reader can start on a
// block long before the block is finished.
constexpr size_t kOutputStep = 1 << 20;  // bytes a worker decodes between reports

class ParallelLzma2Stream : public Stream {
 public:
  ParallelLzma2Stream(ByteSource& source, std::vector<Lzma2Block> blocks, size_t capacity)
      : source_(source), blocks_(std::move(blocks)), capacity_(capacity) {}

  // Setting stopping_ under the lock before notifying means no worker can miss the wake-up. Each
  // worker then leaves its wait, either in work or with kCancelled from decodeBlock, so every join
  // returns. Only threads that start managed to create are joined.
  ~ParallelLzma2Stream() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Allocates the windows and starts the workers; false when either fails.
  bool start(size_t workers) {
    // Every window is allocated before any thread exists. If an allocation fails, no worker is
    // running. If thread creation fails partway, the threads already made are stopped by the
    // destructor.
    slots_.resize(workers);
    for (Slot& slot : slots_) {
      slot.window.reset(new (std::nothrow) uint8_t[capacity_]);
      if (!slot.window) return false;
    }
    try {
      for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this, i] { work(i); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Gives out at most one contiguous run per call, never wrapping. *got stays 0 with kOk once
  // every block has been read. The loop only repeats to step past blocks that are already fully
  // read.
  Status read(uint8_t* out, size_t size, size_t* got) override {
    *got = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (reading_ < blocks_.size() && size > 0) {
      Slot& slot = slots_[reading_ % slots_.size()];
      const uint64_t blockSize = blocks_[reading_].unpackSize;
      // The reader waits for one of three things: the slot holds the current block and has unread
      // bytes, the block is finished, or its worker failed. block starts at SIZE_MAX, so a slot
      // that was never claimed never matches.
      changed_.wait(lock, [&] {
        return slot.block == reading_ && (slot.produced > slot.consumed || slot.consumed == blockSize ||
                                          slot.status != Status::kOk);
      });
      // Moving reading_ on frees this slot. The notify wakes the worker that waits to load block
      // reading_ - 1 + workers into it.
      if (slot.consumed == blockSize) {
        ++reading_;  // the slot is free for its next block
        changed_.notify_all();
        continue;
      }
      // The worker failed and nothing decoded is left, so its status is the result. The status
      // stays set, so later calls return it too.
      if (slot.produced == slot.consumed) return slot.status;
      const size_t at = static_cast<size_t>(slot.consumed % capacity_);
      // For example, with capacity 8, consumed 6 and produced 11, at is 6 and n is at most 2. The
      // rest is taken from offset 0 on the next call.
      const size_t n = static_cast<size_t>(std::min<uint64_t>({size, slot.produced - slot.consumed, capacity_ - at}));
      lock.unlock();
      // The worker writes only where the reader has already taken the bytes.
      memcpy(out, slot.window.get() + at, n);
      lock.lock();
      slot.consumed += n;
      changed_.notify_all();
      *got = n;
      return Status::kOk;
    }
    return Status::kOk;
  }

 private:
  struct Slot {
    std::unique_ptr<uint8_t[]> window;  // capacity_ bytes; byte k of the block at k % capacity_
    // Guarded by mutex_:
    size_t block = SIZE_MAX;  // the block in the window
    uint64_t produced = 0;    // bytes of it decoded
    uint64_t consumed = 0;    // bytes of it the reader took
    Status status = Status::kOk;
  };

  // Worker i decodes blocks i, i + workers, i + 2 workers, ...
  void work(size_t i) {
    Slot& slot = slots_[i];
    const size_t workers = slots_.size();
    Lzma2Decoder decoder;
    std::vector<uint8_t> input(kInputPiece);
    for (size_t b = i; b < blocks_.size(); b += workers) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The window holds the block before until the reader is past it.
        changed_.wait(lock, [&] { return stopping_ || reading_ + workers > b; });
        if (stopping_) return;
        slot.block = b;
        // The counters are reset before the reader can see block == b, so the reader never pairs a
        // new block number with old counts.
        slot.produced = slot.consumed = 0;
      }
      const Status s = decodeBlock(blocks_[b], slot, decoder, input);
      std::lock_guard<std::mutex> lock(mutex_);
      // After a failure the worker exits. Its later blocks are never decoded, and the reader stops
      // at this slot with the status.
      if (s != Status::kOk) {
        slot.status = s;
        changed_.notify_all();
        return;
      }
    }
  }

  // Resets the decoder because every block starts with a dictionary reset. Each round waits for
  // free space in the ring and picks a limit that stops at the window's end, at kOutputStep, and
  // at the block's end. It decodes up to that limit, pulling packed input kInputPiece bytes at a
  // time, and then publishes produced. Example: capacity 4 MiB, nothing consumed, a 3 MiB block
  // gives a limit of 1 MiB.
  Status decodeBlock(const Lzma2Block& block, Slot& slot, Lzma2Decoder& decoder, std::vector<uint8_t>& input) {
    decoder.reset();
    LzWindow window{slot.window.get(), capacity_, 0, 0};
    uint64_t produced = 0, inAt = 0;
    size_t inPos = 0, inSize = 0;
    while (produced < block.unpackSize) {
      size_t room;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || produced - slot.consumed < capacity_; });
        if (stopping_) return Status::kCancelled;
        room = static_cast<size_t>(capacity_ - (produced - slot.consumed));
      }
      // A round that ended exactly at the window's end wraps the write position back to 0. This
      // matches the k % capacity_ layout that read uses.
      if (window.pos == capacity_) window.pos = 0;
      const size_t limit =
          window.pos + static_cast<size_t>(std::min<uint64_t>({room, capacity_ - window.pos, kOutputStep,
                                                              block.unpackSize - produced}));
      const size_t before = window.pos;
      while (window.pos < limit) {
        if (inPos == inSize && inAt < block.packSize) {
          inSize = static_cast<size_t>(std::min<uint64_t>(input.size(), block.packSize - inAt));
          if (Status s = source_.readAt(block.packOffset + inAt, input.data(), inSize); s != Status::kOk) return s;
          inAt += inSize;
          inPos = 0;
        }
        const size_t at = window.pos;
        size_t taken = inSize - inPos;
        // Only when every packed byte of the block has been read is the decoder told that no more
        // input follows.
        const bool final = inAt == block.packSize;
        if (decoder.decode(window, limit, input.data() + inPos, &taken, final) != LzmaResult::kOk) {
          return Status::kCorrupt;
        }
        inPos += taken;
        // If the decoder produced nothing and took nothing, the loop would spin forever, so this
        // case is reported as corrupt.
        if (window.pos == at && taken == 0 && (final || decoder.finished())) return Status::kCorrupt;
      }
      produced += window.pos - before;
      std::lock_guard<std::mutex> lock(mutex_);
      slot.produced = produced;
      changed_.notify_all();
    }
    return Status::kOk;
  }

  ByteSource& source_;  // its reads are serialised by the source itself
  const std::vector<Lzma2Block> blocks_;
  const size_t capacity_;  // bytes of each window
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_:
  size_t reading_ = 0;  // the block the reader takes bytes from
  bool stopping_ = false;
};

}  // namespace

// Walks the chunk headers. LZMA chunks with a control byte of 0x80 or more carry a 21-bit unpacked
// size (the low 5 bits of control plus two bytes, plus 1) and a 16-bit packed size plus 1, and
// have a 6-byte header from 0xC0 up. Stored chunks 1 and 2 have a 3-byte header and equal sizes.
// Example: E0 00 FF gives 256 unpacked bytes.
bool findLzma2Blocks(ByteSource& source, uint64_t offset, uint64_t packSize, uint64_t unpackSize,
                     std::vector<Lzma2Block>* blocks) {
  blocks->clear();
  uint64_t unpacked = 0;
  for (uint64_t at = 0; at < packSize;) {
    uint8_t header[6];
    // Near the end fewer than 6 bytes may be left to read. The header size is checked against have
    // only once the control byte has told how long the header is.
    const size_t have = static_cast<size_t>(std::min<uint64_t>(sizeof header, packSize - at));
    if (source.readAt(offset + at, header, have) != Status::kOk) return false;
    const uint8_t control = header[0];
    if (control == 0) {
      // The end marker belongs to the last block.
      if (blocks->empty() || unpacked != unpackSize) return false;
      // The end-marker byte is counted in the last block, so that block's packed size covers the
      // whole rest of the stream.
      blocks->back().packSize = offset + at + 1 - blocks->back().packOffset;
      return true;
    }
    size_t headerSize;
    uint64_t chunkUnpack, chunkPack;
    if (control == 0x01 || control == 0x02) {
      headerSize = 3;
      chunkUnpack = (uint32_t{header[1]} << 8 | header[2]) + 1u;
      chunkPack = chunkUnpack;
    } else if (control >= 0x80) {
      headerSize = control >= 0xC0 ? 6 : 5;
      chunkUnpack = ((uint32_t{control} & 0x1F) << 16 | uint32_t{header[1]} << 8 | header[2]) + 1u;
      chunkPack = (uint32_t{header[3]} << 8 | header[4]) + 1u;
    } else {
      return false;
    }
    if (have < headerSize) return false;
    // A stored chunk 1 and LZMA chunks E0..FF reset the dictionary.
    if (control == 0x01 || control >= 0xE0) {
      // The block before ends exactly where this resetting chunk begins.
      if (!blocks->empty()) blocks->back().packSize = offset + at - blocks->back().packOffset;
      blocks->push_back({offset + at, 0, 0});
    } else if (blocks->empty()) {
      // A stream whose first chunk keeps the dictionary has no independent first block.
      return false;
    }
    blocks->back().unpackSize += chunkUnpack;
    unpacked += chunkUnpack;
    at += headerSize + chunkPack;
  }
  return false;  // no end marker
}

// Returns null in every case where decoding on one thread is the better choice, and the caller
// then decodes that way.
std::unique_ptr<Stream> openParallelLzma2(ByteSource& source, uint64_t offset, uint64_t packSize,
                                          uint64_t unpackSize, uint32_t dictionary, unsigned threads,
                                          const Limits& limits) {
  if (threads < 2) return nullptr;
  std::vector<Lzma2Block> blocks;
  if (!findLzma2Blocks(source, offset, packSize, unpackSize, &blocks) || blocks.size() < 2) return nullptr;
  uint64_t largest = 0;
  for (const Lzma2Block& b : blocks) largest = std::max(largest, b.unpackSize);
  // A block never reaches further back than the dictionary or its own length, so the window takes
  // the smaller of the two. Example: a dictionary of 8 MiB and a largest block of 3 MiB give 3 MiB
  // windows. A memory limit of 10 MiB then fits 3 windows, and with 8 threads and 5 blocks that
  // makes 3 workers.
  const uint64_t capacity = std::max<uint64_t>(1, std::min<uint64_t>(dictionary, largest));
  if (capacity > SIZE_MAX) return nullptr;
  const uint64_t fit = limits.memoryBytes / capacity;
  const size_t workers = static_cast<size_t>(std::min<uint64_t>({threads, blocks.size(), fit}));
  if (workers < 2) return nullptr;
  auto stream = std::make_unique<ParallelLzma2Stream>(source, std::move(blocks), static_cast<size_t>(capacity));
  // If start fails, the stream is destroyed on return, and its destructor stops and joins any
  // threads that were started.
  if (!stream->start(workers)) return nullptr;
  return stream;
}

}  // namespace zul::sevenzip
