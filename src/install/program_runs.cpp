/*
 * Turns a package command string into either a shell "open" of a drive-letter path or a process
 * command line, and starts it. parseCommand picks the mode; resolveCommand finds a drive-less
 * program in the install, system and Windows folders. runCommand joins the two and hands the
 * launch to the ProcessRunner. runAfterInstall builds each after-extract command from SetupState,
 * runs it through runCommand, and then copies the uninstall run list into the record file's
 * section.
 */
#include "install/program_runs.h"

#include <algorithm>
#include <string>

#include "config/ini_file.h"
#include "config/package_config.h"
#include "config/uninstall_record.h"
#include "config/variables.h"

namespace zul {
namespace {

// Drops every double quote, not only the outer pair, so "\"C:\\App\"\\x.exe" becomes C:\App\x.exe.
Text withoutQuotes(std::string_view text) {
  Text out;
  for (char c : text) {
    if (c != '"') out.push_back(c);
  }
  return out;
}


// The separating space of `command`: the first space, or, when the command
// begins with a double quote, the first space after the next double quote.
// Spaces and double quotes are ASCII and never the trail byte of a GBK
// character, so a byte search finds only real separators.
size_t separatingSpace(std::string_view command) {
  // An unclosed leading quote falls through to the first space, so "\"C:\\a b.exe" splits into
  // "\"C:\\a" and "b.exe".
  if (!command.empty() && command.front() == '"') {
    const size_t closing = command.find('"', 1);
    if (closing != std::string_view::npos) return command.find(' ', closing);
  }
  return command.find(' ');
}

}  // namespace

CommandLaunch parseCommand(std::string_view command) {
  const bool quoted = !command.empty() && command.front() == '"';
  const size_t space = separatingSpace(command);

  Text program;
  CommandLaunch launch;
  if (space == std::string_view::npos) {
    program = Text(command);
  } else {
    program = Text(command.substr(0, space));
    if (!quoted) program = '"' + program + '"';
    launch.parameters = Text(command.substr(space + 1));
  }
  const Text bare = withoutQuotes(program);
  // The drive letter is checked on the unquoted program. A "\\server" path or a bare name such as
  // notepad.exe therefore takes the process branch.
  launch.throughShell = bare.size() >= 2 && bare[1] == ':';
  if (launch.throughShell) {
    launch.file = bare;
  } else {
    // The process branch keeps the command exactly as given and clears the parameters, because
    // resolveCommand re-splits the command itself.
    launch.commandLine = Text(command);
    launch.parameters.clear();
  }
  return launch;
}

Text resolveCommand(FileSystem& fs, const Text& command, const ProgramFolders& folders) {
  const size_t space = separatingSpace(command);
  const Text program = withoutQuotes(std::string_view(command).substr(0, space));
  // The rest starts with the separating space, so the quoted path and the rest join without adding
  // one: "cmd /c echo x" gives rest " /c echo x".
  const Text rest = space == Text::npos ? Text() : command.substr(space);
  // Commands with no program, a drive letter or a "\\" server path come back unchanged and are
  // never looked up.
  if (program.empty() || (program.size() >= 2 && program[1] == ':') || program.compare(0, 2, "\\\\") == 0) {
    return command;
  }
  const Text name = fileNameOf(program);
  // Only the file name part is checked for a dot, so "bin\\run.exe" keeps its name while "cmd"
  // becomes "cmd.exe".
  const Text withExtension = name.find('.') == Text::npos ? program + ".exe" : program;
  std::vector<Text> candidates;
  // A program starting with a single backslash is rooted on the install folder's drive. When that
  // folder has no drive letter, there is no candidate and the result is empty.
  if (program.front() == '\\') {
    if (folders.installDir.size() >= 2 && folders.installDir[1] == ':') {
      candidates.push_back(folders.installDir.substr(0, 2) + withExtension);
    }
  } else {
    // Folders that are empty or not absolute are skipped, so an empty system folder adds no
    // candidate.
    for (const Text& folder : {folders.installDir, folders.systemFolder, folders.windowsFolder}) {
      if (isAbsolutePath(folder)) candidates.push_back(withTrailingSlash(folder) + withExtension);
    }
  }
  for (const Text& candidate : candidates) {
    // The first existing file wins, and directories do not count. With the install folder C:\App,
    // "tool.exe /a" becomes "\"C:\\App\\tool.exe\" /a" even when the system folder holds a
    // tool.exe too.
    if (fs.exists(candidate) && !fs.isDirectory(candidate)) return "\"" + candidate + "\"" + rest;
  }
  return {};
}

bool runCommand(FileSystem& fs, ProcessRunner& runner, const Text& command, const ProgramFolders& folders,
                bool hideWindow, bool waitForExit) {
  if (command.empty()) return false;
  const CommandLaunch launch = parseCommand(command);
  const WindowState window = hideWindow ? WindowState::kHidden : WindowState::kNormal;
  if (launch.throughShell) return runner.shellOpen(launch.file, launch.parameters, window, waitForExit);
  const Text resolved = resolveCommand(fs, launch.commandLine, folders);
  if (resolved.empty()) return false;
  // Without waitForExit, a process start waits only until the program is ready for input.
  return runner.createProcess(resolved, window, waitForExit ? ProcessWait::kUntilExit : ProcessWait::kUntilReady);
}

void runAfterInstall(Platform& platform, ProcessRunner& runner, SpecialFolders& folders, const SetupState& state,
                     const Text& installDir, const ActionReporter& reportAction) {
  const RunList& runs = state.runAfterExtract;
  // The four parallel lists may differ in length. Only the index range all of them cover is run.
  const size_t count = std::min({runs.external.size(), runs.file.size(), runs.hideWindow.size(), runs.waitForExit.size()});
  const ProgramFolders search{installDir, folders.systemFolder(), folders.windowsFolder()};
  for (size_t i = 0; i < count; ++i) {
    if (reportAction) reportAction(Text(kRunProgramPrefix) + runs.file[i]);
    // A non-external file is placed after the quoted install folder. For C:\Program Files\App and
    // "setup.exe /q" this gives "\"C:\\Program Files\\App\"\\setup.exe /q", which parseCommand
    // opens through the shell with the parameters "/q".
    Text command = isTrue(runs.external[i]) ? runs.file[i] : '"' + installDir + "\"\\" + runs.file[i];
    // The variable is replaced after the command is built, and the test shows the match is
    // case-sensitive.
    command = replaceAll(command, kInstallPathVariable, installDir);
    runCommand(platform.fs, runner, command, search, runs.hideWindow[i], runs.waitForExit[i]);
  }

  const Text record = installDir + "\\" + Text(uninstall_record::kFileName);
  const RunList& uninstall = state.runAtUninstall;
  const size_t uninstallCount = std::min({uninstall.external.size(), uninstall.file.size(),
                                          uninstall.hideWindow.size(), uninstall.waitForExit.size()});
  // The uninstall list is written only into a record the install already created. Without that
  // file nothing is written.
  if (uninstallCount == 0 || !platform.fs.exists(record)) return;
  const Text section(keys::kRunAtUninstallSection);
  const auto write = [&](std::string_view key, const Text& value) {
    (void)writeProfileString(platform.fs, record, section, Text(key), value);
  };
  const auto flag = [](bool value) { return Text(value ? kTrue : kFalse); };
  // Keys are numbered from 1. The count key is written on every pass with the same value, and the
  // boolean flags are stored as the kTrue and kFalse texts.
  for (size_t j = 0; j < uninstallCount; ++j) {
    const Text number = std::to_string(j + 1);
    write(keys::kCountKey, std::to_string(uninstallCount));
    write(Text(keys::kRunExternal) + number, uninstall.external[j]);
    write(Text(keys::kRunFile) + number, uninstall.file[j]);
    write(Text(keys::kRunHideWindow) + number, flag(uninstall.hideWindow[j]));
    write(Text(keys::kRunWaitForExit) + number, flag(uninstall.waitForExit[j]));
  }
}

}  // namespace zul
