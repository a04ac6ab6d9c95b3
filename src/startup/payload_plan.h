// Where the installer reads its payload archive from, as the package's keys
// decide. Start-up follows the plan, and the package builder's reader reads
// a setup file by the same plan, so both agree on what the file holds.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace zul {

struct PayloadPlan {
  // The payload section is copied out of the setup file into a temporary
  // file (packing mode "...-N"); the reader then opens the copy, which starts
  // with the section's opening pattern.
  bool copySection = false;
  // With copySection: a setup file of at least this many MiB shows the wait
  // window while it is copied.
  int64_t waitWindowMiB = 0;
  // Volume files PRODUCT.001 ... PRODUCT.<volumeCount> that must exist beside
  // the setup file; 0 checks none.
  int32_t volumeCount = 0;
  // The volume the reader opens (1-based), or 0 when the payload is not read
  // from a volume: then it is the section copy, or else the setup file itself,
  // in which the reader finds the archive by its signature.
  int32_t readVolume = 0;
};

// The plan for the keys "安装包封装模式" (packing mode), "压缩分卷数"
// (volume count) and "分卷大小" (volume size) as read from data.ini.
PayloadPlan planPayload(std::string_view packingMode, std::string_view volumeCount, std::string_view volumeSize);

// The file name of volume `number` (1-based): product name, ".", the number
// as three or more decimal digits.
Text volumeFileName(const Text& productName, int32_t number);

}  // namespace zul
