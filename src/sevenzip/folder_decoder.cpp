/*
 * Builds a chain of pull streams that turns one 7z folder's packed bytes into its unpacked data.
 * openFolder starts a Builder at the folder's main output. The Builder recurses through each
 * coder's inputs, following bind pairs to other coders or to packed byte ranges of the archive,
 * and wraps each coder in a Stream chosen by its method id. LZMA, LZMA2 and Deflate decode into a
 * window (LzStream). BZip2 and PPMd write into the caller's buffer (CodecStream), filters and AES
 * convert a buffered block in place (FilterStream), and BCJ2 merges four inputs. No stream touches
 * its source until its own read() is called.
 */
#include "sevenzip/folder_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/crypto.h"
#include "platform/text_codec.h"
#include "sevenzip/branch_filters.h"
#include "sevenzip/bzip2_decoder.h"
#include "sevenzip/deflate_decoder.h"
#include "sevenzip/lzma2_decoder.h"
#include "sevenzip/lzma_decoder.h"
#include "sevenzip/parallel_lzma2.h"
#include "sevenzip/ppmd_decoder.h"

namespace zul::sevenzip {
namespace {

// Size of Input's refill buffer and of FilterStream's working buffer.
constexpr size_t kInputBufferSize = 1 << 16;

// Method ids as stored in the coder records.
const std::string kCopy("\x00", 1);
const std::string kDelta("\x03", 1);
const std::string kX86Short("\x04", 1);
const std::string kArm64("\x0A", 1);
const std::string kLzma2("\x21", 1);
const std::string kLzma("\x03\x01\x01", 3);
const std::string kX86("\x03\x03\x01\x03", 4);
const std::string kBcj2("\x03\x03\x01\x1B", 4);
const std::string kArm("\x03\x03\x05\x01", 4);
const std::string kArmThumb("\x03\x03\x07\x01", 4);
const std::string kArmShort("\x07", 1);
const std::string kArmThumbShort("\x08", 1);
const std::string kPpc("\x03\x03\x02\x05", 4);
const std::string kPpcShort("\x05", 1);
const std::string kIa64("\x03\x03\x04\x01", 4);
const std::string kIa64Short("\x06", 1);
const std::string kSparc("\x03\x03\x08\x05", 4);
const std::string kSparcShort("\x09", 1);
const std::string kRiscv("\x0B", 1);
const std::string kSwap2("\x02\x03\x02", 3);
const std::string kSwap4("\x02\x03\x04", 3);
const std::string kPpmd("\x03\x04\x01", 3);
const std::string kBzip2("\x04\x02\x02", 3);
const std::string kDeflate("\x04\x01\x08", 3);
const std::string kDeflate64("\x04\x01\x09", 3);
const std::string kAes("\x06\xF1\x07\x01", 4);

// A byte range of the archive.
class PackStream : public Stream {
 public:
  // Each read passes its own absolute offset to the source, so this stream shares no position with
  // other PackStreams over the same source.
  PackStream(ByteSource& source, uint64_t offset, uint64_t size) : source_(source), offset_(offset), left_(size) {}
  Status read(uint8_t* buffer, size_t size, size_t* got) override {
    // Clamped to what remains of the range; once the range is used up, a read returns 0 bytes with
    // kOk, which is how the end is signalled.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, left_));
    *got = 0;
    if (n == 0) return Status::kOk;
    // A failed read returns early and leaves offset_ and left_ unchanged.
    if (Status s = source_.readAt(offset_, buffer, n); s != Status::kOk) return s;
    offset_ += n;
    left_ -= n;
    *got = n;
    return Status::kOk;
  }

 private:
  ByteSource& source_;
  uint64_t offset_;
  uint64_t left_;
};

// Buffered input of a coder, read from the stream that feeds it.
class Input {
 public:
  // The unread bytes are buffer_[pos_, size_).
  explicit Input(std::unique_ptr<Stream> stream) : stream_(std::move(stream)), buffer_(kInputBufferSize) {}

