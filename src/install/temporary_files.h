// Removal of what start-up and extraction leave in the temporary folder.
#pragma once

#include "platform/platform.h"
#include "startup/setup_state.h"

namespace zul {

// Deletes the data folder with everything in it when it is a folder of the
// kind start-up makes (removeTemporaryFolder: one plain folder directly
// inside the temporary folder, not a link) and not the program's own folder
// (test mode). Any other data folder (empty, the own folder, one a name like
// ".." reaches) is left alone. Best effort: what cannot be removed stays.
void cleanupTemporaryFiles(Platform& platform, const SetupState& state);

}  // namespace zul
