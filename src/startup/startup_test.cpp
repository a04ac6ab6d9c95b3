#include "startup/startup.h"

#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "platform/test_support/fake_platform.h"
#include "platform/test_support/scratch_folder.h"
#include "startup/command_line.h"
#include "startup/exit_code.h"

namespace zul {
namespace {

// GBK texts used below.
const Text kMainSection = "\xBA\xCC\xDF\xAE\xC8\xED\xBC\xFE\xB0\xB2\xD7\xB0\xC5\xE4\xD6\xC3";  // 禾弋软件安装配置
const Text kProductKey = "\xBA\xCC\xDF\xAE\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6";                  // 禾弋软件名称
const Text kVersionKey = "\xC8\xED\xBC\xFE\xB0\xE6\xB1\xBE";                                  // 软件版本
const Text kUninstallSection = "\xC8\xED\xBC\xFE\xD0\xB6\xD4\xD8\xC5\xE4\xD6\xC3";            // 软件卸载配置
const Text kInstallerSuffix = " - \xB0\xB2\xD7\xB0\xCF\xF2\xB5\xBC";                          // " - 安装向导"
const Text kUninstallerSuffix = " - \xD0\xB6\xD4\xD8\xCF\xF2\xB5\xBC";                        // " - 卸载向导"
const Text kSeparator = "#\xA3\xA1\xA1\xEF\xA3\xA1#";                                          // #！★！#
const Text kUninstallRegistryKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const Text kNameKey = "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6";  // 软件名称
const Text kPathKey = "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6";  // 卸载路径
const Text kUninstallFailed = "\xD0\xB6\xD4\xD8\xCA\xA7\xB0\xDC";  // 卸载失败
const int64_t kCopyFailed = static_cast<int64_t>(ExitCode::kUninstallFailed);
const int64_t kDamagedUninstaller = static_cast<int64_t>(ExitCode::kUninstallerDamaged);
const int64_t kDamagedPackage = static_cast<int64_t>(ExitCode::kPackageDamaged);

// The fake system, able to refuse to start a program.
class StartingSystem : public FakeSystem {
 public:
  bool startProcess(const Text& commandLine) override {
    return refuseToStart ? false : FakeSystem::startProcess(commandLine);
  }
  bool runAndWait(const Text& commandLine, uint32_t* exitCode) override {
    return refuseToStart ? false : FakeSystem::runAndWait(commandLine, exitCode);
  }
  bool refuseToStart = false;
};

// Passes every call on to another file system. Notes each path that depends
// on the current drive or folder, and lets a test act when a file is opened
// or refuse to make new folders.
class InterceptingFileSystem : public FileSystem {
 public:
  explicit InterceptingFileSystem(FileSystem& inner) : inner_(inner) {}
  std::unique_ptr<RandomFile> open(const Text& path, OpenMode mode) override {
    if (onOpen) onOpen(note(path), mode);
    return inner_.open(path, mode);
  }
  bool exists(const Text& path) override { return inner_.exists(note(path)); }
  bool isDirectory(const Text& path) override { return inner_.isDirectory(note(path)); }
  bool createDirectory(const Text& path) override { return inner_.createDirectory(note(path)); }
  bool createNewDirectory(const Text& path) override {
    return !refuseNewFolders && inner_.createNewDirectory(note(path));
  }
  bool removeFile(const Text& path) override { return inner_.removeFile(note(path)); }
  bool removeDirectory(const Text& path) override { return inner_.removeDirectory(note(path)); }
  bool moveFile(const Text& from, const Text& to) override { return inner_.moveFile(note(from), note(to)); }
  std::vector<DirEntry> list(const Text& folder) override { return inner_.list(note(folder)); }
  bool getAttributes(const Text& path, uint32_t* attributes) override {
    return inner_.getAttributes(note(path), attributes);
  }
  bool setAttributes(const Text& path, uint32_t attributes) override {
    return inner_.setAttributes(note(path), attributes);
  }
  bool setModificationTime(const Text& path, uint64_t filetime) override {
    return inner_.setModificationTime(note(path), filetime);
  }
  Text tempFolder() override { return inner_.tempFolder(); }