  // Refills when empty; afterwards empty() means the input has ended.
  Status fill() {
    // A new read happens only after every buffered byte is consumed; after one zero-byte read,
    // ended_ sticks and the stream is never asked again.
    if (pos_ < size_ || ended_) return Status::kOk;
    pos_ = size_ = 0;
    size_t got = 0;
    if (Status s = stream_->read(buffer_.data(), buffer_.size(), &got); s != Status::kOk) return s;
    size_ = got;
    ended_ = got == 0;
    return Status::kOk;
  }
  const uint8_t* data() const { return buffer_.data() + pos_; }
  size_t available() const { return size_ - pos_; }
  void consume(size_t n) { pos_ += n; }
  bool ended() const { return ended_; }
  // Reads one byte; false at the end.
  bool byte(uint8_t* b, Status* status) {
    // A failed refill is reported through *status, while a clean end leaves *status at kOk, so
    // callers can tell corruption from a stream error.
    if (pos_ == size_) {
      *status = fill();
      if (*status != Status::kOk || pos_ == size_) return false;
    }
    *b = buffer_[pos_++];
    return true;
  }

 private:
  std::unique_ptr<Stream> stream_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t size_ = 0;
  bool ended_ = false;
};

// Any LZMA result other than kOk becomes kCorrupt, so LzStream::read can handle every decoder
// alike; the Status overload passes decoders that already return Status straight through.
Status statusOf(LzmaResult r) { return r == LzmaResult::kOk ? Status::kOk : Status::kCorrupt; }
Status statusOf(Status s) { return s; }

// LZMA, LZMA2 and Deflate: the decoder writes into a window sized to the smaller of
// the dictionary and the output, and read() hands out what it produced.
template <typename Decoder>
class LzStream : public Stream {
 public:
  LzStream(std::unique_ptr<Stream> in, uint64_t outSize) : in_(std::move(in)), left_(outSize) {}

  Status init(uint64_t dictionary, const Limits& limits) {
    // A 64 MiB dictionary with only 1000 bytes left to produce gives a 1000-byte window; 0 bytes
    // left still gives 1, so the buffer is never empty.
    const uint64_t capacity = std::max<uint64_t>(1, std::min(dictionary, left_));
    if (capacity > limits.memoryBytes || capacity > SIZE_MAX) return Status::kOutOfMemory;
    buffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (!buffer_) return Status::kOutOfMemory;
    window_ = {buffer_.get(), static_cast<size_t>(capacity), 0, 0};
    return Status::kOk;
  }
  Decoder& decoder() { return decoder_; }

  Status read(uint8_t* buffer, size_t size, size_t* got) override {
    *got = 0;
    // Loops until the window holds bytes not yet handed out; each pass decodes buffered input into
    // the window up to limit.
    while (mark_ == window_.pos) {
      // With nothing left to decode, or a request for 0 bytes, this returns 0 bytes without
      // decoding.
      if (left_ == 0 || size == 0) return Status::kOk;
      // A full window that has been fully handed out wraps to its start, and mark_ goes with it
      // because everything before was already copied out.
      if (window_.pos == window_.capacity) window_.pos = mark_ = 0;
      if (Status s = in_.fill(); s != Status::kOk) return s;
      // The decoder stops at the window end or at the remaining output, whichever comes first: pos
      // 100, capacity 4096 and left_ 50 give limit 150.
      const size_t limit = window_.pos + static_cast<size_t>(std::min<uint64_t>(window_.capacity - window_.pos, left_));
      size_t taken = in_.available();
      // taken goes in as the number of bytes available and comes back as the number the decoder
      // consumed.
      if (Status s = statusOf(decoder_.decode(window_, limit, in_.data(), &taken, in_.ended())); s != Status::kOk) {
        return s;
      }
      in_.consume(taken);
      const size_t produced = window_.pos - mark_;
      left_ -= produced;
      // Output is still owed here, so no progress with the input ended or the decoder finished
      // means the data is shorter than its unpack size.
      if (produced == 0 && taken == 0 && (in_.ended() || finished())) return Status::kCorrupt;
    }
    // Hands out bytes from mark_, at most as many as asked; the rest waits for the next call.
    const size_t n = std::min(size, window_.pos - mark_);
    memcpy(buffer, window_.buffer + mark_, n);
    mark_ += n;
    *got = n;
    return Status::kOk;
  }

 private:
  bool finished() const;

  Input in_;
  uint64_t left_;  // bytes still to decode
  std::unique_ptr<uint8_t[]> buffer_;
  LzWindow window_;
  size_t mark_ = 0;  // window bytes before this were handed out
  Decoder decoder_;
};

// Each decoder reports its end differently, so finished() is specialised per type: LZMA by its end
// marker, LZMA2 and Deflate by their own finished().
template <>
bool LzStream<LzmaDecoder>::finished() const { return decoder_.sawEndMarker(); }
template <>
bool LzStream<Lzma2Decoder>::finished() const { return decoder_.finished(); }
template <>
bool LzStream<DeflateDecoder>::finished() const { return decoder_.finished(); }

// BZip2 and PPMd: the decoder writes straight into the reader's buffer, up
// to the coder's unpack size (a PPMd stream need not mark its end).
template <typename Decoder>
class CodecStream : public Stream {
 public:
  CodecStream(std::unique_ptr<Stream> in, uint64_t outSize) : in_(std::move(in)), left_(outSize) {}
  Decoder& decoder() { return decoder_; }

