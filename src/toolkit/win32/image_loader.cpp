/*
 * Turns picture bytes into the toolkit's Image. streamOver copies the bytes into a movable global
 * block, with the PNG signature put in front when asked, and wraps the block in a COM stream. GDI+
 * decodes from that stream, and readFrame copies each selected frame out as 32-bit premultiplied
 * pixels. The whole decode is capped at kMostPixels: one frame's pixel count times the number of
 * frames may not pass it. When more than one frame was decoded, frameDelays reads the delay
 * property and converts it to milliseconds.
 */
#include "toolkit/win32/image_loader.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/com.h"
#include "toolkit/win32/gdiplus_api.h"

namespace zul::toolkit::win32 {
namespace {

using namespace Gdiplus;

constexpr unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr PROPID kFrameDelay = 0x5100;  // PropertyTagFrameDelay: hundredths of a second per frame
// A converted delay under 20 ms is replaced by 100 ms, not raised to 20. For example, 1 hundredth
// gives 10 ms and then 100 ms, while 2 hundredths give 20 ms, which is kept.
constexpr uint32_t kShortestDelayMs = 20, kDefaultDelayMs = 100;
// Pixels decoded at most, over all frames (64 MiB of memory): pictures come
// from packages, which nobody vouches for.
constexpr uint64_t kMostPixels = 16u << 20;
// FrameDimensionTime: the frames of an animation.
constexpr GUID kFrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

// A stream over a copy of the bytes (the stream frees the memory).
zul::win32::ComPtr<IStream> streamOver(const Bytes& data, ImageSignature signature) {
  // With kMissing the block gets 8 extra bytes in front for the signature; otherwise prefix is 0
  // and the first memcpy copies nothing.
  const size_t prefix = signature == ImageSignature::kMissing ? sizeof kPngSignature : 0;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, prefix + data.size());
  if (!memory) return {};
  if (auto* p = static_cast<unsigned char*>(GlobalLock(memory))) {
    std::memcpy(p, kPngSignature, prefix);
    std::memcpy(p + prefix, data.data(), data.size());
    GlobalUnlock(memory);
  }
  zul::win32::ComPtr<IStream> stream;
  // TRUE hands the block to the stream, which frees it on its last release; only when creating the
  // stream fails is the block freed here.
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.put()))) {
    GlobalFree(memory);
    return {};
  }
  return stream;
}

// The active frame as premultiplied pixels.
Bitmap readFrame(GpBitmap* image, UINT width, UINT height) {
  Bitmap frame(static_cast<int>(width), static_cast<int>(height));
  BitmapData data{};
  data.Width = width;
  data.Height = height;
  // GDI+ is told the buffer is rows of width*4 bytes, 4 bytes per pixel with no row padding; a
  // 100-pixel-wide frame gives a stride of 400.
  data.Stride = static_cast<INT>(width * 4);
  data.PixelFormat = PixelFormat32bppPARGB;
  data.Scan0 = frame.data();
  const GpRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  // ImageLockModeUserInputBuf: GDI+ converts straight into our buffer.
  if (gdiplus()->GdipBitmapLockBits(image, &all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
                                    &data) != Ok) {
    // A failed lock gives an empty Bitmap, which LoadImageFromBytes takes as the end of the
    // frames.
    return {};
  }
  gdiplus()->GdipBitmapUnlockBits(image, &data);
  return frame;
}

std::vector<uint32_t> frameDelays(GpImage* image, UINT frames) {
  // Every frame starts at 100 ms, and that value stays when the image has no delay property or it
  // cannot be read.
  std::vector<uint32_t> delays(frames, kDefaultDelayMs);
  UINT size = 0;
  if (gdiplus()->GdipGetPropertyItemSize(image, kFrameDelay, &size) != Ok || size < sizeof(PropertyItem)) return delays;
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  if (gdiplus()->GdipGetPropertyItem(image, kFrameDelay, size, item) != Ok || !item->value) return delays;
  // The property holds one 4-byte value per frame. Fewer values than frames leave the rest at the
  // default; extra values are ignored.
  const UINT count = std::min<UINT>(frames, item->length / 4);
  for (UINT i = 0; i < count; ++i) {
    uint32_t hundredths = 0;
    // memcpy reads each value without assuming the property buffer is aligned for uint32_t.
    std::memcpy(&hundredths, static_cast<const unsigned char*>(item->value) + 4 * i, 4);
    const uint32_t ms = hundredths * 10;
    delays[i] = ms < kShortestDelayMs ? kDefaultDelayMs : ms;
  }
  return delays;
}

}  // namespace

Image LoadImageFromBytes(const Bytes& data, ImageSignature signature) {
  // Without GDI+ nothing can be decoded, so the answer is an empty Image.
  if (data.empty() || !gdiplus()) return {};
  const zul::win32::ComPtr<IStream> stream = streamOver(data, signature);
  GpImage* loaded = nullptr;
  if (!stream || gdiplus()->GdipLoadImageFromStream(stream.get(), &loaded) != Ok || !loaded) return {};
  const GpImageOwner image(loaded);
  UINT width = 0, height = 0;
  gdiplus()->GdipGetImageWidth(loaded, &width);
  gdiplus()->GdipGetImageHeight(loaded, &height);
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  // Zero pixels means the width or height is zero or could not be read. A single frame over 16 Mi
  // pixels is refused before any frame is decoded.
  if (pixels == 0 || pixels > kMostPixels) return {};
  // Decoders of picture formats are always bitmaps, never metafiles here.
  auto* bitmap = static_cast<GpBitmap*>(loaded);

  UINT frames = 1;
  // The time dimension is the fallback when no dimension list can be read; with a list, its first
  // entry is used to count and select frames.
  GUID dimension = kFrameDimensionTime;
  UINT dimensions = 0;
  if (gdiplus()->GdipImageGetFrameDimensionsCount(loaded, &dimensions) == Ok && dimensions > 0) {
    std::vector<GUID> list(dimensions);
    if (gdiplus()->GdipImageGetFrameDimensionsList(loaded, list.data(), dimensions) == Ok) dimension = list[0];
    // A failed count or a count of zero still decodes the active frame once.
    if (gdiplus()->GdipImageGetFrameCount(loaded, &dimension, &frames) != Ok || frames == 0) frames = 1;
  }
  Image out;
  // Keeps the total pixels within kMostPixels; for example, a 1024×1024 animation (1 Mi pixels)
  // keeps at most 16 frames.
  frames = static_cast<UINT>(std::min<uint64_t>(frames, kMostPixels / pixels));
  for (UINT i = 0; i < frames; ++i) {
    // Selection is skipped for a single frame. A failed selection or read ends the loop, keeping
    // the frames decoded so far.
    if (frames > 1 && gdiplus()->GdipImageSelectActiveFrame(loaded, &dimension, i) != Ok) break;
    Bitmap frame = readFrame(bitmap, width, height);
    if (frame.empty()) break;
    out.frames.push_back(std::move(frame));
  }
  // A single frame gets no delays; when delaysMs is set, it has one entry per decoded frame.
  if (out.frames.size() > 1) out.delaysMs = frameDelays(loaded, static_cast<UINT>(out.frames.size()));
  return out;
}

}  // namespace zul::toolkit::win32