  std::vector<Text> relative;  // paths without a drive or server
  std::function<void(const Text& path, OpenMode mode)> onOpen;
  bool refuseNewFolders = false;

 private:
  const Text& note(const Text& path) {
    if (!isAbsolutePath(path)) relative.push_back(path);
    return path;
  }
  FileSystem& inner_;
};

class StartupTest : public ::testing::Test {
 public:
  StartupTest() : fs_(scratch_.fs()), platform_{fs_, system_, registry_, ui_}, services_{platform_} {
    system_.path = scratch_.path() + "setup.exe";
    system_.line = "\"" + system_.path + "\"";
    system_.resources[{"KEY", 250}] = "zul";
    services_.emptyFileRetries = 0;
    services_.md5Hex = [](std::string_view data) { return "md5(" + Text(data) + ")"; };
  }

  // The running program: a stub with the given package-mode and
  // configuration sections.
  void writeProgram(std::string_view mode, std::string_view config = {}) {
    Bytes file = "MZ stub";
    if (!mode.empty()) file += sectionBlockHead(kPackageModeOpen) + Bytes(mode) + sectionBlockTail(kPackageModeClose);
    file += sectionBlockHead(kPayloadOpen) + Bytes(kSevenZipSignature) + "payload" + sectionBlockTail(kPayloadClose);
    if (!config.empty()) file += sectionBlockHead(kConfigOpen) + Bytes(config) + sectionBlockTail(kConfigClose);
    ASSERT_TRUE(writeWholeFile(scratch_.fs(), system_.path, file));
  }
  void args(const Text& arguments) { system_.line = "\"" + system_.path + "\" " + arguments; }
  void setKey(const Text& folder, const Text& section, const Text& key, const Text& value) {
    ASSERT_TRUE(writeProfileString(scratch_.fs(), folder + "data.ini", section, key, value));
  }
  // Runs start-up; the exit code when it ended the process, else -1.
  int64_t run() {
    try {
      startup(services_, state_);
    } catch (const FakeProcessEnded& ended) {
      return ended.exitCode;
    }
    return -1;
  }

  // A program in the first stage of the uninstall with intact companion data.
  void writeFirstStage(const Text& installFolder, const Text& name = "P") {
    writeProgram("zul-2");
    const Text ini = scratch_.path() + "uninst.ini";
    ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kUninstallSection, kPathKey, installFolder));
    ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kUninstallSection, kNameKey, name));
    system_.resources[{"UNINST_DAT", 103}] = "a" + kSeparator + "b" + kSeparator + "c" + kSeparator + "d" + kSeparator;
  }
  // The folders directly inside the temporary folder.
  std::vector<Text> temporaryFolders() {
    std::vector<Text> names;
    for (const DirEntry& e : scratch_.fs().list(scratch_.fs().tempFolder())) {
      if (e.isDirectory) names.push_back(e.name);
    }
    return names;
  }

  ScratchFolder scratch_;
  InterceptingFileSystem fs_;
  StartingSystem system_;
  FakeRegistry registry_;
  FakeUi ui_;
  Platform platform_;
  StartupServices services_;
  SetupState state_;
};

TEST_F(StartupTest, RoleComesFromModeAndTestArgument) {
  struct Case {
    const char* mode;
    const char* arguments;
    RunMode want;
  } cases[] = {
      {"zul-1", "", RunMode::kInstaller},     {"zul-2", "C:\\x \xD0\xB6\xD4\xD8", RunMode::kUninstaller},
      {"", "", RunMode::kNone},               {"zul-3", "", RunMode::kNone},
      {"zul-2", "test", RunMode::kInstaller}, {"", "TEST", RunMode::kNone},
  };
  services_.extractArchive = [](const Text&, const Text&, const Text&) { return true; };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " / " + c.arguments);
    writeProgram(c.mode, "7z");
    args(c.arguments);
    state_ = SetupState{};
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(state_.runMode, c.want);
  }
}