  Status read(uint8_t* out, size_t size, size_t* got) override {
    *got = 0;
    // The decoder is never asked for more than the unpack size left, so a PPMd stream without an
    // end mark stops exactly there.
    size = static_cast<size_t>(std::min<uint64_t>(size, left_));
    // Loops only while nothing has been written, so a call returns as soon as any bytes are
    // produced. A finished decoder or nothing left gives 0 bytes, the end of the stream.
    while (*got == 0 && size > 0 && !decoder_.finished()) {
      if (Status s = in_.fill(); s != Status::kOk) return s;
      size_t taken = in_.available();
      size_t written = size;
      if (Status s = decoder_.decode(in_.data(), &taken, out, &written, in_.ended()); s != Status::kOk) return s;
      in_.consume(taken);
      *got = written;
      left_ -= written;
      // No input consumed and no output written, with the input ended, means the packed data was
      // cut short.
      if (written == 0 && taken == 0 && in_.ended()) return Status::kCorrupt;
    }
    return Status::kOk;
  }

 private:
  Input in_;
  uint64_t left_;  // bytes still to decode
  Decoder decoder_;
};

// A filter that works in place on a buffer and may keep a few trailing
// bytes for the next call (branch converters, delta, AES).
class FilterStream : public Stream {
 public:
  enum class Kind { kX86, kArm, kArmThumb, kArm64, kPpc, kSparc, kIa64, kRiscv, kSwap2, kSwap4, kDelta, kAes };

  FilterStream(std::unique_ptr<Stream> in, Kind kind) : in_(std::move(in)), kind_(kind), buffer_(kInputBufferSize) {}

  void setDeltaDistance(unsigned d) { delta_ = d; }
  void setStart(uint32_t pc) { ip_ = pc; }
  void setCipher(std::unique_ptr<Aes256CbcDecryptor> cipher) { cipher_ = std::move(cipher); }

  // Works in rounds. The unconverted tail moves to the front and the buffer is filled as far as
  // the input allows. convert() then says how many leading bytes are final, and those are handed
  // out before the next round.
  Status read(uint8_t* out, size_t size, size_t* got) override {
    *got = 0;
    while (ready_ == 0) {
      // Move unconverted bytes to the front and top the buffer up.
      memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
      bool ended = false;
      // Fills the whole buffer rather than stopping after one read, so convert() sees as many
      // complete units as possible.
      while (end_ < buffer_.size()) {
        size_t n = 0;
        if (Status s = in_->read(buffer_.data() + end_, buffer_.size() - end_, &n); s != Status::kOk) return s;
        if (n == 0) {
          ended = true;
          break;
        }
        end_ += n;
      }
      // Nothing was carried over and nothing was read: end of stream.
      if (end_ == 0) return Status::kOk;
      ready_ = convert(buffer_.data(), end_);
      // SIZE_MAX is the AES branch's signal that decryption failed.
      if (kind_ == Kind::kAes && ready_ == SIZE_MAX) return Status::kCorrupt;
      // Advanced by the converted count, so ip_ matches the first byte left unconverted, which
      // sits at the buffer front in the next round.
      ip_ += static_cast<uint32_t>(ready_);
      if (ended) {
        if (kind_ == Kind::kAes && ready_ != end_) return Status::kCorrupt;  // not whole blocks
        ready_ = end_;  // the last few bytes stay as they are
      }
      if (ready_ == 0 && !ended) continue;
    }
    // Converted bytes from start_ on are handed out; the rest of ready_ stays for later calls.
    const size_t n = std::min(size, ready_);
    memcpy(out, buffer_.data() + start_, n);
    start_ += n;
    ready_ -= n;
    *got = n;
    return Status::kOk;
  }

