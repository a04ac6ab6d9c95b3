/*
 * Drives runSetup end to end over one table of cases, checking each case's exit code and what the
 * run did with the wizard. For every case the fixture writes a program file into a scratch folder,
 * with or without a package mode section. Beside it goes either a test-mode configuration or a
 * second-stage copy with an install record and a plug-in descriptor. The adapters' extract,
 * callback-window and wizard factories are lambdas that record into fixture fields, so the test
 * reads the run's effects from extracted_ and wizard_. Per-case fields are reset at the top of
 * each pass, while files written by earlier cases stay in the scratch folder.
 */
#include "run/setup_run.h"

#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "install/record_seal.h"
#include "platform/test_support/fake_install_adapters.h"
#include "platform/test_support/fake_platform.h"
#include "platform/test_support/fake_shell_links.h"
#include "platform/test_support/scratch_folder.h"
#include "startup/setup_package.h"
#include "startup/temporary_folder.h"

namespace zul {
namespace {

// Section and key names for the INI files the fixture writes; kUninstallArgument follows the
// quoted install folder on the second stage's command line.
const Text kMainSection = "\xBA\xCC\xDF\xAE\xC8\xED\xBC\xFE\xB0\xB2\xD7\xB0\xC5\xE4\xD6\xC3";  // 禾弋软件安装配置
const Text kProductKey = "\xBA\xCC\xDF\xAE\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6";                  // 禾弋软件名称
const Text kInstallDirKey = "\xB0\xB2\xD7\xB0\xCE\xBB\xD6\xC3";                                // 安装位置
const Text kRecordSection = "\xC8\xED\xBC\xFE\xD0\xB6\xD4\xD8\xC5\xE4\xD6\xC3";                // 软件卸载配置
const Text kRecordNameKey = "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6";                                // 软件名称
const Text kRecordPathKey = "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6";                                // 卸载路径
const Text kUninstallArgument = "\xD0\xB6\xD4\xD8";                                             // 卸载

// Every DLL loads, and every export gives `answer`.
class AnsweringPluginHost : public PluginHost {
 public:
  Module loadModule(const Text&) override { return 1; }
  Export findExport(Module, const Text&) override { return 1; }
  // Every call returns the same value: the "silent uninstall, vetoed" case sets 1 and expects exit
  // code 4, while 0 lets the silent uninstall end with 0.
  int32_t call(Export, const ArgumentSlots&) override { return answer; }
  void pause(uint32_t) override {}
  // Set from each case's pluginAnswer before the run.
  int32_t answer = 0;
};

// What the run did with the wizard.
struct WizardTrace {
  bool made = false;
  bool shown = false;
  Text uninstallFolder;  // the uninstall page's, when it was shown
};

// Writes into the fixture's WizardTrace by reference, so the trace must outlive the wizard; the
// fixture member wizard_ does.
class FakeWizard : public SetupWizard {
 public:
  explicit FakeWizard(WizardTrace& trace) : trace_(trace) {}
  void start() override {}
  // Keeps only installDir and ignores the picture; a non-empty uninstallFolder is how the test
  // tells that the uninstall page was reached.
  void showUninstallPage(const UninstallDetails& details, const Bytes&) override {
    trace_.uninstallFolder = details.installDir;
  }
  void show() override { trace_.shown = true; }
  int runMessageLoop() override { return 0; }

