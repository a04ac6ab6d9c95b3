/*
 * Exercises filterKeepList and runUninstall against a real uninst.ini in a scratch folder, with a
 * fake registry, process runner and UI. The fixture's callbacks append each call to calls_ so
 * tests can check the order of calls. The remove callback also captures the record it receives,
 * and plug-in events are answered with answers_. Helpers write the record the way an install does:
 * identify sets name and folder, recordFiles and command fill sections, and seal stores the digest
 * of the file as written so far. Anything written after seal therefore leaves the record unsealed.
 */
#include "uninstall/uninstall_run.h"

#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "install/record_seal.h"
#include "install/registry_entries.h"
#include "platform/test_support/fake_install_adapters.h"
#include "platform/test_support/fake_platform.h"
#include "platform/test_support/scratch_folder.h"

namespace zul {
namespace {

const Text kSection = "\xD0\xB6\xD4\xD8\xCA\xB1\xD4\xCB\xD0\xD0\xC3\xFC\xC1\xEE";  // 卸载时运行命令
const Text kTrue = "\xD5\xE6";                                                  // 真
const Text kRecordSection = "\xC8\xED\xBC\xFE\xD0\xB6\xD4\xD8\xC5\xE4\xD6\xC3";  // 软件卸载配置
const Text kNameKey = "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6";                     // 软件名称
const Text kFolderKey = "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6";                   // 卸载路径
// The registration key of product P. seal writes the digest here, and the spoiled-name case writes
// beside it.
const Text kRegistration = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P";

class UninstallRunTest : public ::testing::Test {
 public:
  // Declaration order matters here. scratch_ and the fakes come before platform_, and platform_
  // before services_, so every reference taken here names a member that is already constructed.
  // The empty callbacks are filled in below.
  UninstallRunTest() : platform_{scratch_.fs(), system_, registry_, ui_}, services_{platform_, processes_, {}, {}, {}} {
    dir_ = scratch_.path() + "App";
    fs().createDirectory(dir_);
    services_.remove = [this](const UninstallRecordContents& record) {
      removed_ = record;
      calls_.push_back("remove " + record.installDir);
    };
    services_.showProgress = [this] { calls_.push_back("progress"); };
    services_.reportLine = [this](const Text&) { calls_.push_back("line"); };
    services_.notifyPlugins = [this](const Text& event) {
      // Any event other than the two known texts is recorded as "?", so an unexpected event shows
      // up in calls_.
      calls_.push_back(event == kUninstallStarting ? "event 1" : event == kUninstallFinished ? "event 2" : "?");
      return answers_;
    };
  }
  FileSystem& fs() { return scratch_.fs(); }
  Text record() { return dir_ + "\\uninst.ini"; }
  // The identity an install writes, for product P in dir_.
  void identify(const Text& name = "P") {
    ASSERT_TRUE(writeProfileString(fs(), record(), kRecordSection, kNameKey, name));
    ASSERT_TRUE(writeProfileString(fs(), record(), kRecordSection, kFolderKey, dir_));
  }
  // What the install does last: the record's digest into P's registration.
  void seal() {
    // The digest covers the file's bytes at this moment, so seal must follow every write the
    // sealed record should include.
    registry_.strings[{RegistryRoot::kLocalMachine, kRegistration, "UninstallRecordSha256"}] =
        recordDigest(readWholeFile(fs(), record()));
  }
  void recordFiles(const Text& list) {
    // Callers join the paths with CRLF before writing them as one block.
    ASSERT_TRUE(setBlock(fs(), dir_ + "\\uninst.ini", "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6", list));  // 卸载路径
  }
  // Each call rewrites the run count as i, so commands must be added in ascending order. An empty
  // external leaves that key unwritten. Hide and wait are written as kTrue or as some other value.
  void command(int i, const Text& external, const Text& file, bool hide, bool wait) {
    const Text ini = dir_ + "\\uninst.ini", n = std::to_string(i);
    ASSERT_TRUE(writeProfileString(fs(), ini, kSection, "\xD3\xFB\xD4\xCB\xD0\xD0\xB5\xC4\xB4\xCE\xCA\xFD", n));  // 欲运行的次数
    if (!external.empty()) {
      ASSERT_TRUE(writeProfileString(fs(), ini, kSection, "\xCA\xC7\xB7\xF1\xCD\xE2\xB2\xBF\xD4\xCB\xD0\xD0" + n, external));
    }
    ASSERT_TRUE(writeProfileString(fs(), ini, kSection, "\xB2\xCE\xCA\xFD\xD4\xCB\xD0\xD0\xCE\xC4\xBC\xFE\xC3\xFB" + n, file));
    ASSERT_TRUE(writeProfileString(fs(), ini, kSection, "\xCA\xC7\xB7\xF1\xD2\xFE\xB2\xD8\xB4\xB0\xBF\xDA" + n, hide ? kTrue : "x"));
    ASSERT_TRUE(writeProfileString(fs(), ini, kSection, "\xCA\xC7\xB7\xF1\xB5\xC8\xB4\xFD\xB7\xB5\xBB\xD8" + n, wait ? kTrue : ""));
  }