 private:
  // Returns how many leading bytes are done; bytes beyond that count are kept for the next round.
  size_t convert(uint8_t* data, size_t size) {
    switch (kind_) {
      case Kind::kX86: return x86Decode(data, size, ip_, &x86State_);
      case Kind::kArm: return armDecode(data, size, ip_);
      case Kind::kArmThumb: return armThumbDecode(data, size, ip_);
      case Kind::kArm64: return arm64Decode(data, size, ip_);
      case Kind::kPpc: return ppcDecode(data, size, ip_);
      case Kind::kSparc: return sparcDecode(data, size, ip_);
      case Kind::kIa64: return ia64Decode(data, size, ip_);
      case Kind::kRiscv: return riscvDecode(data, size, ip_);
      case Kind::kSwap2: return swap2Decode(data, size);
      case Kind::kSwap4: return swap4Decode(data, size);
      // Delta converts every byte and keeps its history in history_ and historyPos_ across calls.
      case Kind::kDelta: deltaDecode(data, size, delta_, history_, &historyPos_); return size;
      case Kind::kAes: {
        // Only whole blocks are decrypted: with 16-byte blocks, 100 bytes decrypt 96 and keep 4
        // for the next round.
        const size_t whole = size - size % Aes256CbcDecryptor::kBlockSize;
        return cipher_->decrypt(data, whole) ? whole : SIZE_MAX;
      }
    }
    return size;
  }

  std::unique_ptr<Stream> in_;
  Kind kind_;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;  // first byte not yet handed out
  size_t ready_ = 0;  // converted bytes from start_ on
  size_t end_ = 0;    // bytes in the buffer
  // Position passed to the branch converters.
  uint32_t ip_ = 0;
  // x86 converter state carried from one call to the next.
  uint32_t x86State_ = 0;
  // Delta distance, replaced by the coder property when the stream is built.
  unsigned delta_ = 1;
  uint8_t history_[256] = {};
  uint8_t historyPos_ = 0;
  std::unique_ptr<Aes256CbcDecryptor> cipher_;
};

// BCJ2: x86 CALL and JMP targets moved to two separate big-endian streams,
// with a range-coded bit per candidate saying whether it was converted.
class Bcj2Stream : public Stream {
 public:
  Bcj2Stream(std::unique_ptr<Stream> main, std::unique_ptr<Stream> call, std::unique_ptr<Stream> jump,
             std::unique_ptr<Stream> rc, uint64_t outSize)
      : main_(std::move(main)), call_(std::move(call)), jump_(std::move(jump)), rc_(std::move(rc)), left_(outSize) {
    // Every probability starts at 1024, half of the 2048 scale that the updates below use.
    std::fill(std::begin(probs_), std::end(probs_), uint16_t{1024});
  }

  Status read(uint8_t* out, size_t size, size_t* got) override {
    *got = 0;
    Status s = Status::kOk;
    // The range decoder is primed from the first five bytes of the rc stream, on the first read
    // only.
    if (!initialised_) {
      for (int i = 0; i < 5; ++i) {
        uint8_t b;
        if (!rc_.byte(&b, &s)) return s == Status::kOk ? Status::kCorrupt : s;
        code_ = (code_ << 8) | b;
      }
      initialised_ = true;
    }
    size_t n = 0;
    // Each output byte comes either from pending_, the converted target bytes still owed, or from
    // the main stream.
    while (n < size && left_ > 0) {
      if (pendingSize_ > 0) {
        // Pending bytes go out low byte first: pendingSize_ 4 reads index 0, then 1, 2 and 3.
        out[n++] = pending_[4 - pendingSize_--];
        --left_;
        ++written_;
        continue;
      }
      uint8_t b;
      if (!main_.byte(&b, &s)) {
        if (s != Status::kOk) return s;
        // The main stream ending early is corruption, unless bytes were already produced in this
        // call; those are returned and the next call reports the error.
        return n > 0 ? (*got = n, Status::kOk) : Status::kCorrupt;
      }
      out[n++] = b;
      --left_;
      ++written_;
      // A candidate is byte E8 or E9, or a byte from 80 to 8F that follows 0F.
      const bool candidate = (b & 0xFE) == 0xE8 || (prev_ == 0x0F && (b & 0xF0) == 0x80);
      // No bit is decoded for a candidate that is the last output byte.
      if (!candidate || left_ == 0) {
        prev_ = b;
        continue;
      }
      // E8 picks its probability by the previous byte, E9 uses slot 256 and the 0F-prefixed bytes
      // use slot 257.
      uint16_t& p = probs_[b == 0xE8 ? prev_ : (b == 0xE9 ? 256 : 257)];
      // Binary range decoding with 11-bit probabilities. Below bound is a 0, and p moves up by
      // 1/32 of its distance to 2048; otherwise the bit is 1 and p moves down by 1/32.
      const uint32_t bound = (range_ >> 11) * p;
      bool converted;
      if (code_ < bound) {
        range_ = bound;
        p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
        converted = false;
      } else {
        range_ -= bound;
        code_ -= bound;
        p = static_cast<uint16_t>(p - (p >> 5));
        converted = true;
      }
      // Normalises by at most one byte after each bit.
      if (range_ < (1u << 24)) {
        uint8_t next;
        if (!rc_.byte(&next, &s)) return s == Status::kOk ? Status::kCorrupt : s;
        range_ <<= 8;
        code_ = (code_ << 8) | next;
      }
      if (!converted) {
        prev_ = b;
        continue;
      }
      // E8 targets come from the call stream; every other candidate reads the jump stream.
      Input& from = b == 0xE8 ? call_ : jump_;
      uint32_t src = 0;
      for (int i = 0; i < 4; ++i) {
        uint8_t v;
        if (!from.byte(&v, &s)) return s == Status::kOk ? Status::kCorrupt : s;
        src = (src << 8) | v;
      }
      // Stored targets are absolute; subtracting the position after the 4-byte operand makes them
      // relative. For example, src 0x1000 with written_ 0x0FF0 gives 0x1000 - 0x0FF4 = 0xC.
      const uint32_t dest = src - static_cast<uint32_t>(written_ + 4);
      for (int i = 0; i < 4; ++i) pending_[i] = static_cast<uint8_t>(dest >> (8 * i));
      pendingSize_ = 4;
      // prev_ becomes the last byte that will actually be output, the top byte of dest, for the
      // next candidate test.
      prev_ = static_cast<uint8_t>(dest >> 24);
    }
    *got = n;
    return Status::kOk;
  }

