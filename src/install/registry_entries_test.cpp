/*
 * Tests the registry entry module against in-memory fakes: setBlockBytes and setBlock are checked
 * by reading the result back with findDataBlock, writeValue by where a fake registry stored each
 * value, importScript by the command line it hands the process runner, and writeRegistryEntries
 * end to end through a fixture that builds an entry list out of blocks and a record file
 * "uninst.ini". parseRegistryEntries is compared, over thousands of randomly stitched lists, with
 * a block-by-block lookup of the same list.
 */
#include "install/registry_entries.h"

#include <gtest/gtest.h>

#include "config/data_block.h"
#include "config/package_config.h"
#include "platform/special_folders.h"
#include "platform/test_support/fake_install_adapters.h"
#include "platform/test_support/fake_platform.h"
#include "platform/test_support/memory_file_system.h"

namespace zul {
namespace {

// Builds the block layout findDataBlock reads: name, byte 0x01, content, name + "end"; e.g.
// block("B", "1") gives "B\x01" "1Bend".
Bytes block(const Text& name, std::string_view content) { return name + '\x01' + Bytes(content) + name + "end"; }

TEST(SetBlockTest, ReplacesOnlyTheBlocksContentOrAppends) {
  const Text name = "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6";  // 卸载路径
  struct Case {
    const char* what;
    Bytes store;
    Bytes value;
    Bytes expected;
  };
  // The INI text holds the block name followed by "=" rather than 0x01, so it is not a block start
  // and must survive every case untouched.
  const Bytes ini = "[s]\r\n" + name + "=old\r\n";
  const Case cases[] = {
      {"replaced in place; the same bytes in the INI text and another block stay", ini + block(name, "old") + block("x", "old"),
       "new list", ini + block(name, "new list") + block("x", "old")},
      {"appended at the very end", ini, "v", ini + block(name, "v")},
      {"empty value", ini, "", ini + block(name, "\x01\x02\x03")},
      {"an empty block is filled where it stands", block(name, "") + "tail", "v", block(name, "v") + "tail"},
      {"an unterminated block is closed after the value, its bytes kept", "a" + name + "\x01rest", "v",
       "a" + block(name, "v") + "rest"},
  };
  for (const Case& c : cases) {
    Bytes out;
    ASSERT_TRUE(setBlockBytes(c.store, name, c.value, &out)) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
    // Every result is read back through the lookup, so each case also proves the round trip; an
    // empty value comes back as the three-byte empty marker.
    EXPECT_EQ(findDataBlock(out, name), c.value.empty() ? Bytes("\x01\x02\x03") : c.value) << c.what;
  }

  Bytes untouched = "keep";
  EXPECT_FALSE(setBlockBytes("s", "N", "a Nend b", &untouched));  // would read back cut
  EXPECT_FALSE(setBlockBytes("s", "endend", "xend", &untouched));  // "xend" + "endendend" closes early
  // Both refusals leave `out` exactly as it was.
  EXPECT_EQ(untouched, "keep");
}

TEST(SetBlockTest, RewritesTheFileOrLeavesItWhole) {
  MemoryFileSystem fs;
  fs.files["C:\\a\\uninst.ini"] = "[s]\r\nk=v\r\n";
  EXPECT_TRUE(setBlock(fs, "C:\\a\\uninst.ini", "B", "1"));
  EXPECT_EQ(fs.files["C:\\a\\uninst.ini"], "[s]\r\nk=v\r\n" + block("B", "1"));
  // With the temporary file failing, the original file must still hold block "B" with "1".
  fs.failCreate = true;
  EXPECT_FALSE(setBlock(fs, "C:\\a\\uninst.ini", "B", "2"));
  EXPECT_EQ(findDataBlock(fs.files["C:\\a\\uninst.ini"], "B"), "1");
}

TEST(WriteValueTest, SplitsPathAndNameAtTheLastBackslash) {
  struct Case {
    const char* path;
    const char* name;
    bool written;
    RegistryRoot root;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Software\\Zul", "Path", true, RegistryRoot::kCurrentUser, "Software\\Zul", "Path"},
      {"HKEY_CURRENT_USER\\Software\\Zul", "", true, RegistryRoot::kCurrentUser, "Software\\Zul", ""},
      {"HKEY_LOCAL_MACHINE\\Software\\Zul\\", "V", true, RegistryRoot::kLocalMachine, "Software\\Zul", "V"},
      {"HKEY_CLASSES_ROOT\\.zul", "sub\\V", true, RegistryRoot::kClassesRoot, ".zul\\sub", "V"},
      {"HKEY_USERS\\.DEFAULT\\K", "", true, RegistryRoot::kUsers, ".DEFAULT\\K", ""},
      {"HKEY_CURRENT_CONFIG\\K", "V", true, RegistryRoot::kCurrentConfig, "K", "V"},
      // A GBK name whose trail byte is "\" (0x5C) is not split inside it.
      {"HKEY_CURRENT_USER\\K", "\xB1\x5C", true, RegistryRoot::kCurrentUser, "K", "\xB1\x5C"},
      {"hkey_current_user\\Software", "V", false, {}, "", ""},
      {"Software\\HKEY_CURRENT_USER", "V", false, {}, "", ""},
  };
  for (const Case& c : cases) {
    FakeRegistry registry;
    // Every case stores the same text data as kText, and the read-back below expects only "text".
    EXPECT_EQ(writeValue(registry, c.path, c.name, "text\0rest", RegistryValueKind::kText), c.written) << c.path;
    if (!c.written) {
      // An unrecognised root, lower-case included, reaches the registry not even once.
      EXPECT_EQ(registry.writes, 0) << c.path;
      continue;
    }
    EXPECT_EQ(registry.readString(c.root, c.key, c.value), "text") << c.path << " " << c.name;
  }
}

class RegistryEntriesTest : public ::testing::Test {
 protected:
  // The uninstaller is on and the record already holds an INI section, so the removal block is
  // expected to be appended after that text.
  RegistryEntriesTest() : platform_{fs_, system_, registry_, ui_} {
    state_.makeUninstaller = 1;
    fs_.files[record()] = "[\xC8\xED\xBC\xFE\xD0\xB6\xD4\xD8\xC5\xE4\xD6\xC3]\r\nk=v\r\n";
  }
  // Appends the blocks of entry `i`; "REGoff" is written only for removable entries, holding
  // kTrue.
  void entry(int i, const Text& path, const Text& type, std::string_view data, const Text& name, bool off = false) {
    const Text n = std::to_string(i);
    list_ += block("REGpath" + n, path) + block("REGtype" + n, type) + block("REGdata" + n, data) +
             block("REGname" + n, name) + (off ? block("REGoff" + n, kTrue) : Bytes());
  }
  void run(int count) {
    // "num" is set separately from the entries, so a run may declare more or fewer entries than
    // were appended.
    state_.registryEntries = block("num", std::to_string(count)) + list_;
    writeRegistryEntries(platform_, runner_, state_, kDir);
  }
  Text record() { return kDir + "\\uninst.ini"; }
  Bytes removals() { return findDataBlock(fs_.files[record()], "\xD0\xB6\xD4\xD8\xD7\xA2\xB2\xE1\xB1\xED"); }

