// Where the installer reads its payload archive from, as the package's keys
// decide. Start-up follows the plan, and the package builder's reader reads
// a setup file by the same plan, so both agree on what the file holds.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace zul {

struct PayloadPlan {
  // Volume files PRODUCT.001 ... PRODUCT.<volumeCount> that must exist beside
  // the setup file; 0 checks none.
  int32_t volumeCount = 0;
  // The volume the reader opens (1-based), or 0 when the payload is not read
  // from a volume: then it is the payload section of the setup file, read
  // where it lies (or, when its markers are missing, the setup file itself,
  // in which the reader finds the archive by its signature).
  int32_t readVolume = 0;
};

// The plan for the keys "压缩分卷数" (volume count) and "分卷大小" (volume
// size) as read from data.ini.
PayloadPlan planPayload(std::string_view volumeCount, std::string_view volumeSize);

// The file name of volume `number` (1-based): product name, ".", the number
// as three or more decimal digits.
Text volumeFileName(const Text& productName, int32_t number);

}  // namespace zul