 private:
  Input main_, call_, jump_, rc_;
  uint64_t left_;
  uint64_t written_ = 0;  // output position, which the stored targets are relative to
  // 256 probabilities for E8 indexed by the previous byte, plus one each for E9 and the
  // 0F-prefixed bytes.
  uint16_t probs_[258];
  uint32_t range_ = 0xFFFFFFFFu;
  uint32_t code_ = 0;
  bool initialised_ = false;
  uint8_t prev_ = 0;
  uint8_t pending_[4] = {};
  int pendingSize_ = 0;
};

// A stream that hands out exactly `size` bytes of another.
class LimitedStream : public Stream {
 public:
  LimitedStream(std::unique_ptr<Stream> in, uint64_t size) : in_(std::move(in)), left_(size) {}
  Status read(uint8_t* out, size_t size, size_t* got) override {
    *got = 0;
    if (left_ == 0) return Status::kOk;
    Status s = in_->read(out, static_cast<size_t>(std::min<uint64_t>(size, left_)), got);
    // An input that ends before size bytes becomes kCorrupt, so a reader never sees a short
    // folder.
    if (s == Status::kOk && *got == 0) return Status::kCorrupt;
    left_ -= *got;
    return s;
  }

 private:
  std::unique_ptr<Stream> in_;
  uint64_t left_;
};

// 7z AES: SHA-256 over (salt, UTF-16LE password, 64-bit round counter)
// repeated 2^power times gives the key.
Status deriveAesKey(const std::string& props, const Text& password, unsigned maxPower, uint8_t key[32],
                    uint8_t iv[16]) {
  // In props byte 0, the low 6 bits are the power, and the top two bits add one extra byte each to
  // the salt and IV sizes held in byte 1.
  if (props.empty()) return Status::kCorrupt;
  const auto b0 = static_cast<uint8_t>(props[0]);
  const unsigned power = b0 & 0x3F;
  std::string salt;
  // IV bytes not given in props stay zero.
  memset(iv, 0, 16);
  if (b0 & 0xC0) {
    if (props.size() < 2) return Status::kCorrupt;
    const auto b1 = static_cast<uint8_t>(props[1]);
    // b0 0xD3 with b1 0x3F gives salt 1+3 = 4 bytes and IV 1+15 = 16 bytes, so props must be
    // exactly 22 bytes long.
    const size_t saltSize = ((b0 >> 7) & 1) + (b1 >> 4);
    const size_t ivSize = ((b0 >> 6) & 1) + (b1 & 0x0F);
    if (props.size() != 2 + saltSize + ivSize) return Status::kCorrupt;
    salt = props.substr(2, saltSize);
    memcpy(iv, props.data() + 2 + saltSize, ivSize);
  }
  // Checked after props are parsed, so malformed props report kCorrupt even without a password.
  if (password.empty()) return Status::kWrongPassword;
  // Each UTF-16 unit from gbkToUtf16 is appended to the salt low byte first.
  const std::u16string wide = gbkToUtf16(password);
  std::string unit = salt;
  for (const char16_t c : wide) {
    unit.push_back(static_cast<char>(c & 0xFF));
    unit.push_back(static_cast<char>(c >> 8));
  }
  // Power 63 skips hashing: the key is salt plus password bytes, cut or zero-padded to 32 bytes.
  if (power == 0x3F) {
    memset(key, 0, 32);
    memcpy(key, unit.data(), std::min<size_t>(unit.size(), 32));
    return Status::kOk;
  }
  // Checked only after the power-63 case, so that case is never rejected by maxPower.
  if (power > maxPower) return Status::kUnsupportedMethod;
  // Rounds are hashed in batches so the adapter is called a few thousand
  // times rather than once per round.
  const uint64_t rounds = uint64_t{1} << power;
  constexpr uint64_t kBatch = 256;
  const size_t unitSize = unit.size() + 8;
  std::string batch;
  batch.reserve(unitSize * kBatch);
  Sha256 hash;
  // Each round appends unit plus the round counter as 8 little-endian bytes. With power 19, 2^19
  // rounds become 2048 update calls of 256 rounds each.
  for (uint64_t round = 0; round < rounds;) {
    batch.clear();
    for (uint64_t k = 0; k < kBatch && round < rounds; ++k, ++round) {
      batch += unit;
      for (int i = 0; i < 8; ++i) batch.push_back(static_cast<char>(round >> (8 * i)));
    }
    hash.update(batch);
  }
  const Sha256Digest digest = hash.finish();
  memcpy(key, digest.data(), 32);
  return Status::kOk;
}

// Coder inputs and outputs are numbered folder-wide, in coder order. A bind pair links an input to
// another coder's output, and unbound inputs come from packed streams.
struct Builder {
  ByteSource& source;
  const Archive& archive;
  const Folder& folder;
  const Text& password;
  const Limits& limits;
  unsigned threads;
  std::vector<bool> visiting;  // coders on the current path, against cycles

