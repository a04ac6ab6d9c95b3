/*
 * Tests InstallEngine::runInstall with a fake platform over a scratch folder. The extractor is a
 * lambda that replays scripted progress notifications and returns a chosen result, and the steps
 * record their names and report them. Together these check the step order, the uninstaller
 * condition, the logging of extracted files, progress, message pumping, the failure path with its
 * rollback through ExtractionJournal, and reading the payload slice from inside the setup file.
 */
#include "install/install_engine.h"

#include <gtest/gtest.h>

#include "install/shortcuts.h"
#include "platform/test_support/fake_platform.h"
#include "platform/test_support/scratch_folder.h"
#include "startup/setup_package.h"

namespace zul {
namespace {

using Notification = std::pair<Text, int>;

class InstallEngineTest : public ::testing::Test {
 protected:
  // platform_ binds to scratch_, system_, registry_ and ui_, which are declared before it and so
  // exist when it is built.
  InstallEngineTest() : platform_{scratch_.fs(), system_, registry_, ui_} {
    system_.path = scratch_.path() + "setup.exe";
    state_.installDir = "C:\\App";
    // With payloadSize left at 0, the setup file's path goes to the extractor as the archive
    // itself, without a slice.
    state_.payloadPath = system_.path;
    // Only exactly 1 enables the uninstaller and seal steps.
    state_.makeUninstaller = 1;
    state_.finishOptions = {{"Run", "%x%\\a.exe", true}};
  }

  // Runs the sequence with an extractor that sends `notifications` and
  // returns `succeeds`; records the order of the steps.
  InstallOutcome install(std::vector<Notification> notifications, bool succeeds = true) {
    InstallSteps steps;
    // A step reports to the sequence it runs in.
    const auto step = [this](const char* name) {
      // Reporting through InstallReport puts each step's name in the view's log, which the order
      // test checks.
      return [this, name](InstallReport& report) {
        steps_.push_back(name);
        report.reportAction(name);
      };
    };
    steps.createShortcuts = step("shortcuts");
    steps.generateUninstaller = step("uninstaller");
    steps.writeRegistryEntries = step("registry");
    steps.runAfterInstall = step("runs");
    steps.sealUninstallRecord = step("seal");
    // The engine is kept so that tests can read extractedNames and installedFileList after the
    // run. The extractor copies the notifications, ignores the file system, and records archive,
    // destination and password as one entry.
    engine_ = std::make_unique<InstallEngine>(
        platform_, state_, view_,
        [=, this](FileSystem&, const Text& archive, const Text& to, const Text& password, const auto& progress) {
          steps_.push_back("extract " + archive + " " + to + " " + password);
          for (const auto& [name, percent] : notifications) progress(name, percent);
          return succeeds;
        },
        steps);
    return engine_->runInstall("pw");
  }

  ScratchFolder scratch_;
  FakeSystem system_;
  FakeRegistry registry_;
  FakeUi ui_;
  Platform platform_;
  SetupState state_;
  HeadlessInstallView view_;
  std::unique_ptr<InstallEngine> engine_;
  std::vector<std::string> steps_;
};

TEST_F(InstallEngineTest, StepsRunInOrderAndEndOnFinishPage) {
  EXPECT_EQ(install({}), InstallOutcome::kInstalled);
  EXPECT_EQ(steps_, (std::vector<std::string>{"extract " + system_.path + " C:\\App pw", "shortcuts", "uninstaller",
                                              "registry", "runs", "seal"}));
  // With no notifications, the log holds only the steps' own lines.
  EXPECT_EQ(view_.log, (std::vector<Text>{"shortcuts", "uninstaller", "registry", "runs", "seal"}));
  EXPECT_EQ(view_.page, InstallView::kFinishPage);
  ASSERT_EQ(view_.finishOptions.size(), 1u);
  EXPECT_EQ(view_.finishOptions[0].caption, "Run");
}

TEST_F(InstallEngineTest, UninstallerOnlyWhenAskedForWithOne) {
  // 0, 2 and -1 each skip both the uninstaller and the seal, since the check is equality with 1.
  for (int32_t value : {0, 2, -1}) {
    state_.makeUninstaller = value;
    steps_.clear();
    install({});
    EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "uninstaller"), 0) << value;
    EXPECT_EQ(steps_.back(), "runs");  // no record, no seal
  }
}

