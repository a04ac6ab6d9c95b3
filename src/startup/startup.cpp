#include "startup/startup.h"

#include <cstdio>

#include "config/compressed_container.h"
#include "config/data_block.h"
#include "config/ini_file.h"
#include "config/package_config.h"
#include "config/uninstall_ini.h"
#include "config/uninstall_record.h"
#include "config/variables.h"
#include "startup/command_line.h"
#include "startup/exit_code.h"
#include "startup/payload_plan.h"
#include "startup/temporary_folder.h"

namespace zul {
namespace {

namespace names = uninstall_record;

// GBK texts of this file.
constexpr std::string_view kMissingVolume = "\xC8\xB1\xC9\xD9\xB7\xD6\xBE\xED\xCE\xC4\xBC\xFE:";  // 缺少分卷文件:
constexpr std::string_view kRunFailed = "\xD4\xCB\xD0\xD0\xCA\xA7\xB0\xDC";  // 运行失败
constexpr std::string_view kInstallerSuffix = " - \xB0\xB2\xD7\xB0\xCF\xF2\xB5\xBC";  // " - 安装向导"
constexpr std::string_view kUninstallerSuffix = " - \xD0\xB6\xD4\xD8\xCF\xF2\xB5\xBC";  // " - 卸载向导"
constexpr std::string_view kBrokenUninstaller =
    "\xD0\xB6\xD4\xD8\xB3\xCC\xD0\xF2\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7\xA8\xD0\xB6\xD4\xD8\xA1\xA3";  // 卸载程序损坏，无法卸载。
constexpr std::string_view kUninstallFailed = "\xD0\xB6\xD4\xD8\xCA\xA7\xB0\xDC";  // 卸载失败
constexpr std::string_view kCopyNotRun =
    "\xCE\xDE\xB7\xA8\xD4\xDA\xC1\xD9\xCA\xB1\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xD4\xCB\xD0\xD0\xD0\xB6\xD4\xD8\xB3"
    "\xCC\xD0\xF2\xA1\xA3";  // 无法在临时文件夹中运行卸载程序。
constexpr std::string_view kDamagedPackage =
    "\xB0\xB2\xD7\xB0\xB0\xFC\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7\xA8\xB0\xB2\xD7\xB0\xA1\xA3";  // 安装包损坏，无法安装。
constexpr std::string_view kInstallFailed = "\xB0\xB2\xD7\xB0\xCA\xA7\xB0\xDC";  // 安装失败

// Companion files of the uninstaller, in the order they are stored.
constexpr std::string_view kCompanionFiles[] = {"ZULDLL_s.ini", "ZULDLL.db", "var_data.ini", "variable.ini"};

SectionReader readerFor(StartupServices& s) {
  SectionReader io(s.platform.fs);
  io.waitBeforeRetry = [&s] { s.platform.system.waitWithMessages(100); };
  io.emptyFileRetries = s.emptyFileRetries;
  io.sectionChunk = s.sectionChunk;
  return io;
}

Text ownFolder(Platform& p) { return folderOf(p.system.ownPath()); }

Text quoted(const Text& s) { return "\"" + s + "\""; }

// The end* helpers end the process (System::terminate does not return).

void endDamagedUninstaller(Platform& p, const SetupState& state) {
  // A silent uninstall has no one to close a message: its exit code tells.
  if (!isSilentUninstall(state.args)) p.ui.showMessage(Text(kBrokenUninstaller), Text(kUninstallFailed));
  p.system.terminate(static_cast<uint32_t>(ExitCode::kUninstallerDamaged));
}

// The copy could not be made or started: what was made for it goes.
void endCopyNotRun(Platform& p, const SetupState& state) {
  removeTree(p.fs, state.dataDir);
  if (!isSilentUninstall(state.args)) p.ui.showMessage(Text(kCopyNotRun), Text(kUninstallFailed));
  p.system.terminate(static_cast<uint32_t>(ExitCode::kUninstallFailed));
}

void runUninstallerFirstStage(StartupServices& s, SetupState& state) {
  Platform& p = s.platform;
  const Text own = ownFolder(p);
  Bytes record;
  const Text recordPath = withTrailingSlash(own) + Text(names::kFileName);
  if (readUninstallIni(p.fs, recordPath, &record) == UninstallIniStatus::kRefused) {
    endDamagedUninstaller(p, state);
  }
  const IniDocument ini(record);
  state.productName = profileValue(ini, names::kSection, names::kProductName);
  if (state.productName.empty()) p.system.terminate(static_cast<uint32_t>(ExitCode::kOk));
  const Bytes companions = p.system.ownResource("UNINST_DAT", 103);
  const std::vector<Bytes> parts = splitBytes(companions, kCompanionSeparator);
  // The name becomes the copy's file name and a registry key: one that is
  // not a plain folder name could lead out of its folder or key.
  if (companions.empty() || parts.size() < std::size(kCompanionFiles) || !isPlainFolderName(state.productName)) {
    endDamagedUninstaller(p, state);
  }
  // The second stage reads the record and runs the uninstall commands in
  // the folder it is given: the one this program and the record it just
  // read lie in. The record's own "卸载路径" is not taken: empty or relative
  // it would name the current drive's root or folder, and pointing
  // elsewhere it would hand the second stage a record someone put in a
  // folder open to them; the second stage trusts the record only when it
  // names this folder.
  const Text installFolder = own;

  // A folder no one could have prepared: a program planted in an existing
  // one would be started in place of the copy, with this one's rights.
  state.dataDir = createFreshFolder(p);
  if (state.dataDir.empty()) endCopyNotRun(p, state);
  for (size_t i = 0; i < std::size(kCompanionFiles); ++i) {
    writeWholeFile(p.fs, state.dataDir + Text(kCompanionFiles[i]), parts[i]);
  }
  if (s.expandVariables) s.expandVariables(state);

  const Text copy = state.dataDir + state.productName + ".exe";
  const Bytes program = readWholeFile(p.fs, p.system.ownPath());
  // Held until the copy has been started (silently: until it has ended), so
  // that what starts is what was written.
  std::unique_ptr<RandomFile> locked = program.empty() ? nullptr : writeLockedFile(p.fs, copy, program);
  if (!locked) endCopyNotRun(p, state);
  const Text command = quoted(copy) + " " + quoted(installFolder) + " " + quoted(Text(kUninstallArgument));
  if (!isSilentUninstall(state.args)) {
    if (!p.system.startProcess(command)) {
      locked.reset();
      endCopyNotRun(p, state);
    }
    p.system.terminate(static_cast<uint32_t>(ExitCode::kOk));
  }
  // A deployment tool waits for this process: it ends when the copy has
  // finished, with the copy's exit code.
  uint32_t exitCode = 0;
  if (!p.system.runAndWait(command + " " + Text(kSilentUninstallSwitch), &exitCode)) {
    locked.reset();
    endCopyNotRun(p, state);
  }
  p.system.terminate(exitCode);
}

void readInstallerKeys(StartupServices& s, SetupState& state);

// Whether the command line asks for a silent install, by the package's own
// switches: then no one is there to close a message box.
bool silentInstallRequested(FileSystem& fs, const SetupState& state) {
  const PackageSwitches keys = readPackageSwitches(fs, state);
  SetupState probe;
  applySwitches({keys.direct, keys.silent, keys.hideFinish}, state.args, probe);
  return probe.installMode == kSilentInstall;
}

// Ends an install before anything was installed: a message unless the run
// is silent, then the data folder that start-up made goes, and the process
// ends with `code`.
void endBeforeInstall(StartupServices& s, SetupState& state, const Text& message, const Text& title, ExitCode code) {
  Platform& p = s.platform;
  if (!silentInstallRequested(p.fs, state)) p.ui.showMessage(message, title);
  cleanupTemporaryFiles(p, state);
  p.system.terminate(static_cast<uint32_t>(code));
}

void endDamagedPackage(StartupServices& s, SetupState& state) {
  endBeforeInstall(s, state, Text(kDamagedPackage), Text(kInstallFailed), ExitCode::kPackageDamaged);
}

}  // namespace

void preparePackage(StartupServices& s, SetupState& state) {
  Platform& p = s.platform;
  SectionReader io = readerFor(s);
  const Text ownPath = p.system.ownPath();
  const SectionLocation configAt = locateSectionBackward(io, ownPath, kConfigOpen, kConfigClose);
  const Bytes config = readSection(io, ownPath, configAt);
  state.payloadPath = ownPath;
  // Only a test run takes the package from its own folder; any other file
  // without its configuration was cut short, and its keys must not come
  // from whatever lies in the current folder.
  if (config.empty()) {
    if (state.dataDir.empty()) endDamagedPackage(s, state);
    return;
  }

  state.dataDir = createFreshFolder(p);
  if (state.dataDir.empty()) endDamagedPackage(s, state);
  const Text archive = state.dataDir + "data.7z";
  writeWholeFile(p.fs, archive, config);
  repairArchiveSignature(p.fs, archive, 0);
  if (s.md5Hex) state.configArchivePassword = s.md5Hex(p.system.ownResource("KEY", 250));
  if (s.extractArchive && !s.extractArchive(archive, state.dataDir, state.configArchivePassword)) {
    endDamagedPackage(s, state);
  }
  // The name becomes the registration's key and part of paths here and in
  // the temporary folder.
  const Text productName = readSetupKey(p.fs, state, Text(keys::kProductName));
  if (!productName.empty() && !isPlainFolderName(productName)) endDamagedPackage(s, state);

  // The payload is read where it lies in the setup file, whatever the
  // packing mode says: a copy in the temporary folder would cost a full
  // write and read of it and serve nothing.
  const SectionLocation payloadAt = locatePayloadSection(io, ownPath, configAt);
  if (payloadAt.found && payloadAt.size > 0) {
    state.payloadOffset = payloadAt.offset;
    state.payloadSize = payloadAt.size;
  }

  const Text folder = withTrailingSlash(ownFolder(p));
  const PayloadPlan plan = planPayload(readSetupKey(p.fs, state, Text(keys::kVolumeCount)),
                                       readSetupKey(p.fs, state, Text(keys::kVolumeSize)));
  for (int32_t i = 1; i <= plan.volumeCount; ++i) {
    state.payloadPath = folder + volumeFileName(productName, i);
    if (!p.fs.exists(state.payloadPath)) {
      endBeforeInstall(s, state, Text(kMissingVolume) + state.payloadPath, Text(kRunFailed), ExitCode::kMissingVolume);
    }
  }
  if (plan.readVolume > 0) {
    state.payloadPath = folder + volumeFileName(productName, plan.readVolume);
    state.payloadOffset = state.payloadSize = 0;
  }
}

RunMode determineRunMode(StartupServices& s, SetupState& state) {
  Platform& p = s.platform;
  state.args = splitCommandLine(p.system.commandLine());
  Text mode;
  if (!state.args.empty() && state.args[0] == "test") {
    mode = Text(kInstallerMode);
    state.dataDir = withTrailingSlash(ownFolder(p));
  } else {
    SectionReader io = readerFor(s);
    mode = readSectionForward(io, p.system.ownPath(), kPackageModeOpen, kPackageModeClose);
  }
  if (mode != kInstallerMode) return mode == kUninstallerMode ? RunMode::kUninstaller : RunMode::kNone;

  preparePackage(s, state);
  const PackageSwitches keys = readPackageSwitches(p.fs, state);
  const InstallSwitches switches{keys.direct, keys.silent, keys.hideFinish};
  applySwitches(switches, state.args, state);
  // The expansion rewrites the data folder's files; without one it would
  // write to the current folder.
  if (s.expandVariables && !state.dataDir.empty()) s.expandVariables(state);
  return RunMode::kInstaller;
}

Bytes startup(StartupServices& s, SetupState& state) {
  Platform& p = s.platform;
  const Bytes icon = p.system.ownIconFile();
  state.runMode = determineRunMode(s, state);
  const bool secondStage = state.args.size() > 1 && state.args[1] == kUninstallArgument;
  // Asked for silence without package data (the bare stub, a file cut
  // before its package section, a damaged mode text): the window of a run
  // without package would wait for a user who is not there, and an exit
  // code 0 would read as a finished install.
  if (state.runMode == RunMode::kNone && !secondStage && silentInstallRequested(p.fs, state)) {
    p.system.terminate(static_cast<uint32_t>(ExitCode::kPackageDamaged));
  }

  Text suffix;
  if (state.runMode == RunMode::kUninstaller && (state.args.empty() || isSilentUninstall(state.args))) {
    runUninstallerFirstStage(s, state);
  }
  if (state.runMode == RunMode::kInstaller) {
    readInstallerKeys(s, state);
    suffix = Text(kInstallerSuffix);
  }
  if (secondStage) {
    // A relative folder would name the record of the current drive or
    // folder; a refused record names nothing (the uninstall refuses it).
    Bytes record;
    if (isAbsolutePath(state.args[0])) {
      (void)readUninstallIni(p.fs, withTrailingSlash(state.args[0]) + Text(names::kFileName), &record);
    }
    const IniDocument ini(record);
    state.productName = profileValue(ini, names::kSection, names::kProductName);
    state.productVersion = profileValue(ini, names::kSection, names::kProductVersion);
    if (isPlainFolderName(state.productName)) {
      state.largeInterfaceImage = p.registry.readBinary(
          RegistryRoot::kLocalMachine, Text(names::kRegistrationKey) + state.productName, Text(names::kLargeImageValue));
    }
    suffix = Text(kUninstallerSuffix);
    // The folder the first stage made for this copy, removed when the
    // uninstall is done: where this file lies, and only a folder of the
    // kind the first stage makes.
    const Text own = withTrailingSlash(ownFolder(p));
    state.dataDir = isRemovableTemporaryFolder(p.fs, own) ? own : Text();
  }
  state.windowTitle = state.productName + state.productVersion + suffix;
  return icon;
}

namespace {

void readInstallerKeys(StartupServices& s, SetupState& state) {
  FileSystem& fs = s.platform.fs;
  const auto setupKey = [&](std::string_view name) { return readSetupKey(fs, state, Text(name)); };
  const auto file = [&](std::string_view name) { return readDataFile(fs, state, Text(name)); };

  state.productName = setupKey(keys::kProductName);
  state.archiveFileName = setupKey(keys::kArchiveFileName);
  state.companyName = setupKey(keys::kCompanyName);
  state.installPasswordDigest = setupKey(keys::kInstallPassword);
  state.payloadPassword = setupKey(keys::kPayloadPassword);
  state.mainProgramName = setupKey(keys::kMainProgramName);
  state.interfaceImage = file("\xBD\xE7\xC3\xE6\xCD\xBC\xC6\xAC.jpg");                    // 界面图片.jpg
  state.smallInterfaceImage = file("\xBD\xE7\xC3\xE6\xD0\xA1\xCD\xBC\xC6\xAC.jpg");       // 界面小图片.jpg
  state.uninstallerIcon = file("\xD0\xB6\xD4\xD8\xB3\xCC\xD0\xF2\xCD\xBC\xB1\xEA.ico");   // 卸载程序图标.ico
  state.largeInterfaceImage = file("\xBD\xE7\xC3\xE6\xB4\xF3\xCD\xBC\xC6\xAC.jpg");       // 界面大图片.jpg
  state.installingImage = file("\xBD\xE7\xC3\xE6\xB0\xB2\xD7\xB0\xCA\xB1\xCD\xBC\xCF\xF1.jpg");  // 界面安装时图像.jpg
  state.autoAddPath = isTrue(setupKey(keys::kAutoAddPath));
  state.browseAutoAddText = setupKey(keys::kBrowseAutoAdd);
  state.productVersion = setupKey(keys::kProductVersion);
  state.makeUninstaller = toInt(setupKey(keys::kMakeUninstaller));

  // A registered earlier install decides the folder. Without a name the
  // key would be the list of every product itself.
  Text previous;
  if (!state.productName.empty()) {
    previous = s.platform.registry.readString(RegistryRoot::kLocalMachine,
                                              Text(names::kRegistrationKey) + state.productName, "UninstallString");
  }
  const Text uninstaller = "\\" + Text(names::kUninstallerName);
  for (size_t at; (at = previous.find(uninstaller)) != Text::npos;) previous.erase(at, uninstaller.size());
  state.installDir = previous.empty() ? setupKey(keys::kInstallDir) : previous;

  readShortcutList(fs, state);
  readFinishOptions(fs, state);
  readRunLists(fs, state);

  state.packerImage = file("upx1.exe");

  const Bytes registryList = file("ZULREG.db");
  if (!registryList.empty()) state.registryEntries = decompressBytes(registryList);

  state.baseComponents = splitBytes(setupKey(keys::kBaseComponents), kListSeparator);
  // The readme is a text: it ends at its first NUL byte.
  const Bytes readme = findDataBlock(file(kDataIni), keys::kReadmeBlock);
  state.readmeText = readme.substr(0, readme.find('\0'));
  state.optionalPages.licence = !state.readmeText.empty();
  state.optionalPages.components = isTrue(readPackageKey(fs, state, keys::kVisibleSection, keys::kComponentsVisible));
  state.optionalPages.location = isTrue(readPackageKey(fs, state, keys::kVisibleSection, keys::kLocationVisible));
}

}  // namespace
}  // namespace zul
