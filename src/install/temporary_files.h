// Removal of what start-up and extraction leave in the temporary folder.
#pragma once

#include "platform/platform.h"
#include "startup/setup_state.h"

namespace zul {

// Deletes the data folder with everything in it, unless it is the program's
// own folder (test mode). Never removes an empty path or a drive root. Best
// effort: what cannot be removed stays.
void cleanupTemporaryFiles(Platform& platform, const SetupState& state);

}  // namespace zul