TEST_F(StartupTest, TestModeReadsOwnFolder) {
  writeProgram("zul-2");
  args("test -hp");
  setKey(scratch_.path(), kMainSection, kProductKey, "\xD1\xDD\xCA\xBE");  // 演示
  setKey(scratch_.path(), kMainSection, kVersionKey, "1.0");
  ASSERT_EQ(run(), -1);
  EXPECT_EQ(state_.dataDir, scratch_.path());
  EXPECT_EQ(state_.windowTitle, "\xD1\xDD\xCA\xBE" "1.0" + kInstallerSuffix);
  EXPECT_EQ(state_.installMode, Text(kSilentInstall));
}

TEST_F(StartupTest, InstallerExtractsConfigurationIntoNewDataFolder) {
  // The archive's second byte is stored changed; start-up repairs it.
  writeProgram("zul-1", Bytes("7Z\xBC\xAF\x27\x1C\x00\x03 archive", 17));
  Text extractedFrom, extractedTo, password, archiveBytes;
  services_.extractArchive = [&](const Text& archive, const Text& to, const Text& pw) {
    extractedFrom = archive;
    extractedTo = to;
    password = pw;
    archiveBytes = readWholeFile(scratch_.fs(), archive);
    setKey(to, kMainSection, kProductKey, "P");
    return true;
  };
  ASSERT_EQ(run(), -1);
  const Text temp = scratch_.fs().tempFolder();
  ASSERT_EQ(state_.dataDir.compare(0, temp.size(), temp), 0) << state_.dataDir;
  EXPECT_EQ(state_.dataDir.substr(state_.dataDir.size() - 5), ".tmp\\");
  EXPECT_EQ(extractedFrom, state_.dataDir + "data.7z");
  EXPECT_EQ(extractedTo, state_.dataDir);
  EXPECT_EQ(password, "md5(zul)");
  EXPECT_EQ(archiveBytes, Bytes("7z\xBC\xAF\x27\x1C\x00\x03 archive", 17));
  EXPECT_EQ(state_.payloadPath, system_.path);
  EXPECT_EQ(state_.windowTitle, "P" + kInstallerSuffix);
}

TEST_F(StartupTest, PayloadIsReadInPlaceWhateverThePackingMode) {
  writeProgram("zul-1", "7z config");
  for (const char* packingMode : {"", "zul-0"}) {
    SCOPED_TRACE(packingMode);
    services_.extractArchive = [&](const Text&, const Text& to, const Text&) {
      setKey(to, kMainSection, "\xB0\xB2\xD7\xB0\xB0\xFC\xB7\xE2\xD7\xB0\xC4\xA3\xCA\xBD", packingMode);  // 安装包封装模式
      return true;
    };
    state_ = SetupState{};
    ASSERT_EQ(run(), -1);
    EXPECT_EQ(state_.payloadPath, system_.path);
    const Bytes file = readWholeFile(scratch_.fs(), system_.path);
    EXPECT_EQ(file.substr(state_.payloadOffset, state_.payloadSize), Bytes(kSevenZipSignature) + "payload");
    for (const DirEntry& e : scratch_.fs().list(scratch_.fs().tempFolder())) EXPECT_TRUE(e.isDirectory) << e.name;
  }
}