  const Text kDir = "C:\\Program Files\\App";
  MemoryFileSystem fs_;
  FakeSystem system_;
  FakeRegistry registry_;
  FakeUi ui_;
  Platform platform_;
  FakeProcessRunner runner_;
  SetupState state_;
  Bytes list_;
};

TEST_F(RegistryEntriesTest, WritesEachKindAndListsRemovableOnes) {
  // The data is 26 bytes with "\0junk" after the text, which REG_SZ drops; "%InstallPath%" is
  // replaced in the key path and in the data alike, giving key "Software\C:\Program Files\App".
  entry(1, "HKEY_LOCAL_MACHINE\\Software\\%InstallPath%", "REG_SZ", Bytes("%InstallPath%\\app.exe\0junk", 26), "Dir", true);
  entry(2, "HKEY_CURRENT_USER\\Software\\Zul", "REG_BINARY", Bytes("\x00\x01\xFF", 3), "Bin");
  // The test expects "1234abc" to be stored as the number 1234 and "x" (entry 4) as 0.
  entry(3, "HKEY_CURRENT_USER\\Software\\Zul", "REG_DWORD", "1234abc", "N", true);
  entry(4, "HKEY_CURRENT_USER\\Software\\Zul", "REG_DWORD", "x", "Zero");
  entry(5, "HKEY_CURRENT_USER\\Software\\Zul", "REG_MULTI_SZ", "a", "Skipped", true);
  entry(6, "hkey_current_user\\Software\\Zul", "REG_SZ", "a", "Lower");
  registry_.refusedKeys.push_back("Refused");
  entry(7, "HKEY_CURRENT_USER\\Refused", "REG_SZ", "a", "V", true);  // a failed write does not stop the list
  entry(8, "HKEY_CURRENT_USER\\Software\\Zul", "REG_SZ", "last", "");
  run(8);

  EXPECT_EQ(registry_.readString(RegistryRoot::kLocalMachine, "Software\\" + kDir, "Dir"), kDir + "\\app.exe");
  EXPECT_EQ(registry_.readBinary(RegistryRoot::kCurrentUser, "Software\\Zul", "Bin"), Bytes("\x00\x01\xFF", 3));
  EXPECT_EQ((registry_.dwords[{RegistryRoot::kCurrentUser, "Software\\Zul", "N"}]), 1234u);
  EXPECT_EQ((registry_.dwords[{RegistryRoot::kCurrentUser, "Software\\Zul", "Zero"}]), 0u);
  EXPECT_EQ(registry_.readString(RegistryRoot::kCurrentUser, "Software\\Zul", ""), "last");
  // Five writes are entries 1, 2, 3, 4 and 8: the unknown type, the lower-case root and the
  // refused key leave none.
  EXPECT_EQ(registry_.writes, 5);
  // The removal list follows the "REGoff" marks alone, in entry order: entries 5 and 7 are listed
  // although neither was written.
  EXPECT_EQ(removals(), "HKEY_LOCAL_MACHINE\\Software\\" + kDir + "\\Dir\r\n" +
                            "HKEY_CURRENT_USER\\Software\\Zul\\N\r\n" +
                            "HKEY_CURRENT_USER\\Software\\Zul\\Skipped\r\n" + "HKEY_CURRENT_USER\\Refused\\V\r\n");
  // No entry is a script, so the editor never runs.
  EXPECT_TRUE(runner_.runs.empty());
}

TEST_F(RegistryEntriesTest, EachScriptHasItsOwnFileAndIsImportedToTheEnd) {
  entry(1, "", "file", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n", "");
  entry(2, "", "file", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n", "");
  std::vector<Bytes> seen;  // the script each editor run finds
  // Records the script file's content at the moment each editor run starts; the file name is the
  // last quoted argument, found by searching back for the quote before the closing one.
  runner_.onRun = [&](const FakeProcessRunner::Run& run) {
    const size_t open = run.commandLine.rfind('"', run.commandLine.size() - 2);
    seen.push_back(fs_.files[run.commandLine.substr(open + 1, run.commandLine.size() - open - 2)]);
  };
  run(2);
  // The editor of the system's own Windows folder, never one found by name.
  const Text windows = makeSpecialFolders()->sharedWindowsFolder();
  // importScript refuses anything but an "X:\..." folder, so the test needs a full path here
  // before it can expect runs.
  ASSERT_TRUE(windows.size() > 3 && windows.compare(1, 2, ":\\") == 0) << windows;
  const Text editor = "\"" + withTrailingSlash(windows) + "regedit.exe\"";
  ASSERT_EQ(runner_.runs.size(), 2u);
  // Scripts are named by entry number inside the fake temporary folder "T:\Temp".
  EXPECT_EQ(runner_.runs[0].commandLine, editor + " /s \"T:\\Temp\\ZUL1.reg\"");
  EXPECT_EQ(runner_.runs[1].commandLine, editor + " /s \"T:\\Temp\\ZUL2.reg\"");
  EXPECT_TRUE(runner_.runs[0].waitForExit);
  ASSERT_EQ(seen.size(), 2u);
  // Each run saw its own script, so the second file was not written over the first before it was
  // imported.
  EXPECT_NE(seen[0].find("\\A]"), Bytes::npos);
  EXPECT_NE(seen[1].find("\\B]"), Bytes::npos);
}

TEST(ImportScriptTest, StartsTheEditorByFullPathOrNotAtAll) {
  struct Case {
    Text windows;
    Text commandLine;  // empty: nothing may be started
  };
  // A trailing "\" is not doubled and a folder with a space stays inside the quotes; an empty,
  // relative, drive-relative or UNC folder starts nothing.
  const Case cases[] = {
      {"C:\\Windows", "\"C:\\Windows\\regedit.exe\" /s \"T:\\a b.reg\""},
      {"c:\\WINNT\\", "\"c:\\WINNT\\regedit.exe\" /s \"T:\\a b.reg\""},
      {"D:\\Win dows", "\"D:\\Win dows\\regedit.exe\" /s \"T:\\a b.reg\""},
      {"", ""},
      {"Windows", ""},
      {"C:Windows", ""},
      {"\\\\server\\Windows", ""},
  };
  for (const Case& c : cases) {
    FakeProcessRunner runner;
    EXPECT_EQ(importScript(runner, c.windows, "T:\\a b.reg"), !c.commandLine.empty()) << c.windows;
    if (c.commandLine.empty()) {
      EXPECT_TRUE(runner.runs.empty()) << c.windows;
      continue;
    }
    ASSERT_EQ(runner.runs.size(), 1u) << c.windows;
    EXPECT_EQ(runner.runs[0].commandLine, c.commandLine);
    EXPECT_TRUE(runner.runs[0].waitForExit);
  }
}

TEST_F(RegistryEntriesTest, RemovalBlockFollowsTheUninstallerSetting) {
  // With "num" 0 nothing is written, yet the removal block is still created with the empty marker.
  run(0);  // "num" 0: nothing written, the block still marks the record
  EXPECT_EQ(removals(), "\x01\x02\x03");

  fs_.files[record()] = "[x]\r\n";
  // With the uninstaller off the record stays as it was, while the removable entry is still
  // written once.
  state_.makeUninstaller = 0;
  entry(1, "HKEY_CURRENT_USER\\K", "REG_SZ", "a", "V", true);
  run(1);
  EXPECT_EQ(fs_.files[record()], "[x]\r\n");
  EXPECT_EQ(registry_.writes, 1);

  state_.makeUninstaller = 1;
  // Unlike "num" 0, an empty list leaves the record alone even with the uninstaller on.
  state_.registryEntries.clear();  // no list at all: the record is not touched
  writeRegistryEntries(platform_, runner_, state_, kDir);
  EXPECT_EQ(fs_.files[record()], "[x]\r\n");
}

// The entries as the block lookup reads them one by one.
std::vector<RegistryEntry> lookedUp(std::string_view list, size_t count) {
  // Reference reading of one entry: text fields are cut at their first NUL byte, the data block is
  // kept whole.
  const auto text = [](const Bytes& b) { return b.substr(0, b.find('\0')); };
  std::vector<RegistryEntry> entries;
  for (size_t i = 1; i <= count; ++i) {
    const Text n = std::to_string(i);
    entries.push_back({text(findDataBlock(list, "REGpath" + n)), text(findDataBlock(list, "REGtype" + n)),
                       findDataBlock(list, "REGdata" + n), text(findDataBlock(list, "REGoff" + n)),
                       text(findDataBlock(list, "REGname" + n))});
  }
  return entries;
}

TEST(ParseRegistryEntriesTest, ReadsEveryBlockAsTheLookupDoes) {
  // Lists stitched from pieces that make near-miss names: numbers with
  // leading zeros or more digits, names inside names, missing closings.
  const char* pieces[] = {"REGpath", "REGtype1", "REGname", "REGpath1", "REGpath01", "REGpath11", "1", "2", "0",
                          "\x01", "end", "x", "", "REGoff2", "REGdata1\x01", "num\x01" "3numend"};
  uint32_t seed = 12345;
  // A fixed seed and linear congruential step make every round reproducible from its round number.
  const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 3000; ++round) {
    // "num" runs from 0 to 12, and the pieces below give names with leading zeros, extra digits,
    // nested names and unclosed blocks.
    Bytes list = block("num", std::to_string(next() % 13));
    const int length = next() % 60;
    for (int i = 0; i < length; ++i) {
      const char* piece = pieces[next() % std::size(pieces)];
      list += *piece ? Bytes(piece) : Bytes(1, '\0');  // "" stands for a NUL byte
    }
    std::vector<RegistryEntry> entries;
    (void)parseRegistryEntries(list, &entries);
    // The reference is built for the parsed count; the next check ties that count to "num",
    // negatives counting as 0.
    const std::vector<RegistryEntry> expected = lookedUp(list, entries.size());
    ASSERT_EQ(entries.size(), static_cast<size_t>(std::max(0, toInt(findDataBlock(list, "num"))))) << round;
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(entries[i].path, expected[i].path) << round;
      ASSERT_EQ(entries[i].type, expected[i].type) << round;
      ASSERT_EQ(entries[i].data, expected[i].data) << round;
      ASSERT_EQ(entries[i].off, expected[i].off) << round;
      ASSERT_EQ(entries[i].name, expected[i].name) << round;
    }
  }
}

TEST(ParseRegistryEntriesTest, CountIsBounded) {
  std::vector<RegistryEntry> entries;
  // "2x" gives two entries, and entry 2's type is cut at its NUL byte.
  EXPECT_EQ(parseRegistryEntries(block("num", "2x") + block("REGtype2", "REG_SZ\0z"), &entries), RegistryListStatus::kOk);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].type, "REG_SZ");
  // A negative count leaves the vector empty, including the two entries from the call before.
  EXPECT_EQ(parseRegistryEntries(block("num", "-3"), &entries), RegistryListStatus::kOk);
  EXPECT_TRUE(entries.empty());
  // A count far above the limit yields exactly kMaxRegistryEntries entries and the kTruncated
  // status.
  EXPECT_EQ(parseRegistryEntries(block("num", "99999999999"), &entries), RegistryListStatus::kTruncated);
  EXPECT_EQ(entries.size(), kMaxRegistryEntries);
}

}  // namespace
}  // namespace zul