  // The coder that owns folder-wide output `out`, and the first input index of each coder.
  bool locateOutput(uint32_t out, size_t* coder) const {
    // With two coders of one output each, output 1 is past coder 0's range [0, 1), so it belongs
    // to coder 1.
    uint32_t first = 0;
    for (size_t c = 0; c < folder.coders.size(); ++c) {
      if (out < first + folder.coders[c].numOutStreams) {
        *coder = c;
        return true;
      }
      first += folder.coders[c].numOutStreams;
    }
    return false;
  }
  uint32_t firstInput(size_t coder) const {
    // With coders taking 4 and then 1 inputs, coder 1's first input index is 4.
    uint32_t first = 0;
    for (size_t c = 0; c < coder; ++c) first += folder.coders[c].numInStreams;
    return first;
  }

  // The packed stream that feeds coder input `in` directly, if one does.
  bool packedInput(uint32_t in, uint64_t* offset, uint64_t* size) const {
    // An input named by a bind pair is fed by a coder, never directly by a packed stream.
    for (const BindPair& b : folder.bindPairs) {
      if (b.inIndex == in) return false;
    }
    for (size_t p = 0; p < folder.packedStreams.size(); ++p) {
      if (folder.packedStreams[p] != in) continue;
      // Position p in folder.packedStreams maps to the archive-wide pack stream firstPackStream +
      // p.
      const uint64_t index = folder.firstPackStream + p;
      if (index >= archive.packOffsets.size()) return false;
      *offset = archive.packOffsets[index];
      *size = archive.packSizes[index];
      return true;
    }
    return false;
  }

  // An input bound to a coder is built by recursing into that coder's output; otherwise it reads
  // its packed byte range directly.
  Status input(uint32_t in, std::unique_ptr<Stream>* stream) {
    for (const BindPair& b : folder.bindPairs) {
      if (b.inIndex == in) return output(b.outIndex, stream);
    }
    uint64_t offset = 0, size = 0;
    if (!packedInput(in, &offset, &size)) return Status::kCorrupt;
    *stream = std::make_unique<PackStream>(source, offset, size);
    return Status::kOk;
  }