TEST_F(StartupTest, VolumesMustAllExist) {
  const Text volumeKey = "\xD1\xB9\xCB\xF5\xB7\xD6\xBE\xED\xCA\xFD";  // 压缩分卷数
  const Text sizeKey = "\xB7\xD6\xBE\xED\xB4\xF3\xD0\xA1";           // 分卷大小
  struct Case {
    const char* count;
    const char* size;
    int present;
    int64_t exit;
    const char* payload;  // suffix of payloadPath, or "" for the program itself
    bool silent = false;  // started with the silent-install switch
  } cases[] = {
      {"3", "", 3, -1, "V.003"},
      {"3", "700", 3, -1, "V.001"},
      {"3", "", 2, static_cast<int64_t>(ExitCode::kMissingVolume), "V.003"},
      {"3", "", 2, static_cast<int64_t>(ExitCode::kMissingVolume), "V.003", true},
      {"0", "", 0, -1, ""},
      {"", "", 0, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + "/" + c.size + "/" + std::to_string(c.present) + (c.silent ? " -hp" : ""));
    ScratchFolder scratch;
    FileSystem& fs = scratch.fs();
    Platform platform{fs, system_, registry_, ui_};
    StartupServices services{platform};
    services.emptyFileRetries = 0;
    system_.path = scratch.path() + "setup.exe";
    system_.line = "\"" + system_.path + "\"" + (c.silent ? " -hp" : "");
    // Volumes are checked for a package with a configuration section; its
    // extraction provides the keys.
    ASSERT_TRUE(writeWholeFile(fs, system_.path, Bytes("MZ") + sectionBlockHead(kPackageModeOpen) + "zul-1" +
                                                     sectionBlockTail(kPackageModeClose) + sectionBlockHead(kConfigOpen) +
                                                     "7z" + sectionBlockTail(kConfigClose)));
    services.extractArchive = [&](const Text&, const Text& to, const Text&) {
      return writeProfileString(fs, to + "data.ini", kMainSection, kProductKey, "V") &&
             writeProfileString(fs, to + "data.ini", kMainSection, volumeKey, c.count) &&
             writeProfileString(fs, to + "data.ini", kMainSection, sizeKey, c.size);
    };
    for (int i = 1; i <= c.present; ++i) ASSERT_TRUE(writeWholeFile(fs, scratch.path() + "V.00" + std::to_string(i), "7z"));
    ui_.messages.clear();
    SetupState state;
    int64_t exit = -1;
    try {
      determineRunMode(services, state);
    } catch (const FakeProcessEnded& ended) {
      exit = ended.exitCode;
    }
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(state.payloadPath, *c.payload ? scratch.path() + c.payload : system_.path);
    if (c.exit > 0 && !c.silent) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].first, "\xC8\xB1\xC9\xD9\xB7\xD6\xBE\xED\xCE\xC4\xBC\xFE:" + scratch.path() + "V.003");
      EXPECT_EQ(ui_.messages[0].second, "\xD4\xCB\xD0\xD0\xCA\xA7\xB0\xDC");  // 运行失败
    } else {
      EXPECT_TRUE(ui_.messages.empty());
    }
  }
}

TEST_F(StartupTest, EarlierInstallDecidesInstallFolder) {
  writeProgram("zul-1");
  args("test");
  setKey(scratch_.path(), kMainSection, kProductKey, "App");
  setKey(scratch_.path(), kMainSection, "\xB0\xB2\xD7\xB0\xCE\xBB\xD6\xC3", "D:\\Default");  // 安装位置
  ASSERT_EQ(run(), -1);
  EXPECT_EQ(state_.installDir, "D:\\Default");

  registry_.strings[{RegistryRoot::kLocalMachine, kUninstallRegistryKey + "App", "UninstallString"}] =
      "C:\\App\\uninst.exe";
  state_ = SetupState{};
  ASSERT_EQ(run(), -1);
  EXPECT_EQ(state_.installDir, "C:\\App");
}