 private:
  WizardTrace& trace_;
};

// kNone writes a program with only a payload section, kTestMode adds mode "zul-1" and data.ini,
// and kSecondStage writes a "zul-2" copy in a fresh folder plus an install record.
enum class Package { kNone, kTestMode, kSecondStage };
// kSealed writes the record and seals it, kUnsealed writes it without sealing (exit 9), and
// kOversized writes a sparse file with no keys (exit 6).
enum class Record { kSealed, kUnsealed, kOversized };

class SetupRunTest : public ::testing::Test {
 public:
  // Members are built in declaration order, and adapters_ is declared after everything it refers
  // to, including codec_, which it dereferences.
  SetupRunTest()
      : platform_{scratch_.fs(), system_, registry_, ui_},
        resources_(scratch_.fs()),
        codec_(makeTextCodec()),
        adapters_{platform_, processes_, resources_, links_, folders_, *codec_, pluginHost_, keepList_, {}, {}, {}} {
    system_.resources[{"KEY", 250}] = "zul";
    folders_.temp = scratch_.fs().tempFolder();
    // Records the archive path and returns extracts_ without calling the progress function; the
    // "payload fails" case sets it false and expects exit code 3.
    adapters_.extract = [this](FileSystem&, const Text& archive, const Text&, const Text&,
                               const std::function<void(const Text&, int)>&) {
      extracted_.push_back(archive);
      return extracts_;
    };
    adapters_.openPluginCallbackWindow = [](const UninstallDetails&) {
      return std::make_unique<PluginCallbackWindow>();
    };
    // made is set before the failure check, so "no window can be made" expects made true, shown
    // false and exit code 3.
    adapters_.makeWizard = [this](SetupState&, WizardHooks, const Bytes&) -> std::unique_ptr<SetupWizard> {
      wizard_.made = true;
      if (wizardFails_) return nullptr;
      return std::make_unique<FakeWizard>(wizard_);
    };
  }

  void writeProgram(const Text& path, std::string_view mode) {
    // run() builds the command line from this path, so the last program written is the one that
    // runs.
    system_.path = path;
    Bytes file = "MZ stub";
    // An empty mode writes no mode section at all, which is what Package::kNone relies on.
    if (!mode.empty()) file += sectionBlockHead(kPackageModeOpen) + Bytes(mode) + sectionBlockTail(kPackageModeClose);
    file += sectionBlockHead(kPayloadOpen) + Bytes(kSevenZipSignature) + "payload" + sectionBlockTail(kPayloadClose);
    ASSERT_TRUE(writeWholeFile(scratch_.fs(), path, file));
  }

  // An installer in test mode: its configuration in its own folder.
  void writeTestPackage() {
    writeProgram(scratch_.path() + "setup.exe", "zul-1");
    const Text ini = scratch_.path() + "data.ini";
    ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kMainSection, kProductKey, "P"));
    ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kMainSection, kInstallDirKey, scratch_.path() + "target"));
  }

  // The uninstaller's copy in a folder of its own, the record of an install
  // in `install`, and a plug-in for the uninstall beside the copy.
  void writeSecondStage(const Text& install, Record record) {
    ASSERT_TRUE(scratch_.fs().createDirectory(install));
    const Text folder = createFreshFolder(platform_);
    ASSERT_FALSE(folder.empty());
    writeProgram(folder + "P.exe", "zul-2");
    const Text ini = install + "\\uninst.ini";
    if (record == Record::kOversized) {
      auto file = scratch_.fs().open(ini, OpenMode::kCreate);
      ASSERT_TRUE(file);
      // No keys are written, so this record has only its size.
      ASSERT_TRUE(file->writeAt(64u * 1024 * 1024, "\n", 1));  // sparse: one byte past the bound
    } else {
      ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kRecordSection, kRecordNameKey, "P"));
      ASSERT_TRUE(writeProfileString(scratch_.fs(), ini, kRecordSection, kRecordPathKey, install));
    }
    // Sealed with the same product name and folder as the keys written above.
    if (record == Record::kSealed) {
      SetupState installed;
      installed.productName = "P";
      installed.installDir = install;
      sealUninstallRecord(platform_, installed);
    }
    // Each marker pair encloses nothing; the .db file is the same text followed by a module body.
    const Text descriptor = "DLLnameStartDLLname_endDLLmd1DLLmd_endDLLparamDLLparam_end";
    ASSERT_TRUE(writeWholeFile(scratch_.fs(), folder + "ZULDLL_s.ini", descriptor));
    ASSERT_TRUE(writeWholeFile(scratch_.fs(), folder + "ZULDLL.db", descriptor + "MZ plug-in"));
  }

  // The run; the exit code it returned or ended the process with.
  int64_t run(const Text& arguments) {
    // The program path is quoted as the first token, as a process's own command line would be.
    system_.line = "\"" + system_.path + "\" " + arguments;
    try {
      return runSetup(adapters_, state_);
    } catch (const FakeProcessEnded& ended) {
      // A run that ends the process through the platform arrives here as an exception carrying its
      // exit code, so both endings are returned alike.
      return ended.exitCode;
    }
  }

  ScratchFolder scratch_;
  FakeSystem system_;
  FakeRegistry registry_;
  FakeUi ui_;
  Platform platform_;
  FakeProcessRunner processes_;
  FakeResourceUpdater resources_;
  FakeShellLinks links_;
  FixedSpecialFolders folders_;
  std::unique_ptr<TextCodec> codec_;
  AnsweringPluginHost pluginHost_;
  std::vector<Text> keepList_;
  SetupAdapters adapters_;
  SetupState state_;
  bool extracts_ = true;
  bool wizardFails_ = false;
  std::vector<Text> extracted_;
  WizardTrace wizard_;
};