  ScratchFolder scratch_;
  FakeSystem system_;
  FakeRegistry registry_;
  FakeUi ui_;
  FakeProcessRunner processes_;
  Platform platform_;
  UninstallServices services_;
  Text dir_;
  UninstallRecordContents removed_;
  std::vector<std::string> calls_;
  std::vector<int> answers_;
};

TEST_F(UninstallRunTest, KeepListDropsFoldersBySubstringAndFilesByEquality) {
  fs().createDirectory(dir_ + "\\data");
  const std::vector<Text> paths = {dir_ + "\\DATA\\a.txt", dir_ + "\\database.txt", dir_ + "\\keep.cfg",
                                   dir_ + "\\Keep.cfg", dir_ + "\\app.exe"};
  EXPECT_EQ(filterKeepList(fs(), paths, {"data", "keep.cfg"}, dir_),
            (std::vector<Text>{dir_ + "\\Keep.cfg", dir_ + "\\app.exe"}));
  EXPECT_EQ(filterKeepList(fs(), paths, {}, dir_), paths);
}

TEST_F(UninstallRunTest, RunReadsRecordRunsCommandsThenRemoves) {
  identify();
  // uninst.ini and uninst.exe are listed so the removed list after keep filtering has known
  // entries to compare.
  recordFiles(dir_ + "\\a.exe\r\n" + dir_ + "\\uninst.ini\r\n" + dir_ + "\\uninst.exe");
  command(1, kTrue, "%InstallPath%\\x.exe /quiet", true, true);
  command(2, "", "y.exe", false, false);
  seal();
  // "a.exe" is not an existing folder, so only the exact path dir_\a.exe is dropped from the
  // removal.
  std::vector<Text> keep = {"a.exe"};
  services_.keepList = &keep;
  EXPECT_EQ(runUninstall(services_, dir_), UninstallOutcome::kRemoved);
  // The page turns to its progress look only once the plug-ins let the run go.
  EXPECT_EQ(calls_, (std::vector<std::string>{"event 1", "progress", "line", "remove " + dir_, "event 2"}));
  // The kept a.exe is missing, and the other entries keep their recorded order.
  EXPECT_EQ(removed_.paths, (std::vector<Text>{dir_ + "\\uninst.ini", dir_ + "\\uninst.exe"}));
  // Both name a program with a drive letter, so the shell opens them.
  ASSERT_EQ(processes_.runs.size(), 2u);
  // %InstallPath% was replaced by dir_, and the text after the program became the parameters.
  EXPECT_EQ(processes_.runs[0].file, dir_ + "\\x.exe");
  EXPECT_EQ(processes_.runs[0].parameters, "/quiet");
  // The hide flag written as kTrue gives a hidden window; command 2's "x" gives a normal one.
  EXPECT_EQ(processes_.runs[0].window, WindowState::kHidden);
  EXPECT_TRUE(processes_.runs[0].waitForExit);
  // Command 2 has no external mark, so the quoted install folder was put in front of it, and the
  // run names dir_\y.exe.
  EXPECT_EQ(processes_.runs[1].file, dir_ + "\\y.exe");
  EXPECT_EQ(processes_.runs[1].window, WindowState::kNormal);
}

TEST_F(UninstallRunTest, VetoTouchesNothing) {
  recordFiles(dir_ + "\\a.exe");
  command(1, kTrue, "x.exe", false, false);
  // A single answer of 1 vetoes whatever the other modules answer; -1 and 0 do not stop the run.
  answers_ = {-1, 1, 0};
  EXPECT_EQ(runUninstall(services_, dir_), UninstallOutcome::kVetoed);
  // Only the start event went out: no progress look, no line, no remove and no finish event.
  EXPECT_EQ(calls_, (std::vector<std::string>{"event 1"}));
  EXPECT_TRUE(processes_.runs.empty());
}

// uninst.ini lies in a folder that may be open to every user. A record that
// is not the one the install sealed acts only inside its install folder:
// no command runs, no registry entry or shortcut is touched.
TEST_F(UninstallRunTest, RecordThatIsNotTheSealedOneStaysInsideItsFolder) {
  struct Case {
    const char* what;
    // Runs after identify, recordFiles, command and seal, so it spoils an otherwise sealed record.
    std::function<void(UninstallRunTest&)> spoil;
  } cases[] = {
      {"a file added after sealing", [](auto& t) { t.recordFiles(t.dir_ + "\\a.exe\r\nC:\\Windows\\win.ini"); }},
      {"a command added after sealing", [](auto& t) { t.command(2, kTrue, "cmd.exe /c del C:\\x", true, true); }},
      {"never sealed", [](auto& t) { t.registry_.strings.clear(); }},
      {"another folder recorded", [](auto& t) {
         ASSERT_TRUE(writeProfileString(t.fs(), t.record(), kRecordSection, kFolderKey, "C:\\Windows"));
         t.seal();
       }},
      {"no folder recorded", [](auto& t) {
         ASSERT_TRUE(writeProfileString(t.fs(), t.record(), kRecordSection, kFolderKey, ""));
         t.seal();
       }},
      {"another product named", [](auto& t) { ASSERT_TRUE(writeProfileString(t.fs(), t.record(), kRecordSection, kNameKey, "Q")); }},
      {"a name that is no folder name", [](auto& t) {
         ASSERT_TRUE(writeProfileString(t.fs(), t.record(), kRecordSection, kNameKey, "P\\..\\P"));
         // The seal is placed where appending this name to the registration path would lead, and
         // the outcome must still be a mismatch.
         t.registry_.strings[{RegistryRoot::kLocalMachine, kRegistration + "\\..\\P", "UninstallRecordSha256"}] =
             recordDigest(readWholeFile(t.fs(), t.record()));
       }},
      {"no record at all", [](auto& t) { ASSERT_TRUE(t.fs().removeFile(t.record())); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Tolerates a record already deleted by the previous case's spoil.
    ASSERT_TRUE(fs().removeFile(record()) || !fs().exists(record()));
    // Resets the shared fixture state so each case starts from a freshly sealed record.
    registry_.strings.clear();
    processes_.runs.clear();
    removed_ = {};
    identify();
    recordFiles(dir_ + "\\a.exe\r\n" + dir_ + "\\uninst.exe");
    command(1, kTrue, "%InstallPath%\\x.exe /quiet", true, true);
    seal();
    c.spoil(*this);
    // Even with no record at all, the run still reaches remove and reports a mismatch rather than
    // a refusal.
    EXPECT_EQ(runUninstall(services_, dir_), UninstallOutcome::kRecordMismatch);
    EXPECT_TRUE(processes_.runs.empty());
    EXPECT_TRUE(removed_.productName.empty());
    EXPECT_TRUE(removed_.registryEntries.empty() && removed_.shortcutFiles.empty());
    // Every removed path must begin with dir_ followed by a backslash, not merely share a prefix
    // with dir_.
    for (const Text& path : removed_.paths) EXPECT_EQ(path.compare(0, dir_.size() + 1, dir_ + "\\"), 0) << path;
  }
}

TEST_F(UninstallRunTest, RefusedRecordTouchesNothing) {
  identify();
  command(1, kTrue, "x.exe", false, false);
  {
    auto file = fs().open(record(), OpenMode::kWrite);
    ASSERT_TRUE(file);
    // Writing one byte at offset 64 × 1024 × 1024 = 67108864 makes the file 64 MiB plus one byte
    // long.
    ASSERT_TRUE(file->writeAt(64u * 1024 * 1024, "\n", 1));  // one byte past the bound
  }
  // Sealing the oversized file shows that the size bound refuses it whether or not the seal
  // matches.
  seal();
  EXPECT_EQ(runUninstall(services_, dir_), UninstallOutcome::kRecordRefused);
  // An install folder that depends on the current drive or folder.
  for (const Text& relative : {Text(""), Text("App"), Text("\\App"), Text("C:App")}) {
    // Each of these fails isAbsolutePath, so the run returns before reading any record.
    EXPECT_EQ(runUninstall(services_, relative), UninstallOutcome::kRecordRefused) << relative;
  }
  EXPECT_TRUE(processes_.runs.empty());
  // remove was never reached with dir_ in any of these runs.
  EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "remove " + dir_), 0);
}

}  // namespace
}  // namespace zul