TEST_F(StartupTest, UninstallerFirstStageRestoresCompanionsAndRelaunches) {
  writeProgram("zul-2");
  const Text ini = scratch_.path() + "uninst.ini";
  ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kUninstallSection, "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6", "C:\\Apps\\P"));  // 卸载路径
  ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kUninstallSection, "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6", "P"));  // 软件名称
  system_.resources[{"UNINST_DAT", 103}] = "a" + kSeparator + "b" + kSeparator + "c" + kSeparator + "d" + kSeparator;
  EXPECT_EQ(run(), 0);

  // A folder of its own in the temporary folder, made by this run.
  const Text data = state_.dataDir;
  EXPECT_EQ(data.compare(0, scratch_.fs().tempFolder().size(), scratch_.fs().tempFolder()), 0) << data;
  EXPECT_TRUE(isRemovableTemporaryFolder(scratch_.fs(), data)) << data;
  EXPECT_EQ(readWholeFile(scratch_.fs(), data + "ZULDLL_s.ini"), "a");
  EXPECT_EQ(readWholeFile(scratch_.fs(), data + "ZULDLL.db"), "b");
  EXPECT_EQ(readWholeFile(scratch_.fs(), data + "var_data.ini"), "c");
  EXPECT_EQ(readWholeFile(scratch_.fs(), data + "variable.ini"), "d");
  EXPECT_EQ(readWholeFile(scratch_.fs(), data + "P.exe"), readWholeFile(scratch_.fs(), system_.path));
  ASSERT_EQ(system_.started.size(), 1u);
  EXPECT_EQ(system_.started[0], "\"" + data + "P.exe\" \"" + withoutTrailingSlash(scratch_.path()) + "\" \"\xD0\xB6\xD4\xD8\"");
}

TEST_F(StartupTest, SilentFirstStageWaitsForTheCopyAndPassesOnItsExitCode) {
  writeProgram("zul-2");
  args("-hp");
  const Text ini = scratch_.path() + "uninst.ini";
  ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kUninstallSection, "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6", "C:\\A"));  // 卸载路径
  ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kUninstallSection, "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6", "P"));  // 软件名称
  system_.resources[{"UNINST_DAT", 103}] = "a" + kSeparator + "b" + kSeparator + "c" + kSeparator + "d" + kSeparator;
  system_.nextExitCode = 4;
  EXPECT_EQ(run(), 4);
  const Text copy = state_.dataDir + "P.exe";
  ASSERT_EQ(system_.started.size(), 1u);
  EXPECT_EQ(system_.started[0], "\"" + copy + "\" \"" + withoutTrailingSlash(scratch_.path()) + "\" \"\xD0\xB6\xD4\xD8\" -hp");
}

TEST_F(StartupTest, InvalidUninstallerEndsWithoutRelaunch) {
  writeProgram("zul-2");
  const Text ini = scratch_.path() + "uninst.ini";
  // No product name: ends quietly.
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ui_.messages.empty());
  // A product name but companion data split into fewer than four parts.
  ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kUninstallSection, "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6", "P"));
  system_.resources[{"UNINST_DAT", 103}] = "a" + kSeparator + "b" + kSeparator + "c";
  const int64_t damaged = static_cast<int64_t>(ExitCode::kUninstallerDamaged);
  EXPECT_EQ(run(), damaged);
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_TRUE(system_.started.empty());
  // Asked to uninstall silently: the exit code alone tells, no message waits
  // for a click that never comes.
  args("-hp");
  ui_.messages.clear();
  EXPECT_EQ(run(), damaged);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(system_.started.empty());
}

TEST_F(StartupTest, SecondStageArgumentsNameTheUninstallTitle) {
  writeProgram("zul-2");
  const Text folder = scratch_.path() + "inst";
  ASSERT_TRUE(scratch_.fs().createDirectory(folder));
  ASSERT_TRUE(writeProfileString(scratch_.fs(), folder + "\\uninst.ini", kUninstallSection, "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6", "P"));
  ASSERT_TRUE(writeProfileString(scratch_.fs(), folder + "\\uninst.ini", kUninstallSection, kVersionKey, "2.0"));
  registry_.binaries[{RegistryRoot::kLocalMachine, kUninstallRegistryKey + "P", "\xBD\xE7\xC3\xE6\xB4\xF3\xCD\xBC\xC6\xAC"}] = "JPG";
  for (const char* extra : {"", " more"}) {
    args("\"" + folder + "\" \xD0\xB6\xD4\xD8" + extra);
    state_ = SetupState{};
    ASSERT_EQ(run(), -1);
    EXPECT_EQ(state_.windowTitle, "P2.0" + kUninstallerSuffix);
    EXPECT_EQ(state_.largeInterfaceImage, "JPG");
  }
}