  Status output(uint32_t out, std::unique_ptr<Stream>* stream) {
    size_t c = 0;
    // visiting marks coders on the current recursion path, so a bind-pair cycle is rejected
    // instead of recursing forever.
    if (!locateOutput(out, &c) || visiting[c]) return Status::kCorrupt;
    const Coder& coder = folder.coders[c];
    if (coder.numOutStreams != 1) return Status::kUnsupportedMethod;
    visiting[c] = true;
    std::vector<std::unique_ptr<Stream>> inputs(coder.numInStreams);
    const uint32_t first = firstInput(c);
    for (uint32_t i = 0; i < coder.numInStreams; ++i) {
      if (Status s = input(first + i, &inputs[i]); s != Status::kOk) return s;
    }
    // Cleared once this coder's inputs exist, so visiting guards only the path being built.
    visiting[c] = false;
    // unpackSizes is indexed by the folder-wide output number.
    const uint64_t size = folder.unpackSizes[out];
    const std::string& id = coder.methodId;
    const std::string& props = coder.properties;
    // BCJ2 takes its inputs in order: main, call, jump, then the range-coded bits.
    if (id == kBcj2) {
      if (inputs.size() != 4) return Status::kCorrupt;
      *stream = std::make_unique<Bcj2Stream>(std::move(inputs[0]), std::move(inputs[1]), std::move(inputs[2]),
                                             std::move(inputs[3]), size);
      return Status::kOk;
    }
    // Every method other than BCJ2 takes exactly one input.
    if (inputs.size() != 1) return Status::kUnsupportedMethod;
    std::unique_ptr<Stream> in = std::move(inputs[0]);
    if (id == kCopy) {
      *stream = std::move(in);
      return Status::kOk;
    }
    if (id == kLzma) {
      LzmaProperties p;
      if (!p.parse(reinterpret_cast<const uint8_t*>(props.data()), props.size())) return Status::kUnsupportedMethod;
      // The probability tables are checked against the memory limit before the window is
      // allocated.
      if (LzmaDecoder::tableBytes(p) > limits.memoryBytes) return Status::kOutOfMemory;
      auto lz = std::make_unique<LzStream<LzmaDecoder>>(std::move(in), size);
      if (Status s = lz->init(p.dictionarySize, limits); s != Status::kOk) return s;
      lz->decoder().reset(p);
      *stream = std::move(lz);
      return Status::kOk;
    }
    if (id == kLzma2) {
      uint32_t dictionary = 0;
      if (props.size() != 1 || !lzma2DictionarySize(static_cast<uint8_t>(props[0]), &dictionary)) {
        return Status::kUnsupportedMethod;
      }
      uint64_t packOffset = 0, packSize = 0;
      // The parallel path needs the LZMA2 input to come straight from a packed stream, because it
      // reads the archive itself. If openParallelLzma2 returns null, the single-threaded stream is
      // built from in as usual.
      if (threads > 1 && packedInput(first, &packOffset, &packSize)) {
        if (auto parallel = openParallelLzma2(source, packOffset, packSize, size, dictionary, threads, limits)) {
          *stream = std::move(parallel);
          return Status::kOk;
        }
      }
      auto lz = std::make_unique<LzStream<Lzma2Decoder>>(std::move(in), size);
      if (Status s = lz->init(dictionary, limits); s != Status::kOk) return s;
      lz->decoder().reset();
      *stream = std::move(lz);
      return Status::kOk;
    }
    if (id == kDeflate || id == kDeflate64) {
      const DeflateVariant variant = id == kDeflate ? DeflateVariant::kDeflate : DeflateVariant::kDeflate64;
      auto lz = std::make_unique<LzStream<DeflateDecoder>>(std::move(in), size);
      // Deflate's window size comes from the variant, not from a property.
      if (Status s = lz->init(DeflateDecoder::windowBytes(variant), limits); s != Status::kOk) return s;
      lz->decoder().reset(variant);
      *stream = std::move(lz);
      return Status::kOk;
    }
    if (id == kBzip2) {
      if (!props.empty()) return Status::kUnsupportedMethod;
      auto b = std::make_unique<CodecStream<Bzip2Decoder>>(std::move(in), size);
      // The memory limit is passed to the decoder, which receives no properties.
      b->decoder().reset(limits.memoryBytes);
      *stream = std::move(b);
      return Status::kOk;
    }
    if (id == kPpmd) {
      PpmdProperties p;
      if (!p.parse(reinterpret_cast<const uint8_t*>(props.data()), props.size())) return Status::kUnsupportedMethod;
      auto d = std::make_unique<CodecStream<PpmdDecoder>>(std::move(in), size);
      if (Status s = d->decoder().init(p, limits.memoryBytes); s != Status::kOk) return s;
      *stream = std::move(d);
      return Status::kOk;
    }
    FilterStream::Kind kind;
    // The long and short id of the same converter select the same kind.
    if (id == kX86 || id == kX86Short) {
      kind = FilterStream::Kind::kX86;
    } else if (id == kArm || id == kArmShort) {
      kind = FilterStream::Kind::kArm;
    } else if (id == kArmThumb || id == kArmThumbShort) {
      kind = FilterStream::Kind::kArmThumb;
    } else if (id == kArm64) {
      kind = FilterStream::Kind::kArm64;
    } else if (id == kPpc || id == kPpcShort) {
      kind = FilterStream::Kind::kPpc;
    } else if (id == kSparc || id == kSparcShort) {
      kind = FilterStream::Kind::kSparc;
    } else if (id == kIa64 || id == kIa64Short) {
      kind = FilterStream::Kind::kIa64;
    } else if (id == kRiscv) {
      kind = FilterStream::Kind::kRiscv;
    } else if (id == kSwap2) {
      kind = FilterStream::Kind::kSwap2;
    } else if (id == kSwap4) {
      kind = FilterStream::Kind::kSwap4;
    } else if (id == kDelta) {
      kind = FilterStream::Kind::kDelta;
    } else if (id == kAes) {
      kind = FilterStream::Kind::kAes;
    } else {
      return Status::kUnsupportedMethod;
    }
    auto f = std::make_unique<FilterStream>(std::move(in), kind);
    if (kind == FilterStream::Kind::kDelta) {
      if (props.size() != 1) return Status::kUnsupportedMethod;
      // The distance is the property byte plus one, from 1 to 256.
      f->setDeltaDistance(static_cast<uint8_t>(props[0]) + 1u);
    } else if ((kind == FilterStream::Kind::kArm64 || kind == FilterStream::Kind::kRiscv) && !props.empty()) {
      // A start offset other than 0 for the branch targets.
      if (props.size() != 4) return Status::kUnsupportedMethod;
      const auto* b = reinterpret_cast<const uint8_t*>(props.data());
      // The start offset is read little-endian.
      f->setStart(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
    } else if (kind == FilterStream::Kind::kAes) {
      uint8_t key[32], iv[16];
      // The key is derived when the folder is opened, so an empty password or a power above the
      // limit fails before any data is read.
      if (Status s = deriveAesKey(props, password, limits.maxKeyDerivationPower, key, iv); s != Status::kOk) return s;
      auto cipher = std::make_unique<Aes256CbcDecryptor>(key, iv);
      if (!cipher->ok()) return Status::kOutOfMemory;
      f->setCipher(std::move(cipher));
    } else if (!props.empty() && kind != FilterStream::Kind::kX86) {
      return Status::kUnsupportedMethod;
    }
    *stream = std::move(f);
    return Status::kOk;
  }
};

}  // namespace

Status readFully(Stream& stream, uint8_t* buffer, size_t size) {
  // Loops because read() may return fewer bytes than asked for.
  while (size > 0) {
    size_t got = 0;
    if (Status s = stream.read(buffer, size, &got); s != Status::kOk) return s;
    if (got == 0) return Status::kCorrupt;
    buffer += got;
    size -= got;
  }
  return Status::kOk;
}

bool folderIsEncrypted(const Folder& folder) {
  // Exact method-id comparison, so only the four-byte AES id counts.
  return std::any_of(folder.coders.begin(), folder.coders.end(), [](const Coder& c) { return c.methodId == kAes; });
}

Status openFolder(ByteSource& source, const Archive& archive, size_t folderIndex, const Text& password,
                  const Limits& limits, std::unique_ptr<Stream>* stream, unsigned threads) {
  if (folderIndex >= archive.folders.size()) return Status::kCorrupt;
  const Folder& folder = archive.folders[folderIndex];
  const int main = folder.mainOutput();
  // A negative main output index is rejected as corrupt.
  if (main < 0) return Status::kCorrupt;
  Builder builder{source,  archive, folder, password, limits,
                  threads, std::vector<bool>(folder.coders.size(), false)};
  std::unique_ptr<Stream> out;
  if (Status s = builder.output(static_cast<uint32_t>(main), &out); s != Status::kOk) return s;
  *stream = std::make_unique<LimitedStream>(std::move(out), folder.unpackSize());
  return Status::kOk;
}

}  // namespace zul::sevenzip
