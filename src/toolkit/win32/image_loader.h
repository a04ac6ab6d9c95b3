// Decoding picture bytes (PNG, JPEG, GIF, BMP, ...) with GDI+ into the
// toolkit's premultiplied frames.
#pragma once

#include "base/text.h"
#include "toolkit/image.h"
#include "toolkit/port.h"

namespace zul::toolkit::win32 {

// Empty bytes, undecodable bytes or a missing GDI+ give an empty Image.
// With ImageSignature::kMissing the data lacks the 8-byte PNG signature,
// which is put back first. Every frame of a multi-frame picture is
// decoded, with its display time (frame delays below 20 ms count as 100,
// as browsers do).
Image LoadImageFromBytes(const Bytes& data, ImageSignature signature = ImageSignature::kPresent);

}  // namespace zul::toolkit::win32