// The first stage runs with the uninstaller's rights from a folder every
// program of the user may write to: it starts only a copy it wrote into a
// folder it made itself, and ends with exit code 5 when it cannot.
TEST_F(StartupTest, FirstStageStartsOnlyTheCopyItWrote) {
  // What an earlier way of naming the folder would have started.
  const Text planted = scratch_.fs().tempFolder() + "P";
  ASSERT_TRUE(scratch_.fs().createDirectory(planted));
  ASSERT_TRUE(writeWholeFile(scratch_.fs(), planted + "\\P.exe", "planted"));
  struct Case {
    const char* what;
    std::function<void(StartupTest&)> spoil;
  } cases[] = {
      {"no folder can be made", [](auto& t) { t.fs_.refuseNewFolders = true; }},
      {"the copy changes before it is locked", [](auto& t) {
         t.fs_.onOpen = [&t](const Text& path, OpenMode mode) {
           if (mode == OpenMode::kReadLocked) {
             ASSERT_TRUE(writeWholeFile(t.scratch_.fs(), path, "changed"));
           }
         };
       }},
      {"the copy cannot be started", [](auto& t) { t.system_.refuseToStart = true; }},
  };
  for (const char* arguments : {"", "-hp"}) {
    const bool silent = *arguments != 0;
    writeFirstStage("C:\\A");
    args(arguments);
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(system_.started.size(), 1u);
    EXPECT_NE(state_.dataDir, planted + "\\");
    const Text copy = "\"" + state_.dataDir + "P.exe\"";
    EXPECT_EQ(system_.started[0].compare(0, copy.size(), copy), 0) << system_.started[0];
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (silent ? " -hp" : ""));
      const std::vector<Text> before = temporaryFolders();
      c.spoil(*this);
      system_.started.clear();
      ui_.messages.clear();
      state_ = SetupState{};
      EXPECT_EQ(run(), kCopyFailed);
      EXPECT_TRUE(system_.started.size() == 0 || system_.refuseToStart);
      ASSERT_EQ(ui_.messages.size(), silent ? 0u : 1u);
      if (!silent) {
        EXPECT_EQ(ui_.messages[0].second, kUninstallFailed);
      }
      EXPECT_EQ(temporaryFolders(), before) << "the folder made for the copy stays";
      fs_.refuseNewFolders = false;
      fs_.onOpen = nullptr;
      system_.refuseToStart = false;
    }
  }
  EXPECT_EQ(readWholeFile(scratch_.fs(), planted + "\\P.exe"), "planted");
}

// The second stage reads the record and runs the uninstall commands in the
// folder it is given. An empty or relative value in the record would name
// the current drive's root or folder, another folder a record someone put
// where they may write (C:\ProgramData): the folder passed on is always the
// one this program and its record lie in.
TEST_F(StartupTest, FirstStagePassesOnItsOwnFolder) {
  const Text own = withoutTrailingSlash(scratch_.path());
  for (const char* recorded : {"", "Apps\\P", "\\Apps\\P", "D:Apps", "1:\\x", "C:\\ProgramData",
                               "\\\\server\\share\\P"}) {
    SCOPED_TRACE(recorded);
    writeFirstStage(recorded);
    system_.started.clear();
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(system_.started.size(), 1u);
    EXPECT_EQ(system_.started[0], "\"" + state_.dataDir + "P.exe\" \"" + own + "\" \"\xD0\xB6\xD4\xD8\"");
  }
}

