// Names and folders in the temporary folder. Every program of the user may
// write there, while this program may run elevated: it creates its folders
// fresh, and removes with everything in it only a folder of the kind it
// creates.
#pragma once

#include "platform/platform.h"
#include "startup/setup_state.h"

namespace zul {

// The free-name rule for temporary files and folders: the tick count plus a
// per-process counter as lower-case hexadecimal, then ".tmp", counted up
// while the name exists in `folder`. Returns folder (with "\") + name;
// creates nothing.
Text newTemporaryName(Platform& platform, const Text& folder);

// Creates a folder with a free name in the temporary folder that did not
// exist before this call: a name someone took in the meantime (a file, a
// folder or a link) is passed over. Returns its path with a trailing "\",
// or empty when no folder could be created.
Text createFreshFolder(Platform& platform);

// True when `folder` (with or without a trailing "\") is one plain folder
// name directly inside the temporary folder and not a junction or symbolic
// link: the only kind of folder the program removes there with its
// contents.
bool isRemovableTemporaryFolder(FileSystem& fs, const Text& folder);

// Removes `folder` with everything in it when isRemovableTemporaryFolder
// holds, else leaves it alone. True when it was removed.
bool removeTemporaryFolder(FileSystem& fs, const Text& folder);

// Deletes the run's data folder with everything in it when it is a folder
// of the kind createFreshFolder makes (removeTemporaryFolder) and not the
// program's own folder, in any case (test mode). Any other data folder
// (empty, the own folder, one a name like ".." reaches) is left alone. Best
// effort: what cannot be removed stays.
void cleanupTemporaryFiles(Platform& platform, const SetupState& state);

}  // namespace zul
