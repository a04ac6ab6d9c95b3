/*
 * Writes the install's shortcuts and provides the folder tree helpers shared with the uninstaller.
 * createShortcuts may pin the main program, resolves the desktop, program group and quick-launch
 * folders, then for each record and location creates the folder, skips unticked components and
 * writes links through createShellLink; it ends by running removeEmptyTree on the program group.
 * The tree helpers share kMaxFolderDepth and isLinkedFolder so that junctions are never walked
 * into, and removeEmptyTree calls treeHasFiles before removeFoldersBelow so that it only ever
 * removes folders.
 */
#include "install/shortcuts.h"

#include "config/package_config.h"
#include "config/uninstall_record.h"
#include "config/variables.h"

namespace zul {
namespace {

constexpr int kDesktopFolder = 3;   // CSIDL_DESKTOPDIRECTORY
constexpr int kProgramsFolder = 6;  // CSIDL_PROGRAMS

// Returns at the first file found; too deep a tree or a linked folder counts as holding files so
// that callers keep it.
bool treeHasFilesBelow(FileSystem& fs, const Text& folder, int depth) {
  if (depth > kMaxFolderDepth || isLinkedFolder(fs, folder)) return true;
  for (const DirEntry& entry : fs.list(folder)) {
    if (!entry.isDirectory) return true;
    if (treeHasFilesBelow(fs, withTrailingSlash(folder) + entry.name, depth + 1)) return true;
  }
  return false;
}

// Post-order: each child's subfolders go before the child; files are passed over, since the caller
// has already found none.
void removeFoldersBelow(FileSystem& fs, const Text& folder) {
  for (const DirEntry& entry : fs.list(folder)) {
    if (!entry.isDirectory) continue;
    const Text child = withTrailingSlash(folder) + entry.name;
    removeFoldersBelow(fs, child);
    fs.removeDirectory(child);
  }
}

// A linked child is listed but not descended into, and each child is pushed after its own
// subfolders; `folder` comes without a trailing "\".
void listBelow(FileSystem& fs, const Text& folder, int depth, std::vector<Text>* out) {
  if (depth > kMaxFolderDepth) return;
  for (const DirEntry& entry : fs.list(folder)) {
    if (!entry.isDirectory) continue;
    const Text child = folder + "\\" + entry.name;
    if (!isLinkedFolder(fs, child)) listBelow(fs, child, depth + 1, out);
    out->push_back(child);
  }
}

// Called on a path with its trailing "\" removed, so "C:\" arrives here as "C:".
bool isDriveRoot(const Text& path) { return path.size() == 2 && path[1] == ':'; }

}  // namespace

bool isLinkedFolder(FileSystem& fs, const Text& folder) {
  uint32_t attributes = 0;
  // A folder whose attributes cannot be read counts as not linked.
  return fs.getAttributes(withoutTrailingSlash(folder), &attributes) && (attributes & kAttributeReparsePoint) != 0;
}

bool createShellLink(FileSystem& fs, ShellLinks& links, Text& linkPath, const Text& target, const Text& arguments,
                     const Text& icon, bool iconGiven, const Text& description) {
  // ".lnk" anywhere counts, so "a.lnk.bak" gets nothing appended.
  if (asciiLower(linkPath).find(".lnk") == Text::npos) linkPath += ".lnk";
  if (fs.exists(linkPath)) fs.removeFile(linkPath);

  // Split with GBK awareness so a trail byte 0x5C is not taken for "\"; "C:\App\a.exe" gives the
  // working folder "C:\App\".
  const std::vector<Text> parts = splitGbk(target, '\\');
  if (parts.size() < 2) return false;
  ShellLinkFields fields;
  for (size_t i = 0; i + 1 < parts.size(); ++i) fields.workingFolder += parts[i] + "\\";
  fields.target = target;
  fields.iconLocation = iconGiven ? icon : target + ",0";
  fields.description = description;
  fields.arguments = arguments;
  return links.createLink(linkPath, fields);
}

Text quickLaunchFolder(FileSystem& fs, SpecialFolders& folders) {
  const Text profile = folders.environment("userprofile");
  const Text current = profile + "\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
  if (fs.isDirectory(current)) return current;
  return profile + "\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch";
}

bool treeHasFiles(FileSystem& fs, const Text& folder) { return treeHasFilesBelow(fs, folder, 0); }

bool removeEmptyTree(FileSystem& fs, const Text& folder) {
  const Text path = withoutTrailingSlash(folder);
  if (path.empty() || isDriveRoot(path)) return false;
  // For a path that is not a folder, the result is true only when nothing at all exists there; a
  // file of that name gives false.
  if (!fs.isDirectory(path)) return !fs.exists(path);
  if (treeHasFiles(fs, path)) return false;
  removeFoldersBelow(fs, path);
  // A failed removal still reports success when the folder has vanished anyway.
  return fs.removeDirectory(path) || !fs.exists(path);
}

std::vector<Text> listFoldersDepthFirst(FileSystem& fs, const Text& folder) {
  std::vector<Text> out;
  listBelow(fs, withoutTrailingSlash(folder), 0, &out);
  return out;
}

void makeFolders(FileSystem& fs, const Text& folder) {
  const std::vector<Text> parts = splitGbk(withoutTrailingSlash(folder), '\\');
  Text prefix;
  for (size_t i = 0; i < parts.size(); ++i) {
    prefix += (i == 0 ? "" : "\\") + parts[i];
    // The drive ("C:") and the empty leading parts of "\\server\share"
    // are not folders to create.
    if (i > 0 && !parts[i].empty() && !fs.isDirectory(prefix)) fs.createDirectory(prefix);
  }
}

void createShortcuts(Platform& platform, ShellLinks& links, SpecialFolders& folders, SetupState& state,
                     const ComponentChoices& components, const std::function<void(const Text&)>& reportAction) {
  FileSystem& fs = platform.fs;
  // The epsilon keeps a version reported as just under 6.0 from floating-point error counting as
  // 6.0.
  if (components.quickLaunch && !state.mainProgramName.empty() && systemVersion(folders) >= 6.0 - 1e-7) {
    links.pinToTaskbar(state.installDir, state.mainProgramName, true);
  }

  // The desktop is normalised because each location is normalised before it is compared against
  // it.
  const Text desktop = normalisePath(specialFolder(folders, kDesktopFolder));
  const Text programs = specialFolder(folders, kProgramsFolder);
  const Text programGroup = programs + state.productName;
  const Text quickLaunch = quickLaunchFolder(fs, folders);

  for (ShortcutRecord& record : state.shortcutList) {
    // Decided once per record: its first link rewrites the file to
    // "uninst.exe", which does not exist yet, and its other locations still
    // get their links.
    const bool forUninstaller = record.target == kUninstallerPlaceholder && state.makeUninstaller == 1;
    for (const Text& location : splitBytes(record.location, kListSeparator)) {
      if (location.empty()) continue;  // a trailing "，" names no folder
      const Text folder = normalisePath(location);
      Text linkPath = folder + "\\" + record.name;
      // The folder is created before the component check, so an unticked location still gets its
      // folder.
      makeFolders(fs, folder);

      if ((folder == desktop && !components.desktop) || (folder == programGroup && !components.programGroup) ||
          (folder == quickLaunch && !components.quickLaunch)) {
        continue;
      }

      if (forUninstaller) {
        // After this rewrite the target is "uninst.exe", which does not exist yet, so the ordinary
        // branch below skips it; the link is written only here, without a report line.
        record.target = uninstall_record::kUninstallerName;
        // The uninstaller is generated later; its link is written now.
        const Text target = state.installDir + "\\" + record.target;
        const bool iconGiven = !record.icon.empty();
        // A copy, since createShellLink appends ".lnk" in place and `linkPath` is still used
        // below.
        Text uninstallerLink = linkPath;
        createShellLink(fs, links, uninstallerLink, target, record.arguments,
                        iconGiven ? state.installDir + "\\" + record.icon : Text(), iconGiven, record.description);
      }

      const Text target = state.installDir + "\\" + record.target;
      // A missing target gives neither a report line nor a link.
      if (!fs.exists(target)) continue;
      reportAction(Text(kCreateShortcutPrefix) + linkPath);
      const Text icon = record.icon.empty() ? Text() : state.installDir + "\\" + record.icon;
      // iconGiven is always true here, so an empty icon stays empty rather than falling back to
      // target + ",0".
      createShellLink(fs, links, linkPath, target, record.arguments, icon, true, record.description);
    }
  }

  // A program group that received no shortcut goes again. Shortcuts in its
  // subfolders keep it; an empty product name would name the whole
  // programs folder.
  if (!programs.empty() && !state.productName.empty()) removeEmptyTree(fs, programGroup);
}

}  // namespace zul