// The product name becomes the copy's name and a registry key: a name that
// could lead out of its folder makes a damaged uninstaller, in which nothing
// is written, started or removed.
TEST_F(StartupTest, FirstStageTakesANameThatLeavesItsFolderForADamagedUninstaller) {
  const Text temp = scratch_.fs().tempFolder();
  for (const char* name : {"..", ".", "..\\..\\..", "a\\..\\..", "a/b", "x:y", "P.", "a\x01", "CON"}) {
    for (const char* arguments : {"", "-hp"}) {
      SCOPED_TRACE(std::string(name) + " " + arguments);
      writeFirstStage("C:\\A", name);
      args(arguments);
      const std::vector<Text> before = temporaryFolders();
      ui_.messages.clear();
      state_ = SetupState{};
      EXPECT_EQ(run(), kDamagedUninstaller);
      EXPECT_EQ(ui_.messages.size(), *arguments ? 0u : 1u);
      EXPECT_TRUE(system_.started.empty());
      EXPECT_TRUE(state_.dataDir.empty());
      EXPECT_EQ(temporaryFolders(), before);
    }
  }
}

// Every read of uninst.ini is bounded: a larger record is refused in either
// stage, and a refusal is an error, not "nothing to uninstall".
TEST_F(StartupTest, OversizedUninstallIniIsRefused) {
  writeFirstStage("C:\\A");
  const Text ini = scratch_.path() + "uninst.ini";
  {
    auto file = scratch_.fs().open(ini, OpenMode::kWrite);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->writeAt(64u * 1024 * 1024, "\n", 1));  // sparse: one byte past the bound
  }
  for (const char* arguments : {"", "-hp"}) {
    args(arguments);
    ui_.messages.clear();
    EXPECT_EQ(run(), kDamagedUninstaller) << arguments;
    EXPECT_EQ(ui_.messages.size(), *arguments ? 0u : 1u);
    EXPECT_TRUE(system_.started.empty());
  }
  args("\"" + withoutTrailingSlash(scratch_.path()) + "\" \xD0\xB6\xD4\xD8");
  state_ = SetupState{};
  ASSERT_EQ(run(), -1);
  EXPECT_EQ(state_.productName, "");
}

// The second stage runs from the folder the first stage made; that folder,
// and nothing a name in the record could point at, is what it cleans up.
TEST_F(StartupTest, SecondStageTakesItsDataFolderFromItsOwnFile) {
  const Text install = scratch_.path() + "inst";
  ASSERT_TRUE(scratch_.fs().createDirectory(install));
  const Text temp = scratch_.fs().tempFolder();
  const Text fresh = createFreshFolder(platform_);
  ASSERT_FALSE(fresh.empty());
  struct Case {
    Text program;
    const char* name;
    Text dataDir;
  } cases[] = {
      {fresh + "P.exe", "P", fresh},
      {fresh + "P.exe", "..", fresh},
      {install + "\\uninst.exe", "P", ""},
      {temp + "P.exe", "P", ""},  // the temporary folder itself
      {install + "\\P.exe", "..\\..", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.name);
    system_.path = c.program;
    writeProgram("zul-2");
    ASSERT_TRUE(writeProfileString(scratch_.fs(), install + "\\uninst.ini", kUninstallSection, kNameKey, c.name));
    args("\"" + install + "\" \xD0\xB6\xD4\xD8");
    state_ = SetupState{};
    ASSERT_EQ(run(), -1);
    EXPECT_EQ(state_.productName, c.name);
    EXPECT_EQ(state_.dataDir, c.dataDir);
  }
  // A relative install folder names no record at all.
  system_.path = fresh + "P.exe";
  args("\"\" \xD0\xB6\xD4\xD8");
  state_ = SetupState{};
  ASSERT_EQ(run(), -1);
  EXPECT_TRUE(fs_.relative.empty()) << fs_.relative.front();
}

TEST_F(StartupTest, WithoutProductNameNoEarlierInstallIsLookedUp) {
  writeProgram("zul-1");
  args("test");
  setKey(scratch_.path(), kMainSection, "\xB0\xB2\xD7\xB0\xCE\xBB\xD6\xC3", "D:\\Default");  // 安装位置
  registry_.strings[{RegistryRoot::kLocalMachine, kUninstallRegistryKey, "UninstallString"}] = "C:\\Other\\uninst.exe";
  ASSERT_EQ(run(), -1);
  EXPECT_EQ(state_.installDir, "D:\\Default");
}

