// Start-up: the role decision and the filling of SetupState.
#pragma once

#include <functional>

#include "platform/platform.h"
#include "startup/setup_package.h"
#include "startup/setup_state.h"
#include "startup/temporary_folder.h"

namespace zul {

// What start-up needs beyond the platform. Every hook may be left empty:
// tests leave out what they do not exercise.
struct StartupServices {
  explicit StartupServices(Platform& p) : platform(p) {}

  Platform& platform;
  // Extracts `archive` into `destination` with `password`; true on success.
  std::function<bool(const Text& archive, const Text& destination, const Text& password)> extractArchive;
  // Lower-case hexadecimal MD5 of the bytes.
  std::function<Text(std::string_view)> md5Hex;
  // Expands the package's variables in the data folder's files and builds
  // the uninstaller's companion block.
  std::function<void(SetupState&)> expandVariables;
  // Retries and chunk sizes of the section readers.
  int emptyFileRetries = 50;
  uint64_t sectionChunk = kSectionChunk;
};

// Decides the role from the arguments and the package-mode section and, for
// an installer, takes the package apart: configuration into a new data
// folder, where the payload lies, volume check, switches, variables. A
// missing volume ends the process (ExitCode::kMissingVolume), a damaged
// package too (kPackageDamaged; see preparePackage), each after a message
// unless the install is silent and after removing the data folder.
RunMode determineRunMode(StartupServices& services, SetupState& state);

// Installer start-up steps that follow the role decision: the configuration
// archive into a folder created fresh (createFreshFolder), the payload's
// place and the volumes. Called by determineRunMode. The package is damaged,
// and the process ends, when the file has no configuration section (outside
// test mode), the configuration cannot be extracted, or its product name is
// neither empty nor one plain folder name (isPlainFolderName).
void preparePackage(StartupServices& services, SetupState& state);

// Fills `state` for the role. A run without package data that asks for
// silence ("-hp") ends at once with ExitCode::kPackageDamaged. In the
// uninstaller's first stage: reads "uninst.ini" beside the program
// (bounded), restores the companion files into a folder created fresh,
// writes its copy there, checks it and starts it with the program's own
// folder (where the record lies; never the record's "卸载路径") and "卸载",
// then ends the process: exit code 0 without a product
// name; kUninstallerDamaged for a refused record, missing companion data or
// a product name that is not one plain folder name; kUninstallFailed when
// the copy cannot be made, checked or started; with "-hp", the copy's exit
// code. In the second stage the data folder is the folder the program lies
// in when that is a removable temporary folder, else empty. Returns the
// program's first icon as .ico bytes (may be empty).
Bytes startup(StartupServices& services, SetupState& state);

}  // namespace zul
