/*
 * Checks createFreshFolder against names taken in a race, and the removability rules against
 * folders, files and links planted in a memory file system. RacingFileSystem fails the next
 * `taken` directory creations and leaves each path behind as a folder that is also a link. The
 * fixture wires that file system with fake system, registry and UI parts into one Platform.
 */
#include "startup/temporary_folder.h"

#include <gtest/gtest.h>

#include "platform/test_support/fake_platform.h"
#include "platform/test_support/memory_file_system.h"

namespace zul {
namespace {

// Someone takes each free name between the check and the creation, as many
// times as `taken` says.
class RacingFileSystem : public PlantedFileSystem {
 public:
  // Each failed creation plants a linked folder at the requested path, so the test can see whether
  // createFreshFolder ever hands out one of them.
  bool createNewDirectory(const Text& path) override {
    if (taken-- > 0) {
      links.insert(path);
      folders.insert(path);
      return false;
    }
    return PlantedFileSystem::createNewDirectory(path);
  }
  int taken = 0;
};

struct TemporaryFolderTest : ::testing::Test {
  RacingFileSystem fs;
  FakeSystem system;
  FakeRegistry registry;
  FakeUi ui;
  Platform platform{fs, system, registry, ui};
};

TEST_F(TemporaryFolderTest, FreshFolderIsNeverOneSomeoneElseMade) {
  // Three taken names mean the fourth attempt succeeds, which leaves exactly three planted links.
  fs.taken = 3;
  const Text fresh = createFreshFolder(platform);
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh.compare(0, 8, "T:\\Temp\\"), 0) << fresh;
  EXPECT_EQ(fresh.back(), '\\');
  EXPECT_FALSE(fs.links.count(withoutTrailingSlash(fresh)));
  EXPECT_EQ(fs.links.size(), 3u);
  // A second call gets a different name because the counter has moved on and the first name now
  // exists.
  EXPECT_NE(createFreshFolder(platform), fresh);

  // 1000 takes outlast the 64 attempts, so the call gives up with an empty path.
  fs.taken = 1000;
  EXPECT_EQ(createFreshFolder(platform), "");
}

TEST_F(TemporaryFolderTest, OnlyAPlainFolderDirectlyInTheTemporaryFolderIsRemovable) {
  // Planted here: the temporary folder itself, a nested folder, a linked folder holding another
  // owner's file, a plain file, and a folder outside.
  fs.folders = {"T:\\Temp", "T:\\Temp\\1a.tmp", "T:\\Temp\\1a.tmp\\sub", "T:\\Temp\\link", "T:\\Other"};
  fs.files = {{"T:\\Temp\\1a.tmp\\sub\\x", "ours"}, {"T:\\Temp\\link\\doc", "theirs"}, {"T:\\Temp\\f.txt", "f"}};
  fs.links = {"T:\\Temp\\link"};
  struct Case {
    Text folder;
    bool removable;
  } cases[] = {
      {"T:\\Temp\\1a.tmp", true},        {"T:\\Temp\\1a.tmp\\", true},
      {"T:\\Temp\\", false},             {"T:\\Temp", false},             {"T:\\Temp\\..\\Other", false},
      {"T:\\Temp\\1a.tmp\\sub", false},  {"T:\\Temp\\link", false},       {"T:\\Temp\\f.txt", false},
      {"T:\\Temp\\missing", false},      {"", false},                     {"T:\\Other", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isRemovableTemporaryFolder(fs, c.folder), c.removable) << c.folder;

  // Refusing the link must leave the file behind it untouched and record nothing in fs.outside.
  EXPECT_FALSE(removeTemporaryFolder(fs, "T:\\Temp\\link"));
  EXPECT_TRUE(fs.exists("T:\\Temp\\link\\doc"));
  EXPECT_TRUE(fs.outside.empty());
  // The trailing backslash is accepted, and the whole tree under the folder goes.
  EXPECT_TRUE(removeTemporaryFolder(fs, "T:\\Temp\\1a.tmp\\"));
  EXPECT_FALSE(fs.exists("T:\\Temp\\1a.tmp\\sub\\x"));
  EXPECT_FALSE(fs.exists("T:\\Temp\\1a.tmp"));
}

}  // namespace
}  // namespace zul
