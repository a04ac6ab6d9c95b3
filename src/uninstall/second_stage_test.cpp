/*
 * Runs releaseInstallFolder over four table cases, each in a fresh scratch folder. Each case
 * checks the result, the content of the data folder's "uninst.exe" and whether the install folder
 * still exists.
 */
#include "uninstall/second_stage.h"

#include <gtest/gtest.h>

#include "platform/test_support/scratch_folder.h"

namespace zul {
namespace {

TEST(ReleaseInstallFolder, MovesTheFirstStageOutAndRemovesTheEmptiedFolder) {
  // In the second case the move succeeds, but notes.txt keeps the folder from being removed. So
  // the result is false even though the file was moved.
  struct Case {
    const char* what;
    bool uninstaller;   // "uninst.exe" left in the install folder
    bool otherFile;     // a file the record did not name
    bool dataFolder;
    bool moved;
    bool folderRemoved;
  } cases[] = {
      {"only the first stage left", true, false, true, true, true},
      {"a file of the user stays", true, true, true, true, false},
      {"no data folder", true, false, false, false, false},
      {"first stage already gone", false, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    FileSystem& fs = scratch.fs();
    const Text install = scratch.path() + "App";
    // Ends with a backslash because releaseInstallFolder appends the file name directly.
    const Text data = scratch.path() + "data\\";
    ASSERT_TRUE(fs.createDirectory(install));
    ASSERT_TRUE(fs.createDirectory(data));
    if (c.uninstaller) ASSERT_TRUE(writeWholeFile(fs, install + "\\uninst.exe", "MZ first stage"));
    if (c.otherFile) ASSERT_TRUE(writeWholeFile(fs, install + "\\notes.txt", "mine"));
    EXPECT_EQ(releaseInstallFolder(fs, install, c.dataFolder ? data : Text()), c.folderRemoved);
    // Cases without a move expect an empty read of the data folder's copy.
    EXPECT_EQ(readWholeFile(fs, data + "uninst.exe"), c.moved ? "MZ first stage" : "");
    EXPECT_EQ(fs.exists(install), !c.folderRemoved);
  }
}

}  // namespace
}  // namespace zul