// A setup file cut short (a broken download) or with a product name that is
// not one plain folder name installs nothing: nothing is read from the
// current folder in place of its configuration, and what start-up made in
// the temporary folder goes.
TEST_F(StartupTest, DamagedPackageEndsBeforeInstalling) {
  struct Case {
    const char* what;
    const char* config;       // "" for none
    bool extracts;
    const char* productName;  // written by the extraction
  } cases[] = {
      {"no configuration", "", true, ""},
      {"configuration that does not extract", "7z", false, ""},
      {"product ..", "7z", true, ".."},
      {"product ..\\..\\..", "7z", true, "..\\..\\.."},
      {"product with a trailing dot", "7z", true, "App."},
  };
  // What a planted current folder would offer in place of the package.
  setKey(scratch_.path(), kMainSection, kProductKey, "Planted");
  int expansions = 0;
  services_.expandVariables = [&](SetupState&) { ++expansions; };
  for (const auto& c : cases) {
    for (const char* arguments : {"", "-hp"}) {
      SCOPED_TRACE(std::string(c.what) + " " + arguments);
      writeProgram("zul-1", c.config);
      args(arguments);
      services_.extractArchive = [&](const Text&, const Text& to, const Text&) {
        if (*c.productName) setKey(to, kMainSection, kProductKey, c.productName);
        return c.extracts;
      };
      const std::vector<Text> before = temporaryFolders();
      fs_.relative.clear();
      ui_.messages.clear();
      state_ = SetupState{};
      EXPECT_EQ(run(), kDamagedPackage);
      ASSERT_EQ(ui_.messages.size(), *arguments ? 0u : 1u);
      if (!*arguments) {
        EXPECT_EQ(ui_.messages[0].second, "\xB0\xB2\xD7\xB0\xCA\xA7\xB0\xDC");  // 安装失败
      }
      EXPECT_EQ(temporaryFolders(), before);
      EXPECT_TRUE(fs_.relative.empty()) << fs_.relative.front();
    }
  }
  EXPECT_EQ(expansions, 0);
}

// Asked to run silently without package data, the program ends at once: a
// window would wait for a user who is not there. The uninstaller's silent
// second stage, whose own file has no package section, is not such a run.
TEST_F(StartupTest, SilentRunWithoutPackageDataEndsAtOnce) {
  struct Case {
    const char* mode;
    const char* arguments;
    int64_t exit;  // -1: start-up goes on
  } cases[] = {
      {"", "-hp", kDamagedPackage},
      {"zul-3", "-hp", kDamagedPackage},
      {"", "/x -hpx", kDamagedPackage},
      {"", "", -1},
      {"", "-jp", -1},
      {"zul-2", "C:\\A \xD0\xB6\xD4\xD8 -hp", -1},
      {"", "C:\\A \xD0\xB6\xD4\xD8 -hp", -1},
      {"zul-2", "-hp", 0},  // the first stage: no record, nothing to uninstall
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " / " + c.arguments);
    writeProgram(c.mode);
    args(c.arguments);
    state_ = SetupState{};
    EXPECT_EQ(run(), c.exit);
    EXPECT_TRUE(ui_.messages.empty());
  }
}

TEST(NewTemporaryName, CountsUpPastExistingNames) {
  ScratchFolder scratch;
  FakeSystem system;
  FakeRegistry registry;
  FakeUi ui;
  Platform platform{scratch.fs(), system, registry, ui};
  const Text first = newTemporaryName(platform, scratch.path());
  const Text second = newTemporaryName(platform, scratch.path());
  EXPECT_NE(first, second);  // same tick, different names
  ASSERT_TRUE(writeWholeFile(scratch.fs(), newTemporaryName(platform, scratch.path()), ""));
  for (int i = 0; i < 3; ++i) {
    const Text name = newTemporaryName(platform, scratch.path());
    EXPECT_FALSE(scratch.fs().exists(name));
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    ASSERT_TRUE(writeWholeFile(scratch.fs(), name, ""));
  }
}

}  // namespace
}  // namespace zul
