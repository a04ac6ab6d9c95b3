/*
 * Removes an installed product following what its uninst.ini recorded. parseUninstallRecord turns
 * the file's bytes into an UninstallRecordContents; confineToInstallFolder can narrow an untrusted
 * record to files really inside the install folder; removeInstalledProduct then deletes in a fixed
 * sequence, reporting each action on a RemovalView before trying it. Deleting a recorded file or
 * shortcut goes through mayDelete, which refuses one below the install folder that is reached
 * through a linked folder. isSystemFolder keeps the walk for emptied folders away from drive roots
 * and system folders.
 */
#include "uninstall/removal.h"

#include "config/data_block.h"
#include "config/ini_file.h"
#include "config/package_config.h"
#include "config/uninstall_record.h"
#include "config/variables.h"
#include "install/shortcuts.h"

namespace zul {
namespace {

namespace names = uninstall_record;

constexpr int kDesktopFolder = 3;
constexpr int kProgramsFolder = 6;
constexpr std::string_view kLineBreak = "\r\n";
// Joined after the first three characters of the programs folder, a drive root such as "D:\", to
// reach the same group under the all-users start menu.
constexpr std::string_view kAllUsersPrograms = "ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";

void deleteRecordedFile(FileSystem& fs, const Text& path) {
  // The attributes are set to archive alone first, so a read-only attribute does not stand in the
  // way of the removal.
  fs.setAttributes(path, kAttributeArchive);
  fs.removeFile(path);
}

// True when `path` names something below `folder` (a folder with a drive),
// by its text.
bool isBelow(const Text& folder, const Text& path) {
  // The trailing slash stops a sibling with a longer name from matching: with folder "C:\App" the
  // prefix is "C:\App\", so "C:\AppData\c.txt" is not below it. Requiring a longer path excludes
  // the folder itself and "C:\App\"; a folder without a drive colon is never a parent.
  const Text prefix = withTrailingSlash(folder);
  return folder.find(':') != Text::npos && path.size() > prefix.size() &&
         asciiLower(path.substr(0, prefix.size())) == asciiLower(prefix);
}

// True when `path` names a file below `folder` and no folder on the way,
// `folder` itself included, is a junction or symbolic link: the file is
// then really there and not elsewhere.
bool liesInside(FileSystem& fs, const Text& folder, const Text& path) {
  if (!isBelow(folder, path)) return false;
  const Text prefix = withTrailingSlash(folder);
  // splitGbk is used so that a 0x5C trail byte of a double-byte character is not taken as a
  // separator.
  const std::vector<Text> parts = splitGbk(path.substr(prefix.size()), '\\');
  Text at = withoutTrailingSlash(folder);
  // Each folder is checked before the next part is added, starting with `folder` itself, so for
  // "C:\App\sub\b.txt" the checks are "C:\App" then "C:\App\sub"; an empty part (a doubled "\") or
  // a "." or ".." part refuses the path outright.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return false;
    if (isLinkedFolder(fs, at)) return false;
    at += "\\" + parts[i];
  }
  return true;
}

// A recorded file outside the install folder, or one really inside it: a
// junction someone planted in the install folder would lead the deletion
// to another folder's file of the same name.
bool mayDelete(FileSystem& fs, const Text& installDir, const Text& path) {
  return !isBelow(installDir, path) || liesInside(fs, installDir, path);
}

// The pieces between separators; a separator at the very end adds none.
std::vector<Text> splitList(std::string_view text, std::string_view separator) {
  std::vector<Text> pieces;
  if (text.empty()) return pieces;
  // A non-empty text gives at least one piece, so back() is safe; for "a\r\n\r\nb\r\n" the pieces
  // are "a", "", "b" and a last "", which is dropped.
  pieces = splitBytes(text, separator);
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

}  // namespace

UninstallRecordContents parseUninstallRecord(std::string_view file, const Text& installDir) {
  UninstallRecordContents record;
  record.installDir = installDir;
  // An empty file still yields a record that carries the install folder, with every other field
  // empty.
  if (file.empty()) return record;

  const IniDocument ini(file);
  record.productName = profileValue(ini, names::kSection, names::kProductName);
  record.mainProgramName = profileValue(ini, names::kSection, names::kMainProgram);
  record.recordedInstallDir = profileValue(ini, names::kSection, names::kInstallFolder);
  record.commands = readRunList(ini, keys::kRunAtUninstallSection);
  record.paths = splitList(textUpToNul(findDataBlock(file, names::kFileListBlock)), kLineBreak);
  record.registryEntries = splitList(textUpToNul(findDataBlock(file, names::kRegistryRemovalBlock)), kLineBreak);

  // A missing or non-numeric count gives a value of 0 or less, so the loop does not run; a missing
  // numbered key gives an empty value and therefore no pieces.
  const int32_t count = std::min(toInt(profileValue(ini, names::kSection, names::kShortcutCount)), kMaxShortcutRecords);
  for (int32_t i = 1; i <= count; ++i) {
    const Text value = profileValue(ini, names::kSection, Text(names::kShortcutPrefix) + std::to_string(i));
    for (Text& piece : splitList(value, kListSeparator)) record.shortcutFiles.push_back(std::move(piece));
  }
  return record;
}

UninstallRecordContents confineToInstallFolder(FileSystem& fs, const UninstallRecordContents& record) {
  // Only the two folder fields and the kept paths are copied; every other field keeps its default,
  // so the removal reaches no name, registry entry, shortcut or command from an untrusted record.
  UninstallRecordContents confined;
  confined.installDir = record.installDir;
  confined.recordedInstallDir = record.recordedInstallDir;
  for (const Text& path : record.paths) {
    if (liesInside(fs, record.installDir, path)) confined.paths.push_back(path);
  }
  return confined;
}

bool deleteRegistryItem(Registry& registry, RegistryRoot root, const Text& path) {
  if (path.empty()) return false;
  const size_t split = lastSeparatorGbk(path);
  const Text key = split == Text::npos ? Text() : path.substr(0, split);
  const Text value = split == Text::npos ? path : path.substr(split + 1);
  // The key is tried only when deleting the value fails, so an item that names both a value and a
  // key needs two calls. Without a "\" the key is empty and the whole path is the value name.
  return registry.deleteValue(root, key, value) || registry.deleteKey(root, path);
}

bool isSystemFolder(SpecialFolders& folders, const Text& folder) {
  const Text candidate = asciiLower(withoutTrailingSlash(folder));
  // A candidate of two characters or fewer is refused before any lookup.
  if (candidate.size() <= 2) return true;  // "", "C:", a bare name
  std::vector<Text> system;
  for (int number = 1; number <= 11; ++number) system.push_back(specialFolder(folders, number));
  for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "CommonProgramFiles",
                               "userprofile", "ALLUSERSPROFILE", "ProgramData", "PUBLIC", "SystemRoot"}) {
    system.push_back(folders.environment(variable));
  }
  system.push_back(folders.windowsFolder());
  system.push_back(folders.systemFolder());
  for (const Text& path : system) {
    const Text known = asciiLower(withoutTrailingSlash(path));
    if (known.empty()) continue;
    // The folder itself, or one of its parents.
    if (known == candidate || known.compare(0, candidate.size() + 1, candidate + "\\") == 0) return true;
  }
  return false;
}