TEST_F(InstallEngineTest, EveryFileIsLoggedAndListedOnce) {
  // A repeat right after the same name is one file, while the later b.txt after c.dll counts
  // again. The empty name is the final notification and only moves the bar.
  install({{"C:\\App\\a.exe", 0},
           {"C:\\App\\a.exe", 40},
           {"C:\\App\\sub\\b.txt", 60},
           {"D:\\elsewhere\\c.dll", 80},
           {"C:\\App\\sub\\b.txt", 90},
           {"", 100}});
  EXPECT_EQ(engine_->extractedNames(),
            (std::vector<Text>{"C:\\App\\a.exe", "C:\\App\\sub\\b.txt", "D:\\elsewhere\\c.dll", "C:\\App\\sub\\b.txt"}));
  EXPECT_EQ(engine_->installedFileList(),
            "C:\\App\\a.exe\r\nC:\\App\\sub\\b.txt\r\nD:\\elsewhere\\c.dll\r\nC:\\App\\sub\\b.txt\r\n");
  const Text p(kExtractingPrefix);
  // The extraction's lines, before those of the steps.
  ASSERT_GE(view_.log.size(), 4u);
  // The install folder plus separator is cut from names below it; c.dll lies outside it and keeps
  // its full path.
  EXPECT_EQ(std::vector<Text>(view_.log.begin(), view_.log.begin() + 4),
            (std::vector<Text>{p + "a.exe", p + "sub\\b.txt", p + "D:\\elsewhere\\c.dll", p + "sub\\b.txt"}));
  EXPECT_EQ(view_.percent, 100);
}

TEST_F(InstallEngineTest, ProgressStopsChangingAtHundred) {
  // The first notification sets 100, so the later 30 is not shown.
  install({{"C:\\App\\a", 100}, {"C:\\App\\b", 30}});
  EXPECT_EQ(view_.percent, 100);
  // A new run (another password after a failed one) counts afresh, whatever
  // the bar still shows.
  install({{"C:\\App\\a", 40}});
  // install builds a new engine whose recorded percent starts at 0, so 40 is shown.
  EXPECT_EQ(view_.percent, 40);
}

// Every line lets the window's messages through, whatever the view.
TEST_F(InstallEngineTest, EveryLineProcessesWindowMessages) {
  install({{"C:\\App\\a", 10}, {"C:\\App\\b", 60}});
  // reportAction pumps before each line, so pumps equal log lines: two files and five steps give
  // seven.
  EXPECT_EQ(ui_.pumps, static_cast<int>(view_.log.size()));
  EXPECT_GE(ui_.pumps, 2);
}

TEST_F(InstallEngineTest, FailedExtractionRegistersNothing) {
  EXPECT_EQ(install({{"C:\\App\\a.exe", 10}}, false), InstallOutcome::kExtractionFailed);
  // Only the extractor ran; none of the five steps did.
  EXPECT_EQ(steps_.size(), 1u);  // the extraction only
  ASSERT_FALSE(view_.log.empty());
  EXPECT_EQ(view_.log.back(), Text(kExtractionFailedText));
  EXPECT_EQ(view_.status, Text(kExtractionFailedText));
  EXPECT_NE(view_.page, InstallView::kFinishPage);
}