TEST_F(SetupRunTest, RoleAndPackageDecideTheRunAndItsExitCode) {
  enum class Reaches { kNoWindow, kWizard, kUninstallPage };
  struct Case {
    const char* what;
    Package package;
    const char* arguments;  // after the install folder in the second stage
    Record record = Record::kSealed;
    bool extracts = true;
    int32_t pluginAnswer = 0;
    bool wizardFails = false;
    int64_t exitCode = 0;
    Reaches reaches = Reaches::kWizard;
  } cases[] = {
      {"no package", Package::kNone, ""},
      {"no package, silent", Package::kNone, "-hp", {}, true, 0, false, 8, Reaches::kNoWindow},
      {"silent install", Package::kTestMode, "test -hp", {}, true, 0, false, 0, Reaches::kNoWindow},
      {"silent install, payload fails", Package::kTestMode, "test -hp", {}, false, 0, false, 3, Reaches::kNoWindow},
      {"normal install", Package::kTestMode, "test"},
      {"direct install", Package::kTestMode, "test -jp"},
      {"no window can be made", Package::kTestMode, "test", {}, true, 0, true, 3, Reaches::kWizard},
      {"silent uninstall", Package::kSecondStage, "-hp", Record::kSealed, true, 0, false, 0, Reaches::kNoWindow},
      {"silent uninstall, vetoed", Package::kSecondStage, "-hp", Record::kSealed, true, 1, false, 4,
       Reaches::kNoWindow},
      {"silent uninstall, record refused", Package::kSecondStage, "-hp", Record::kOversized, true, 0, false, 6,
       Reaches::kNoWindow},
      {"silent uninstall, record not sealed", Package::kSecondStage, "-hp", Record::kUnsealed, true, 0, false, 9,
       Reaches::kNoWindow},
      {"uninstall page", Package::kSecondStage, "", Record::kSealed, true, 0, false, 0, Reaches::kUninstallPage},
  };
  // All cases share one fixture and one scratch folder, so every field a case can change is reset
  // first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_ = SetupState{};
    wizard_ = WizardTrace{};
    extracted_.clear();
    extracts_ = c.extracts;
    wizardFails_ = c.wizardFails;
    pluginHost_.answer = c.pluginAnswer;
    // The case's index keeps each install folder distinct: the eighth case, "silent uninstall",
    // uses "installed7".
    const Text install = scratch_.path() + "installed" + std::to_string(&c - cases);
    Text arguments = c.arguments;
    switch (c.package) {
      case Package::kNone: writeProgram(scratch_.path() + "plain.exe", ""); break;
      case Package::kTestMode: writeTestPackage(); break;
      case Package::kSecondStage:
        writeSecondStage(install, c.record);
        // The install folder and the uninstall argument come before the case's own arguments, e.g.
        // the quoted folder, then the argument, then "-hp".
        arguments = "\"" + install + "\" " + kUninstallArgument + " " + arguments;
        break;
    }
    EXPECT_EQ(run(arguments), c.exitCode);
    // The wizard is made in every case except kNoWindow, shown only when it could also be made,
    // and its uninstall folder is set only on the uninstall page.
    EXPECT_EQ(wizard_.made, c.reaches != Reaches::kNoWindow);
    EXPECT_EQ(wizard_.shown, c.reaches != Reaches::kNoWindow && !c.wizardFails);
    EXPECT_EQ(wizard_.uninstallFolder, c.reaches == Reaches::kUninstallPage ? install : "");
    if (c.package == Package::kTestMode && c.reaches == Reaches::kNoWindow) {
      // In test mode the payload is read from the running program itself, so the only archive
      // extracted is system_.path.
      EXPECT_EQ(extracted_, std::vector<Text>{system_.path});
    }
  }
}

}  // namespace
}  // namespace zul
