// LZMA2 decoding on several threads. An LZMA2 stream is a run of chunks,
// and a chunk that resets the dictionary starts a block that depends on
// nothing before it. When a packed stream holds several such blocks, worker
// threads decode them at once, each into a window of its own, while the
// reader takes the data out in order.
//
// Memory: one window per worker, each the smaller of the dictionary and the
// largest block; a worker that is ahead of the reader by a whole window
// waits. Nothing else grows with the data.
#pragma once

#include <cstdint>
#include <memory>

#include "sevenzip/folder_decoder.h"

namespace zul::sevenzip {

// Where each block of the LZMA2 stream in `packSize` bytes at `offset` of
// `source` starts, from its chunk headers alone. False when the headers do
// not describe a well-formed stream of `unpackSize` bytes that starts with
// a dictionary reset; the single-threaded decoder then reports the fault.
struct Lzma2Block {
  uint64_t packOffset;  // in the source
  uint64_t packSize;    // bytes, chunk headers included
  uint64_t unpackSize;  // bytes
};
[[nodiscard]] bool findLzma2Blocks(ByteSource& source, uint64_t offset, uint64_t packSize, uint64_t unpackSize,
                                   std::vector<Lzma2Block>* blocks);

// The stream's data decoded by up to `threads` workers, or null when that
// would not help: fewer than two blocks or threads, or not even two windows
// within `limits`.
std::unique_ptr<Stream> openParallelLzma2(ByteSource& source, uint64_t offset, uint64_t packSize,
                                          uint64_t unpackSize, uint32_t dictionary, unsigned threads,
                                          const Limits& limits);

}  // namespace zul::sevenzip
