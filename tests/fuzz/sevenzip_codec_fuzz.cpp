// Deflate, Deflate64, BZip2 and PPMd on arbitrary bytes, decoded in one call
// and again in small uneven pieces: both must agree on the output and, when
// both stop early, on the status; neither may crash or touch memory out of
// bounds. The first byte picks the coder (and PPMd's order and memory).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sevenzip/bzip2_decoder.h"
#include "sevenzip/deflate_decoder.h"
#include "sevenzip/ppmd_decoder.h"

namespace {

using zul::sevenzip::Status;

// Output cap for each run, 1 MiB, so input that expands without end still stops; a run can pass it
// by at most one call's output.
constexpr size_t kMaxOutput = 1 << 20;

// The status stays kOk when the loop ends at the cap, at the decoder's finish or after idle calls;
// it keeps the first non-ok status otherwise.
struct Result {
  Status status = Status::kOk;
  std::vector<uint8_t> out;
};

// Input goes in pieces of step plus (position mod 3) bytes, so with step 5 and each piece fully
// taken they run 5, 7, 5, 7. The loop stops at the cap, when the decoder reports finished, on a
// non-ok status, or after three calls in a row that neither took input nor wrote output. The last
// flag is set when a piece reaches the end of the input.
template <typename Decoder>
Result direct(Decoder& d, const uint8_t* in, size_t size, size_t step) {
  Result r;
  std::vector<uint8_t> buffer(step * 2 + 1);
  size_t at = 0;
  for (int idle = 0; r.out.size() < kMaxOutput && !d.finished() && idle < 3;) {
    const size_t piece = std::min(step + at % 3, size - at);
    size_t taken = piece;
    // The output room alternates between the whole buffer and one byte less, following the parity
    // of the output so far, so the output is split unevenly too.
    size_t written = buffer.size() - r.out.size() % 2;
    r.status = d.decode(in + at, &taken, buffer.data(), &written, at + piece == size);
    // A decoder reporting more taken or written than it was offered counts as a finding.
    if (taken > piece || written > buffer.size()) abort();
    if (r.status != Status::kOk) break;
    at += taken;
    r.out.insert(r.out.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(written));
    idle = taken == 0 && written == 0 ? idle + 1 : 0;
  }
  return r;
}

// Deflate writes into its own window of windowBytes for the variant. After each call the new
// output is the span from the old position to window.pos. The position wraps to 0 only once the
// window is full, so no span crosses the end.
Result deflate(zul::sevenzip::DeflateVariant variant, const uint8_t* in, size_t size, size_t step) {
  zul::sevenzip::DeflateDecoder d;
  d.reset(variant);
  std::vector<uint8_t> buffer(zul::sevenzip::DeflateDecoder::windowBytes(variant));
  zul::sevenzip::LzWindow window{buffer.data(), buffer.size(), 0, 0};
  Result r;
  size_t at = 0;
  for (int idle = 0; r.out.size() < kMaxOutput && !d.finished() && idle < 3;) {
    if (window.pos == window.capacity) window.pos = 0;
    const size_t start = window.pos;
    const size_t piece = std::min(step + at % 3, size - at);
    size_t taken = piece;
    // Each call may fill at most step*3+1 bytes past the start (16 with step 5), and never past
    // the window's end.
    r.status = d.decode(window, std::min(window.capacity, start + step * 3 + 1), in + at, &taken, at + piece == size);
    if (taken > piece || window.pos > window.capacity) abort();
    if (r.status != Status::kOk) break;
    at += taken;
    r.out.insert(r.out.end(), buffer.begin() + static_cast<ptrdiff_t>(start),
                 buffer.begin() + static_cast<ptrdiff_t>(window.pos));
    idle = taken == 0 && window.pos == start ? idle + 1 : 0;
  }
  return r;
}

// The low two bits pick the coder. For PPMd the remaining six bits give the order, 2 plus (bits
// mod 63), so 2 to 64, and the memory, 2 KiB shifted left by (bits mod 10), so 2 KiB to 1 MiB. For
// example, selector 0x07 gives order 3 and 4 KiB.
Result run(uint8_t selector, const uint8_t* in, size_t size, size_t step) {
  switch (selector & 3) {
    case 0: return deflate(zul::sevenzip::DeflateVariant::kDeflate, in, size, step);
    case 1: return deflate(zul::sevenzip::DeflateVariant::kDeflate64, in, size, step);
    case 2: {
      zul::sevenzip::Bzip2Decoder d;
      d.reset(64u << 20);
      return direct(d, in, size, step);
    }
    default: {
      zul::sevenzip::PpmdProperties p;
      p.order = 2 + (selector >> 2) % 63;
      p.memoryBytes = (1u << 11) << (selector >> 2) % 10;
      zul::sevenzip::PpmdDecoder d;
      // Because of the abort, a refused init with properties from those ranges is a finding.
      if (d.init(p, 64u << 20) != Status::kOk) abort();
      return direct(d, in, size, step);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  // With the step equal to the size, the first piece is the whole input, size minus one bytes.
  const Result whole = run(selector, data + 1, size - 1, size);
  const Result pieces = run(selector, data + 1, size - 1, 5);
  // Only the shared prefix is compared, since one run can end earlier, at the cap or on an error.
  const size_t common = std::min(whole.out.size(), pieces.out.size());
  if (common > 0 && memcmp(whole.out.data(), pieces.out.data(), common) != 0) abort();
  if (whole.status != Status::kOk && pieces.status != Status::kOk && whole.status != pieces.status) abort();
  return 0;
}
