// The uninstaller's run: ask the plug-ins, read what the install recorded,
// run the package's uninstall commands, then remove the product.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "install/program_runs.h"
#include "platform/process_runner.h"
#include "uninstall/removal.h"

namespace zul {

// Drops the paths a plug-in asked to keep. A keep entry is relative to
// `installDir`; when it names an existing folder, every path containing that
// folder's full path (any letter case) is dropped, else only the path equal
// to it. Order is kept.
std::vector<Text> filterKeepList(FileSystem& fs, const std::vector<Text>& paths, const std::vector<Text>& keep,
                                 const Text& installDir);

// Runs `commands` (section "卸载时运行命令" of the record) in order, at most
// 999: "%InstallPath%" replaced by `folders.installDir`; a command not
// marked "真" as external runs inside the install folder; a program named
// without a drive letter is resolved in `folders` (resolveCommand).
void runUninstallCommands(FileSystem& fs, ProcessRunner& runner, const RunList& commands,
                          const ProgramFolders& folders);

struct UninstallServices {
  Platform& platform;
  ProcessRunner& processes;
  // Delivers an event text to the plug-ins; their answers, one per module.
  std::function<std::vector<int>(const Text& event)> notifyPlugins;
  // Removes files, shortcuts, registry entries and folders.
  std::function<void(const UninstallRecordContents& record)> remove;
  // One line of the uninstall page's list.
  std::function<void(const Text& line)> reportLine;
  // The page changes to its progress look once the plug-ins let the run
  // begin, before its first line.
  std::function<void()> showProgress;
  // Paths relative to the install folder that the plug-ins asked to keep.
  const std::vector<Text>* keepList = nullptr;
  // The system and Windows folders, where commands are looked for after
  // the install folder; without them only the install folder is searched.
  SpecialFolders* folders = nullptr;
};

enum class UninstallOutcome {
  kRemoved,
  kVetoed,          // a plug-in answered 1 before anything was touched
  kRecordRefused,   // "uninst.ini" is too large or unreadable: nothing was touched
  kRecordMismatch,  // the record is not the sealed one: only files inside the
                    // install folder were removed
};

// The run, with `installDir` already normalised: asks the plug-ins (an
// answer of 1 stops it before anything is touched), reads the record once
// (readUninstallIni), narrows its file list by the keep list, runs the
// uninstall commands, removes, and tells the plug-ins it is done.
//
// Only a record the install sealed (isSealedRecord) whose "卸载路径" names
// `installDir` is trusted with commands, the registry, shortcuts and files
// outside the install folder. Any other record (changed, or written before
// installs sealed their records) is confined to its install folder
// (confineToInstallFolder): no command runs and only recorded files inside
// `installDir` and the folders left empty there are removed.
UninstallOutcome runUninstall(UninstallServices& services, const Text& installDir);

// Event texts for the plug-ins, before and after the removal.
inline constexpr std::string_view kUninstallStarting =
    "\xCF\xFB\xCF\xA2\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "2000\r\n\xB2\xCE\xCA\xFD\xD2\xBB\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "1\r\n";  // 消息，整数型，2000 / 参数一，整数型，1
inline constexpr std::string_view kUninstallFinished =
    "\xCF\xFB\xCF\xA2\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "2000\r\n\xB2\xCE\xCA\xFD\xD2\xBB\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "2\r\n";  // 消息，整数型，2000 / 参数一，整数型，2

}  // namespace zul
