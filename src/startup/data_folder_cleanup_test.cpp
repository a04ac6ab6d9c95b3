/*
 * Tests that start-up clean-up removes the data folder only when it is a folder made in the user's
 * temporary folder, never the program's own folder or anything a relative name reaches, and that
 * removeTree refuses empty paths and drive roots and removes links without following them. The
 * fixture puts a fake setup.exe in a scratch app folder so the program's own folder can be named
 * as the data folder.
 */
#include "startup/temporary_folder.h"

#include <gtest/gtest.h>

#include "platform/test_support/fake_platform.h"
#include "platform/test_support/memory_file_system.h"
#include "platform/test_support/scratch_folder.h"

namespace zul {
namespace {

class CleanupTest : public ::testing::Test {
 protected:
  // The platform runs on the scratch file system; the program's path lies in the scratch app
  // folder, and writing the file lets the tests check that it survives.
  CleanupTest() : platform_{scratch_.fs(), system_, registry_, ui_} {
    system_.path = scratch_.path() + "app\\setup.exe";
    fs().createDirectory(scratch_.path() + "app");
    writeWholeFile(fs(), system_.path, "MZ");
  }
  FileSystem& fs() { return scratch_.fs(); }
  // The read-only file in a subfolder means removal has to clear that attribute; the returned path
  // ends in a backslash, as a data folder path does.
  Text makeTree(const Text& folder) {
    fs().createDirectory(folder);
    fs().createDirectory(folder + "\\sub");
    writeWholeFile(fs(), folder + "\\data.ini", "x");
    writeWholeFile(fs(), folder + "\\sub\\ro.txt", "y");
    fs().setAttributes(folder + "\\sub\\ro.txt", kAttributeReadOnly);
    return folder + "\\";
  }

  ScratchFolder scratch_;
  FakeSystem system_;
  FakeRegistry registry_;
  FakeUi ui_;
  Platform platform_;
};

TEST_F(CleanupTest, RemovesDataFolderButNeverTheProgramsOwn) {
  SetupState state;
  // A name of the kind start-up gives its data folder inside the temporary folder.
  state.dataDir = makeTree(fs().tempFolder() + "1a2b.tmp");
  cleanupTemporaryFiles(platform_, state);
  EXPECT_FALSE(fs().exists(state.dataDir));

  state.dataDir = scratch_.path() + "APP\\";  // test mode: the own folder, any case
  cleanupTemporaryFiles(platform_, state);
  EXPECT_TRUE(fs().exists(system_.path));
}

TEST_F(CleanupTest, RemoveTreeRefusesEmptyPathsAndDriveRoots) {
  for (const char* path : {"", "C:", "C:\\"}) EXPECT_FALSE(removeTree(fs(), path)) << path;
  const Text tree = makeTree(scratch_.path() + "tree");
  EXPECT_TRUE(removeTree(fs(), tree));
  EXPECT_FALSE(fs().exists(tree));
}

// The data folder lies in the user's temporary folder, open to every
// program of the user: a junction planted there must not lead the removal
// to files elsewhere.
TEST(RemoveTree, RemovesPlantedLinksWithoutWalkingThem) {
  PlantedFileSystem fs;
  const Text data = "T:\\Temp\\1a2b.tmp";
  fs.folders = {data, data + "\\sub", data + "\\junction"};
  fs.files = {{data + "\\data.ini", "x"}, {data + "\\sub\\a.txt", "y"}, {data + "\\junction\\precious.doc", "theirs"}};
  // The junction is both a folder and a link: removing it must leave precious.doc, which the fake
  // keeps in `outside`, untouched.
  fs.links = {data + "\\junction"};
  EXPECT_TRUE(removeTree(fs, data));
  EXPECT_TRUE(fs.files.empty());
  EXPECT_TRUE(fs.folders.empty());
  EXPECT_EQ(fs.outside, (std::map<Text, Bytes>{{data + "\\junction\\precious.doc", "theirs"}}));
}

// The data folder is removed with everything in it: only a folder of the
// kind start-up makes qualifies, never one a name like ".." reaches.
TEST_F(CleanupTest, DataFolderOutsideTheTemporaryFolderStays) {
  const Text temp = fs().tempFolder();
  const Text above = withoutTrailingSlash(folderOf(withoutTrailingSlash(temp)));
  ASSERT_TRUE(writeWholeFile(fs(), above + "\\precious.txt", "x"));
  makeTree(temp + "keep.tmp");
  makeTree(scratch_.path() + "other");
  // Each entry must leave all three trees alone: parents reached through "..", the temporary
  // folder itself, a relative path, a subfolder of another folder and a folder outside the
  // temporary folder.
  for (const Text& dataDir : {temp + "..\\", temp + "a\\..\\..\\", temp, temp + ".\\", Text("data\\"),
                              temp + "keep.tmp\\sub\\", scratch_.path() + "other\\"}) {
    SetupState state;
    state.dataDir = dataDir;
    cleanupTemporaryFiles(platform_, state);
    EXPECT_TRUE(fs().exists(above + "\\precious.txt")) << dataDir;
    EXPECT_TRUE(fs().exists(temp + "keep.tmp\\sub\\ro.txt")) << dataDir;
    EXPECT_TRUE(fs().exists(scratch_.path() + "other\\data.ini")) << dataDir;
  }
  // The test's own files are removed again; removing keep.tmp also shows that it was still whole.
  ASSERT_TRUE(fs().removeFile(above + "\\precious.txt"));
  EXPECT_TRUE(removeTree(fs(), temp + "keep.tmp"));
}

}  // namespace
}  // namespace zul