// A failed install (a damaged payload, an entry refused halfway) takes away
// what it wrote: the machine is as before, but for the contents of files it
// overwrote.
TEST_F(InstallEngineTest, FailedExtractionRemovesWhatItAdded) {
  FileSystem& fs = scratch_.fs();
  const Text earlier = scratch_.path() + "Earlier";
  for (const Text& folder : {earlier, earlier + "\\keep", earlier + "\\sub"}) ASSERT_TRUE(fs.createDirectory(folder));
  ASSERT_TRUE(writeWholeFile(fs, earlier + "\\old.txt", "old"));
  ASSERT_TRUE(writeWholeFile(fs, earlier + "\\sub\\mine.txt", "mine"));
  // The first folder exists with children, so the journal walks it. In the second, neither Vendor
  // nor Product exists, so both are made folders, removed deepest first.
  for (const Text& installDir : {earlier, scratch_.path() + "Vendor\\Product"}) {
    SCOPED_TRACE(installDir);
    state_.installDir = installDir;
    InstallEngine engine(platform_, state_, view_,
                         [&](FileSystem&, const Text&, const Text& to, const Text&, const auto& progress) {
                           // This folder comes with no notification, yet it is still removed: it
                           // is new below the walked folder, or it lies inside a made one.
                           makeFolders(fs, to + "\\empty\\folder");  // a folder entry: no notification
                           for (const char* name : {"old.txt", "new.txt", "sub\\deep\\x.dat", "sub\\y.dat"}) {
                             const Text path = to + "\\" + name;
                             // Announcing the file before writing lets the journal see whether it
                             // existed; the second notice of the same name is ignored as a repeat.
                             progress(path, 0);
                             makeFolders(fs, folderOf(path));
                             EXPECT_TRUE(writeWholeFile(fs, path, "payload"));
                             progress(path, 100);
                           }
                           return false;
                         },
                         {});
    EXPECT_EQ(engine.runInstall(""), InstallOutcome::kExtractionFailed);
  }
  // Vendor is removed along with Product, since the install made both and left them empty.
  EXPECT_FALSE(fs.exists(scratch_.path() + "Vendor"));
  for (const char* gone : {"\\new.txt", "\\sub\\deep", "\\sub\\y.dat", "\\empty"}) {
    EXPECT_FALSE(fs.exists(earlier + gone)) << gone;
  }
  EXPECT_EQ(readWholeFile(fs, earlier + "\\old.txt"), "payload");  // overwritten, not removed
  EXPECT_EQ(readWholeFile(fs, earlier + "\\sub\\mine.txt"), "mine");
  // keep existed before, so it stays although it is empty; sub stays because mine.txt is still in
  // it.
  EXPECT_TRUE(fs.isDirectory(earlier + "\\keep"));
}

TEST_F(InstallEngineTest, PayloadSectionIsReadInPlaceWithItsSignatureRepaired) {
  // The setup file holds the archive with its signature's second byte
  // changed between other bytes; the extractor sees the archive alone,
  // repaired, and the setup file stays as it is.
  const Bytes stored = Bytes(kSevenZipSignature).replace(1, 1, "Z") + "rest";
  const Bytes setup = "stub" + stored + "config";
  ASSERT_TRUE(writeWholeFile(scratch_.fs(), system_.path, setup));
  // The slice starts after the four-byte stub and stops before config, so the extractor sees
  // neither.
  state_.payloadOffset = 4;
  state_.payloadSize = stored.size();
  Bytes seen;
  InstallEngine engine(platform_, state_, view_,
                       [&](FileSystem& files, const Text& archive, const Text&, const Text&, const auto&) {
                         seen = readWholeFile(files, archive);
                         return true;
                       },
                       {});
  engine.runInstall("");
  // The slice's first two bytes read as "7z", so the changed byte reads correctly again.
  EXPECT_EQ(seen, Bytes(kSevenZipSignature) + "rest");
  // The repair exists only in the slice view; the file on disk is not written.
  EXPECT_EQ(readWholeFile(scratch_.fs(), system_.path), setup);
}

}  // namespace
}  // namespace zul
