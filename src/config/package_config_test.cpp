/*
 * Checks package_config's readers against an in-memory file system whose data folder is
 * "C:\data\". The fixture helpers build section headers and key lines that end in "\r\n", numbered
 * keys included. Each test writes data.ini, calls one reader, and compares the strings, flags and
 * lists it returns or stores in SetupState, including defaults for empty keys and clamped counts.
 */
#include "config/package_config.h"

#include <gtest/gtest.h>

#include "platform/test_support/memory_file_system.h"

namespace zul {
namespace {

// The one value isTrue accepts; the tests build every true flag from it.
const Text kTrueText = "\xD5\xE6";  // 真

class PackageConfigTest : public ::testing::Test {
 protected:
  // The trailing backslash makes the reader's path equal to the key setDataIni writes.
  PackageConfigTest() { state_.dataDir = "C:\\data\\"; }
  void setDataIni(const Bytes& text) { fs_.files["C:\\data\\data.ini"] = text; }
  static Text section(std::string_view name) { return "[" + Text(name) + "]\r\n"; }
  static Text line(std::string_view key, std::string_view value) { return Text(key) + "=" + Text(value) + "\r\n"; }
  // Builds a numbered key such as key + "3", unpadded, the same way PackageIni::numbered does.
  static Text line(std::string_view key, int i, std::string_view value) {
    return Text(key) + std::to_string(i) + "=" + Text(value) + "\r\n";
  }

