#include "install/uninstaller_builder.h"

#include <atomic>
#include <thread>

#include "config/ini_file.h"
#include "config/uninstall_ini.h"
#include "config/uninstall_record.h"
#include "config/variables.h"
#include "install/record_seal.h"
#include "install/registry_entries.h"
#include "install/version_resource.h"
#include "platform/icon_file.h"
#include "startup/setup_package.h"
#include "startup/temporary_folder.h"

namespace zul {
namespace {

namespace record = uninstall_record;

constexpr std::string_view kBuildingUninstaller = "\xB4\xB4\xBD\xA8\xD0\xB6\xD4\xD8\xB3\xCC\xD0\xF2 :";  // "创建卸载程序 :"
constexpr std::string_view kUninstallerLabel = "\xD0\xB6\xD4\xD8\xB3\xCC\xD0\xF2";                       // 卸载程序
constexpr uint16_t kCompanionResourceId = 103;

void writeRecord(FileSystem& fs, const SetupState& state) {
  const Text path = state.installDir + "\\" + Text(record::kFileName);
  const Text section(record::kSection);
  const auto put = [&](std::string_view key, const Text& value) {
    (void)writeProfileString(fs, path, section, Text(key), value);
  };
  put(record::kProductName, state.productName);
  put(record::kProductVersion, state.productVersion);
  put(record::kMainProgram, state.mainProgramName);
  put(record::kInstallFolder, state.installDir);
  put(record::kShortcutCount, std::to_string(state.shortcutList.size()));
  for (size_t i = 0; i < state.shortcutList.size(); ++i) {
    if (!state.shortcutList[i].removeAtUninstall) continue;
    put(Text(record::kShortcutPrefix) + std::to_string(i + 1), shortcutRecordValue(state.shortcutList[i]));
  }
}

void writeRegistration(Registry& registry, const SetupState& state) {
  const Text key = Text(record::kRegistrationKey) + state.productName;
  const auto text = [&](const char* name, const Text& value) {
    (void)registry.setValue(RegistryRoot::kLocalMachine, key, name, RegistryValueType::kString, value);
  };
  const auto binary = [&](std::string_view name, const Bytes& value) {
    (void)registry.setValue(RegistryRoot::kLocalMachine, key, Text(name), RegistryValueType::kBinary, value);
  };
  const Text uninstaller = state.installDir + "\\" + Text(record::kUninstallerName);
  text("DisplayIcon", state.installDir + "\\" + state.mainProgramName);
  text("banquan", state.companyName);
  text("DisplayName", state.productName + " " + state.productVersion);
  text("DisplayVersion", state.productVersion);
  text("UninstallString", uninstaller);
  // A deployment tool removes the product without questions through this.
  text("QuietUninstallString", "\"" + uninstaller + "\" -hp");
  text("MainExe", state.mainProgramName);
  binary(record::kSmallImageValue, state.smallInterfaceImage);
  binary(record::kLargeImageValue, state.largeInterfaceImage);
  text("Publisher", state.companyName);
}

}  // namespace

Text shortcutRecordValue(const ShortcutRecord& shortcut) {
  Text value;
  for (const Bytes& location : splitBytes(shortcut.location, kListSeparator)) {
    value += normalisePath(location) + "\\" + shortcut.name + ".lnk" + Text(kListSeparator);
  }
  return value;
}

void runPacker(UninstallerServices& services, const SetupState& state, const Text& file, bool pack) {
  if (state.packerImage.empty()) return;
  Platform& p = services.platform;
  // A folder of this run alone, and a copy that cannot change until the
  // packer has run: a program planted under the packer's name would
  // otherwise run in its place, with this program's rights.
  const Text folder = createFreshFolder(p);
  if (folder.empty()) return;
  const Text packer = folder + "upx1.exe";
  if (auto locked = writeLockedFile(p.fs, packer, state.packerImage)) {
    const Text command = "\"" + packer + "\" " + (pack ? "--no-color -q -1" : "-d -q") + " \"" + file + "\"";
    std::atomic<bool> done{false};
    std::thread worker([&] {
      services.processes.createProcess(command, WindowState::kHidden, ProcessWait::kUntilExit);
      done = true;
    });
    while (!done) p.system.waitWithMessages(50);
    worker.join();
  }
  removeTree(p.fs, folder);
}

int replaceIconGroup(UninstallerServices& services, const Text& iconFile, const Text& exe, const Text& groupName,
                     uint16_t language) {
  const Bytes icon = readWholeFile(services.platform.fs, iconFile);
  if (icon.empty()) return 0;
  IconDirectory icons;
  if (!readIconFile(icon, &icons)) return -1;
  std::vector<ResourceChange> changes;
  uint16_t id = 0;
  for (IconEntry& entry : icons.entries) {
    entry.id = ++id;
    changes.push_back({{kResourceTypeIcon, {}}, {id, {}}, language, Bytes(entry.image)});
  }
  changes.push_back({{kResourceTypeGroupIcon, {}}, {0, groupName}, language, iconGroupBytes(icons)});
  return services.resources.apply(exe, changes) ? 1 : -1;
}

bool putDataResource(UninstallerServices& services, const Text& exe, std::string_view data, const Text& type,
                     uint16_t name) {
  return services.resources.apply(exe, {{{0, type}, {name, {}}, 0, Bytes(data)}});
}

void generateUninstaller(UninstallerServices& services, SetupState& state, Text& installedFileList) {
  Platform& p = services.platform;
  const Text uninstaller = state.installDir + "\\" + Text(record::kUninstallerName);
  const Text recordPath = state.installDir + "\\" + Text(record::kFileName);

  // An earlier install's record keeps the keys this one does not rewrite,
  // and the seal at the end vouches for all of it: it is carried over only
  // when it is the record that install sealed, not one someone wrote into
  // the folder since.
  Bytes earlier;
  if (readUninstallIni(p.fs, recordPath, &earlier) != UninstallIniStatus::kMissing &&
      !isSealedRecord(p.registry, state.productName, earlier)) {
    p.fs.removeFile(recordPath);
  }
  writeRecord(p.fs, state);
  // Without a name the values would land in the list key itself, among
  // every other product's keys.
  if (!state.productName.empty()) writeRegistration(p.registry, state);
  if (services.reportAction) services.reportAction(Text(kBuildingUninstaller) + uninstaller);

  SectionReader io(p.fs);
  Bytes stub = readStubPart(io, p.system.ownPath(), kPackageModeOpen);
  // A program without appended sections is all stub (a test run of the bare
  // stub); an empty uninstaller would be no program at all.
  if (stub.empty()) stub = readWholeFile(p.fs, p.system.ownPath());
  writeWholeFile(p.fs, uninstaller, stub);
  runPacker(services, state, uninstaller, false);

  const Text iconFolder = p.fs.tempFolder() + "zul_dll";
  p.fs.createDirectory(iconFolder);
  const Text iconFile = iconFolder + "\\" + state.productName + ".ico";
  writeWholeFile(p.fs, iconFile, state.uninstallerIcon);
  replaceIconGroup(services, iconFile, uninstaller, "DEFAULT_ICON", 0);
  putDataResource(services, uninstaller, state.uninstallerData, "UNINST_DAT", kCompanionResourceId);

  VersionTexts texts;
  texts.company = Text(kUninstallerLabel);
  texts.rightsNotice = Text(kUninstallerLabel);
  texts.description = state.productName;
  texts.productName = state.productName;
  setVersionInfo(p.fs, services.resources, services.codec, uninstaller, texts);
  appendPackageMode(p.fs, uninstaller, kUninstallerMode);

  installedFileList += recordPath + "\r\n" + uninstaller;
  runPacker(services, state, uninstaller, true);
  setBlock(p.fs, recordPath, Text(record::kFileListBlock), installedFileList);
}

}  // namespace zul
