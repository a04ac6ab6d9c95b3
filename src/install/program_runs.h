// The package's program runs: the commands run after extraction, the
// recording of the uninstall commands in "uninst.ini", and the command
// starter that the uninstaller uses as well.
#pragma once

#include <functional>
#include <string_view>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/special_folders.h"
#include "startup/setup_state.h"

namespace zul {

// "运行程序: ", the action line shown before each run.
inline constexpr std::string_view kRunProgramPrefix = "\xD4\xCB\xD0\xD0\xB3\xCC\xD0\xF2: ";

// How runCommand starts a command.
struct CommandLaunch {
  // A program path with a drive letter goes to the shell's "open" verb (so
  // a document opens in its program); anything else is a process command
  // line.
  bool throughShell = false;
  Text commandLine;  // process: the whole command as given
  Text file;         // shell: the program part, double quotes removed
  Text parameters;   // shell: the text after the separating space
};

// Splits `command` the way runCommand does. The separating space is the
// first space, or, when the command begins with a double quote, the first
// space after the next double quote (no space there: none). The program is
// the text before it, the parameters the text after it.
CommandLaunch parseCommand(std::string_view command);


// Where a program that a package command names without a drive letter is
// looked for, in this order. The system itself would look in the running
// program's folder (a download or temporary folder) and the current folder
// first, where anyone may have put a program of that name.
struct ProgramFolders {
  Text installDir;
  Text systemFolder;   // may be empty
  Text windowsFolder;  // may be empty
};

// `command` with its program, when that has no drive letter and is no
// "\\server" path, replaced by the quoted full path of the first existing
// file of that name in `folders` (".exe" appended to a name without an
// extension, as the system does; a name starting with "\" is taken on the
// install folder's drive). Unchanged when the program has a drive letter;
// empty when no folder holds it (the command is then not run).
Text resolveCommand(FileSystem& fs, const Text& command, const ProgramFolders& folders);

// Starts `command` (parsed by parseCommand) with its window hidden or
// shown, waiting for the program to end when `waitForExit`, else at most
// 1,000 ms until it is ready for input (process) or not at all (shell). A
// process command is resolved in `folders` first (resolveCommand). False
// when it could not be started, its program was not found or the command
// is empty.
bool runCommand(FileSystem& fs, ProcessRunner& runner, const Text& command, const ProgramFolders& folders,
                bool hideWindow, bool waitForExit);

// Shows one current-action line (the install sequence's reportAction).
using ActionReporter = std::function<void(const Text& line)>;

// Runs every entry of `state.runAfterExtract` in order: reports "运行程序: "
// and the entry's file, then runs the file as written when its "是否外部运行"
// is "真", else the file inside `installDir` (the folder quoted so that
// spaces in it do not split the command), with "%InstallPath%" replaced by
// `installDir` and the program resolved (resolveCommand; `installDir` and
// the system and Windows folders of `folders`). Then, when `installDir` +
// "\uninst.ini" exists and `state.runAtUninstall` is not empty, writes that
// list to the file's section "卸载时运行命令" for the uninstaller. Failures are
// passed over.
void runAfterInstall(Platform& platform, ProcessRunner& runner, SpecialFolders& folders, const SetupState& state,
                     const Text& installDir, const ActionReporter& reportAction);

}  // namespace zul