void removeInstalledProduct(Platform& platform, ShellLinks& links, SpecialFolders& folders,
                            const UninstallRecordContents& record, RemovalView& view) {
  FileSystem& fs = platform.fs;
  const Text& installDir = record.installDir;
  const Text& product = record.productName;

  // The small margin keeps a version reported as 6.0 from failing the test through rounding; false
  // asks links to unpin the main program.
  if (systemVersion(folders) >= 6.0 - 1e-7 && !record.mainProgramName.empty()) {
    links.pinToTaskbar(installDir, record.mainProgramName, false);
  }

  const Text quickLaunchLink = quickLaunchFolder(fs, folders) + "\\" + product + ".lnk";
  const Text desktop = specialFolder(folders, kDesktopFolder);
  const Text desktopLink = desktop + product + ".lnk";
  const Text registration = Text(names::kRegistrationKey) + product;
  if (!product.empty()) {
    view.reportAction(Text(kDeleteFilePrefix) + quickLaunchLink);
    view.reportAction(Text(kDeleteFilePrefix) + desktopLink);
    view.reportAction(Text(kDeleteRegistryPrefix) + registration);
    // An empty desktop would leave a bare relative file name, so nothing is removed then.
    if (!desktop.empty()) fs.removeFile(desktopLink);
    deleteRegistryItem(platform.registry, RegistryRoot::kLocalMachine, registration);
    fs.removeFile(quickLaunchLink);
  }
  view.showStatus();

  for (const Text& shortcut : record.shortcutFiles) {
    view.reportAction(Text(kDeleteFilePrefix) + shortcut);
    if (mayDelete(fs, installDir, shortcut)) deleteRecordedFile(fs, shortcut);
  }

  const Text programs = specialFolder(folders, kProgramsFolder);
  // The length check makes substr(0, 3) take a whole drive root.
  if (!product.empty() && programs.size() >= 3) {
    removeEmptyTree(fs, programs + product);
    removeEmptyTree(fs, programs.substr(0, 3) + Text(kAllUsersPrograms) + product);
  }

  for (const Text& entry : record.registryEntries) {
    RegistryRoot root;
    // Entries whose text before the first "\" names no root are skipped without a report.
    if (!registryRootOf(entry, &root)) continue;
    const size_t separator = entry.find('\\');
    const Text path = separator == Text::npos ? Text() : entry.substr(separator + 1);
    if (!path.empty()) {
      view.reportAction(Text(kDeleteRegistryPrefix) + path);
      deleteRegistryItem(platform.registry, root, path);
    }
  }

  const size_t count = record.paths.size();
  // The percentage is truncated: with three paths the bar reads 33, 66, then 100; no paths means
  // no division and no report.
  for (size_t i = 1; i <= count; ++i) {
    const Text& path = record.paths[i - 1];
    view.reportAction(Text(kDeleteFilePrefix) + path);
    view.setProgress(static_cast<int>(static_cast<double>(i) / static_cast<double>(count) * 100.0));
    if (mayDelete(fs, installDir, path)) deleteRecordedFile(fs, path);
  }

  view.appendLog(Text(kRemainingFoldersLine));
  if (installDir.find(':') != Text::npos && !isSystemFolder(folders, installDir)) {
    // The list is deepest first, so a folder's children are tried before it; messages are pumped
    // between folders, and a folder with any file below it is left and not reported.
    for (const Text& folder : listFoldersDepthFirst(fs, installDir)) {
      platform.ui.pumpMessages();
      if (treeHasFiles(fs, folder)) continue;
      view.reportAction(Text(kDeleteFolderPrefix) + folder);
      removeEmptyTree(fs, folder);
    }
    // The install folder itself is tried last and without a report.
    removeEmptyTree(fs, installDir);
  }

  platform.ui.pumpMessages();
  view.setProgress(100);
}

}  // namespace zul