  MemoryFileSystem fs_;
  SetupState state_;
};

TEST_F(PackageConfigTest, OnlyTheExactTrueTextIsAFlag) {
  const struct {
    Text value;
    bool expected;
  } cases[] = {{kTrueText, true},       {"\xCA\xC7", false} /* 是 */, {"1", false}, {"true", false},
               {"", false},             {kTrueText + "x", false},     {"\xBC\xD9", false} /* 假 */};
  // A trailing "x" or any other word is false; only the exact bytes count.
  for (const auto& c : cases) EXPECT_EQ(isTrue(c.value), c.expected) << c.value;
  // Blanks around a value are gone before the comparison.
  setDataIni(section(keys::kVisibleSection) + line(keys::kComponentsVisible, " " + kTrueText + " "));
  EXPECT_TRUE(isTrue(readPackageKey(fs_, state_, keys::kVisibleSection, keys::kComponentsVisible)));
}

// readSetupKey searches only the setup section, so the company key under "other" is not found;
// readDataFile returns raw bytes, NUL included.
TEST_F(PackageConfigTest, SetupKeysAndDataFiles) {
  setDataIni(section(keys::kSetupSection) + line(keys::kProductName, "App") + section("other") +
             line(keys::kCompanyName, "elsewhere"));
  fs_.files["C:\\data\\pic.jpg"] = Bytes("\xFF\xD8\0jpg", 6);
  EXPECT_EQ(readSetupKey(fs_, state_, Text(keys::kProductName)), "App");
  EXPECT_EQ(readSetupKey(fs_, state_, Text(keys::kCompanyName)), "");
  EXPECT_EQ(readDataFile(fs_, state_, "pic.jpg"), Bytes("\xFF\xD8\0jpg", 6));
  EXPECT_EQ(readDataFile(fs_, state_, "missing.jpg"), "");
  // A folder with no data.ini makes every key read empty.
  state_.dataDir = "C:\\elsewhere\\";
  EXPECT_EQ(readSetupKey(fs_, state_, Text(keys::kProductName)), "");
}

// The count is parsed like atoi: "2x" gives 2, while "x2", a missing key or "-3" give 0; twelve
// target keys exist, so the count alone decides the length.
TEST_F(PackageConfigTest, ShortcutCountsAndNumbering) {
  const struct {
    const char* count;  // null: no count key
    size_t expected;
  } cases[] = {{nullptr, 0}, {"0", 0}, {"-3", 0}, {"2x", 2}, {"x2", 0}, {"12", 12}};
  for (const auto& c : cases) {
    Text ini = section(keys::kShortcutSection);
    if (c.count) ini += line(keys::kCountKey, c.count);
    for (int i = 1; i <= 12; ++i) ini += line(keys::kShortcutTarget, i, "t" + std::to_string(i));
    setDataIni(ini);
    state_.shortcutList.clear();
    readShortcutList(fs_, state_);
    ASSERT_EQ(state_.shortcutList.size(), c.expected) << (c.count ? c.count : "missing");
    // Entries are numbered from 1, so record i holds target "t" + (i + 1).
    for (size_t i = 0; i < c.expected; ++i) EXPECT_EQ(state_.shortcutList[i].target, "t" + std::to_string(i + 1));
  }
}

// The count is 2 but only entry 1 has keys, so entry 2 comes back empty with a false flag; "name0"
// and "name02" are ignored.
TEST_F(PackageConfigTest, ShortcutFieldsComeFromTheirKeys) {
  setDataIni(section(keys::kShortcutSection) + line(keys::kCountKey, "2") + line(keys::kShortcutName, 1, "name") +
             line(keys::kShortcutTarget, 1, "app.exe") + line(keys::kShortcutArguments, 1, "-x") +
             line(keys::kShortcutLocation, 1, "3") + line(keys::kShortcutRemove, 1, kTrueText) +
             line(keys::kShortcutIcon, 1, "app.ico") + line(keys::kShortcutDescription, 1, "desc") +
             // Padded numbers are other keys.
             line(keys::kShortcutName, 0, "zero") + Text(keys::kShortcutName) + "02=padded\r\n");
  readShortcutList(fs_, state_);
  ASSERT_EQ(state_.shortcutList.size(), 2u);
  const ShortcutRecord& first = state_.shortcutList[0];
  EXPECT_EQ(first.name, "name");
  EXPECT_EQ(first.target, "app.exe");
  EXPECT_EQ(first.arguments, "-x");
  EXPECT_EQ(first.location, "3");
  EXPECT_TRUE(first.removeAtUninstall);
  EXPECT_EQ(first.icon, "app.ico");
  EXPECT_EQ(first.description, "desc");
  EXPECT_EQ(state_.shortcutList[1].name, "");
  EXPECT_FALSE(state_.shortcutList[1].removeAtUninstall);
}

// The count key is clamped at 10,000 entries, which are all empty here.
TEST_F(PackageConfigTest, HugeCountsAreBounded) {
  setDataIni(section(keys::kShortcutSection) + line(keys::kCountKey, "2147483647"));
  readShortcutList(fs_, state_);
  EXPECT_EQ(state_.shortcutList.size(), 10000u);
}

// Entry 1 has no wait key and entry 2 no external key, so those slots read false and ""; the
// uninstall section has its own count of 1 and its own four lists.
TEST_F(PackageConfigTest, RunListsAreParallelAndSeparate) {
  setDataIni(section(keys::kRunAfterExtractSection) + line(keys::kCountKey, "2") +
             line(keys::kRunExternal, 1, "ext") + line(keys::kRunFile, 1, "a.exe") +
             line(keys::kRunHideWindow, 1, kTrueText) + line(keys::kRunWaitForExit, 2, kTrueText) +
             line(keys::kRunFile, 2, "b.exe") + section(keys::kRunAtUninstallSection) +
             line(keys::kCountKey, "1") + line(keys::kRunFile, 1, "c.exe"));
  readRunLists(fs_, state_);
  const RunList& after = state_.runAfterExtract;
  EXPECT_EQ(after.external, (std::vector<Text>{"ext", ""}));
  EXPECT_EQ(after.file, (std::vector<Text>{"a.exe", "b.exe"}));
  EXPECT_EQ(after.hideWindow, (std::vector<bool>{true, false}));
  EXPECT_EQ(after.waitForExit, (std::vector<bool>{false, true}));
  const RunList& uninstall = state_.runAtUninstall;
  EXPECT_EQ(uninstall.file, (std::vector<Text>{"c.exe"}));
  EXPECT_EQ(uninstall.external.size(), 1u);
  EXPECT_EQ(uninstall.hideWindow.size(), 1u);
  EXPECT_EQ(uninstall.waitForExit.size(), 1u);
}

TEST_F(PackageConfigTest, FinishOptions) {
  const Text inFolder = Text(kInstallFolderVariable) + "\\";
  // The caption is the fixed prefix, a space, the product name, a space and the version.
  const Text runCaption = "\xD4\xCB\xD0\xD0 App 1.0";  // 运行 App 1.0
  const struct {
    const char* what;
    Text mainProgram;
    Text showMain, showProgram, programPath, showWeb, webAddress;
    std::vector<FinishOption> expected;
  } cases[] = {
      {"all three in order", "app.exe", kTrueText, kTrueText, "tool.exe", kTrueText, "http://x",
       {{runCaption, inFolder + "app.exe", true}, {"P", inFolder + "tool.exe", true}, {"W", "http://x", true}}},
      {"hidden main program is left out", "app.exe", "1", "", "tool.exe", "", "http://x",
       {{"P", inFolder + "tool.exe", false}, {"W", "http://x", false}}},
      {"no main program", "", kTrueText, "", "", "", "", {}},
      {"web page alone", "", "", "", "", kTrueText, "http://x", {{"W", "http://x", true}}},
  };
  for (const auto& c : cases) {
    setDataIni(section(keys::kFinishMainSection) + line(keys::kFinishShow, c.showMain) +
               section(keys::kFinishProgramSection) + line(keys::kFinishShow, c.showProgram) +
               line(keys::kFinishFilePath, c.programPath) + line(keys::kFinishCaption, "P") +
               section(keys::kFinishWebSection) + line(keys::kFinishShow, c.showWeb) +
               line(keys::kFinishWebAddress, c.webAddress) + line(keys::kFinishCaption, "W"));
    state_.mainProgramName = c.mainProgram;
    state_.productName = "App";
    state_.productVersion = "1.0";
    state_.finishOptions.clear();
    readFinishOptions(fs_, state_);
    ASSERT_EQ(state_.finishOptions.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(state_.finishOptions[i].caption, c.expected[i].caption) << c.what;
      EXPECT_EQ(state_.finishOptions[i].target, c.expected[i].target) << c.what;
      EXPECT_EQ(state_.finishOptions[i].shown, c.expected[i].shown) << c.what;
    }
  }
}

// "jp" is present but empty and "hideend" is missing; both fall back to "-" plus the key, while
// "hp" keeps its own value.
TEST_F(PackageConfigTest, SwitchesDefaultWhenEmpty) {
  setDataIni(section(keys::kSwitchSection) + line("jp", "") + line("hp", "/quiet"));
  const PackageSwitches switches = readPackageSwitches(fs_, state_);
  EXPECT_EQ(switches.direct, "-jp");
  EXPECT_EQ(switches.silent, "/quiet");
  EXPECT_EQ(switches.hideFinish, "-hideend");
}

}  // namespace
}  // namespace zul
