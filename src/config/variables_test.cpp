/*
 * Tests expandVariables, which takes variables from the sections of variable.ini in the data
 * folder and substitutes them into data.ini, ZULREG.db, ZULDLL_s.ini and GUItext.ini. It writes
 * each through a .zul-new file moved into place. It also stores the unexpanded companion files in
 * state.uninstallerData. The fixture fixes special folders and environment values so built-ins
 * have known results, and its helpers write variable.ini and expand text placed in GUItext.ini.
 * Further tests cover specialFolder's number mapping, normalisePath and systemVersion.
 */
#include "config/variables.h"

#include <gtest/gtest.h>

#include "config/package_config.h"
#include "platform/test_support/memory_file_system.h"

namespace zul {
namespace {

const Text kDir = "C:\\data\\";
// The key under which each variable's section holds its value; setVariables writes one per
// section.
const Text kValueKey = "\xCA\xFD\xBE\xDD";  // 数据
// Names a block of var_data.ini; BlockReferences shows that a value equal to it expands to that
// block's content.
const Text kReference = "#\xD7\xCA\xD4\xB4\xCA\xFD\xBE\xDD_readme";  // #资源数据_readme

class VariablesTest : public ::testing::Test {
 protected:
  VariablesTest() {
    state_.dataDir = kDir;
    // The shell entries are keyed by the numbers that specialFolder maps onto. Temp and desktop
    // are given in lower case with a trailing separator, so their normalisation shows in the
    // results.
    folders_.shell = {{5, "C:\\Docs"}, {6, "C:\\Fav\\"}, {16, "c:\\Users\\u\\Desktop\\"}, {20, "C:\\Windows\\Fonts"},
                      {11, "C:\\Start"}, {2, "C:\\Start\\Programs"}, {7, "C:\\Start\\Programs\\Startup"},
                      {26, "C:\\Roaming"}};
    folders_.windows = "C:\\Windows";
    folders_.system = "C:\\Windows\\system32";
    folders_.temp = "c:\\temp\\";
    folders_.variables = {{"programfiles", "C:\\Program Files (x86)"}, {"userprofile", "C:\\Users\\u"}};
  }
  // One section per variable, in the order given.
  void setVariables(const std::vector<std::pair<Text, Text>>& variables) {
    Text ini;
    // The section name is the whole token with its percent signs, so {"%V%", "1"} gives "[%V%]"
    // followed by the value key set to 1.
    for (const auto& [name, value] : variables) ini += "[" + name + "]\r\n" + kValueKey + "=" + value + "\r\n";
    fs_.files[kDir + "variable.ini"] = ini;
  }
  Bytes& file(const Text& name) { return fs_.files[kDir + name]; }
  // Expands `text` placed in "GUItext.ini" and returns the result.
  Bytes expand(const Text& text) {
    // GUItext.ini is one of the files expandVariables rewrites, so the result is read back from
    // the same entry.
    file("GUItext.ini") = text;
    EXPECT_TRUE(expandVariables(fs_, folders_, state_));
    return file("GUItext.ini");
  }

  MemoryFileSystem fs_;
  FixedSpecialFolders folders_;
  SetupState state_;
};

TEST_F(VariablesTest, NoVariablesExpandsNothingButKeepsTheCompanions) {
  const Text sep(kCompanionSeparator);
  // A variable.ini with keys but no section, and no variable.ini at all, must behave alike.
  for (const char* variables : std::initializer_list<const char*>{"; nothing here\r\nk=v\r\n", nullptr}) {
    SCOPED_TRACE(variables ? "no sections" : "no variable.ini");
    fs_.files.clear();
    if (variables) fs_.files[kDir + "variable.ini"] = variables;
    file("data.ini") = "%Version%";
    file("ZULDLL_s.ini") = "descriptors %Version%";
    EXPECT_TRUE(expandVariables(fs_, folders_, state_));
    // No file is rewritten: the move count stays zero and GUItext.ini is not even created.
    EXPECT_EQ(fs_.moves, 0);
    EXPECT_EQ(file("data.ini"), "%Version%");
    EXPECT_FALSE(fs_.exists(kDir + "GUItext.ini"));
    // The uninstaller is built from these even when nothing is expanded.
    EXPECT_EQ(state_.uninstallerData,
              "descriptors %Version%" + sep + sep + sep + (variables ? Text(variables) : Text()) + sep);
  }
}

TEST_F(VariablesTest, BuiltInsAndPlainValues) {
  // The setup section of data.ini supplies the values that the version and product-name built-ins
  // take.
  file("data.ini") = "[" + Text(keys::kSetupSection) + "]\r\n" + Text(keys::kProductVersion) + "=2.5\r\n" +
                     Text(keys::kProductName) + "=App\r\n";
  // For a built-in, the section's own value is ignored: %Version% is 1.0 here but expands to the
  // 2.5 from data.ini.
  setVariables({{"%Version%", "1.0"},       {"%ProductName%", ""},         {"%ProgramFiles%", ""},
                {"%WindowsDir%", ""},        {"%TempDir%", ""},             {"%Desktop%", ""},
                {"%MenuDir%", ""},           {"%InstallPath%", "C:\\x"},    {"%UserProfile%", ""},
                {"%QuickLaunch%", ""},       {"%Plain%", "  plain value "}, {"%Quoted%", "\"q\""},
                {"%CompanyCopyright%", "x"}, {"%MainExe%", "x"}});
  const struct {
    const char* text;
    Text expected;
  } cases[] = {
      {"%Version%", "2.5"},
      {"%ProductName%", "App"},
      {"%CompanyCopyright%|%MainExe%", "|"},
      {"%ProgramFiles%", "C:\\Program Files"},
      {"%WindowsDir%", "C:\\Windows\\system32"},
      {"%TempDir%", "C:\\temp"},
      {"%Desktop%", "C:\\Users\\u\\Desktop"},
      {"%MenuDir%", "C:\\Start\\Programs"},
      {"%InstallPath%\\a.exe", "%InstallPath%\\a.exe"},
      {"%UserProfile%", "C:\\Users\\u"},
      {"%QuickLaunch%", "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch"},
      {"[%Plain%]", "[plain value]"},
      {"%Quoted%", "q"},
      {"%version% %VERSION%", "%version% %VERSION%"},
      {"%Version%%Version%%Version", "2.52.5%Version"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
}

TEST_F(VariablesTest, BuiltInsWithoutSectionsStay) {
  setVariables({{"%Other%", "o"}});
  // Only names that have a section are expanded, so %Desktop% and %Version% stay although they are
  // built-ins.
  EXPECT_EQ(expand("%Desktop% %Version% %Other%"), "%Desktop% %Version% o");
}

TEST_F(VariablesTest, QuickLaunchBeforeVersion6) {
  // systemVersion reads the low byte as major and the next as minor, so this is 5.1 and the older
  // Application Data folder is used.
  folders_.version = 0x0A280105;  // 5.1
  setVariables({{"%QuickLaunch%", ""}});
  EXPECT_EQ(expand("%QuickLaunch%"), "C:\\Users\\u\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch");
}

TEST_F(VariablesTest, SectionOrderDecidesNestedNames) {
  // Sections are applied in file order over the whole text: "%A% %C%" becomes "a(%B%) %C%", then
  // "a(b) %C%", then "a(b) c(%A%)", because the pass for %A% is already over.
  setVariables({{"%A%", "a(%B%)"}, {"%B%", "b"}, {"%C%", "c(%A%)"}});
  EXPECT_EQ(expand("%A% %C%"), "a(b) c(%A%)");
}

// The key built-ins see "data.ini" as it was on disk, not as expanded so far.
TEST_F(VariablesTest, KeyBuiltInsReadTheFileBeforeExpansion) {
  file("data.ini") = "[" + Text(keys::kSetupSection) + "]\r\n" + Text(keys::kProductVersion) + "=v%X%\r\n";
  setVariables({{"%X%", "9"}, {"%Version%", ""}});
  // The %X% section comes before the %Version% section, so the raw v%X% inserted later stays
  // unexpanded, while the %X% in data.ini itself was expanded.
  EXPECT_EQ(expand("%Version%"), "v%X%");
  EXPECT_EQ(file("data.ini"), "[" + Text(keys::kSetupSection) + "]\r\n" + Text(keys::kProductVersion) + "=v9\r\n");
}

TEST_F(VariablesTest, BlockReferences) {
  const Text other = "#\xD7\xCA\xD4\xB4\xCA\xFD\xBE\xDD_other";
  // A block starts at its reference followed by byte 0x01 and ends where the reference appears
  // again; the other reference inside is plain content.
  file("var_data.ini") = kReference + "\x01" + "line 1\r\n" + other + "\r\nline 2" + kReference + "end";
  // %Other% names no block, so it expands to empty text.
  setVariables({{"%Readme%", kReference}, {"%Other%", other}});
  // Three references give three copies; the reference inside the content
  // and a missing block are not expanded further.
  EXPECT_EQ(expand("%Readme%|%Readme%|" + kReference + "|%Other%"),
            "line 1\r\n" + other + "\r\nline 2|line 1\r\n" + other + "\r\nline 2|line 1\r\n" + other +
                "\r\nline 2|");
}

TEST_F(VariablesTest, AllFourFilesAndTheCompanionBlock) {
  // A binary list holding a NUL and a high byte. Expansion works on raw bytes, so the 10 bytes
  // become 8 as the three-byte %V% turns into 1.
  const Bytes registryList("\x0D\x0F\x3E\x03%V%\0\xFF", 10);
  file("data.ini") = "d=%V%";
  file("ZULREG.db") = registryList;
  file("ZULDLL_s.ini") = "s=%V%";
  file("ZULDLL.db") = "db %V%";
  file("var_data.ini") = "vd %V%";
  setVariables({{"%V%", "1"}});
  const Bytes rawVariables = file("variable.ini");
  EXPECT_EQ(expand("g=%V%"), "g=1");
  EXPECT_EQ(file("data.ini"), "d=1");
  EXPECT_EQ(file("ZULREG.db"), Bytes("\x0D\x0F\x3E\x03" "1\0\xFF", 8));
  EXPECT_EQ(file("ZULDLL_s.ini"), "s=1");
  // ZULDLL.db and var_data.ini are not rewritten.
  EXPECT_EQ(file("ZULDLL.db"), "db %V%");
  EXPECT_EQ(file("var_data.ini"), "vd %V%");
  const Text sep(kCompanionSeparator);
  EXPECT_EQ(sep, "#\xA3\xA1\xA1\xEF\xA3\xA1#");
  // uninstallerData holds ZULDLL_s.ini before expansion, then ZULDLL.db, var_data.ini and
  // variable.ini as read, each followed by the separator.
  EXPECT_EQ(state_.uninstallerData, "s=%V%" + sep + "db %V%" + sep + "vd %V%" + sep + rawVariables + sep);
}

TEST_F(VariablesTest, MissingFilesAreWrittenEmpty) {
  setVariables({{"%V%", "1"}});
  // With a variable present, every rewritten file that is absent is created empty.
  EXPECT_TRUE(expandVariables(fs_, folders_, state_));
  for (const char* name : {"data.ini", "ZULREG.db", "ZULDLL_s.ini", "GUItext.ini"}) {
    ASSERT_TRUE(fs_.exists(kDir + name)) << name;
    EXPECT_EQ(file(name), "") << name;
  }
  EXPECT_EQ(state_.uninstallerData, Text(kCompanionSeparator) + Text(kCompanionSeparator) +
                                        Text(kCompanionSeparator) + file("variable.ini") + Text(kCompanionSeparator));
}

TEST_F(VariablesTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
  setVariables({{"%V%", "1"}});
  file("data.ini") = "d=%V%";
  // The final move of the .zul-new file fails, so the expansion must report false.
  fs_.failMove = true;
  EXPECT_FALSE(expandVariables(fs_, folders_, state_));
  EXPECT_EQ(file("data.ini"), "d=%V%");
  // The temporary file is removed when its move fails.
  EXPECT_FALSE(fs_.exists(kDir + "data.ini.zul-new"));
}

// Values that name later variables twice double the text with every
// variable; the expansion stops growing a file at the limit.
TEST_F(VariablesTest, GrowthIsBounded) {
  std::vector<std::pair<Text, Text>> chain;
  // Each value names the next variable twice. After one pass "%V0%" is "%V1%%V1%" (8 bytes), after
  // two passes it is 16 bytes, and unchecked it would reach 2^40 copies of %V40%.
  for (int i = 0; i < 40; ++i) {
    const Text next = "%V" + std::to_string(i + 1) + "%";
    chain.push_back({"%V" + std::to_string(i) + "%", next + next});
  }
  setVariables(chain);
  file("GUItext.ini") = "%V0%";
  // The fourth argument is the size limit in bytes for one file.
  EXPECT_TRUE(expandVariables(fs_, folders_, state_, 100000));
  EXPECT_LE(file("GUItext.ini").size(), 100000u);
  // The lower bound shows that the text still grew towards the limit rather than being left as it
  // was.
  EXPECT_GT(file("GUItext.ini").size(), 100000u / 4);
}

TEST(SpecialFolderTest, NumbersAndTrailingSeparator) {
  FixedSpecialFolders folders;
  // Numbers 1 to 8 read shell entries 5, 6, 16, 20, 11, 2, 7 and 26 in that order; 9 to 11 are the
  // windows, system and temp folders.
  folders.shell = {{5, "P"}, {6, "F"}, {16, "D\\"}, {20, "N"}, {11, "S"}, {2, "G"}, {7, "U"}, {26, "A"}};
  folders.windows = "W";
  folders.system = "Y\\";
  folders.temp = "T";
  const Text expected[] = {"P\\", "F\\", "D\\", "N\\", "S\\", "G\\", "U\\", "A\\", "W\\", "Y\\", "T\\"};
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(specialFolder(folders, n), expected[n - 1]) << n;
  EXPECT_EQ(specialFolder(folders, 0), "");
  EXPECT_EQ(specialFolder(folders, 12), "");
  folders.shell.erase(16);
  // A number whose shell entry is missing gives empty text, as numbers out of range do.
  EXPECT_EQ(specialFolder(folders, 3), "");
  // A GBK character whose trail byte is "\" still needs the separator.
  folders.windows = "C:\\\x81\x5C";
  EXPECT_EQ(specialFolder(folders, 9), "C:\\\x81\x5C\\");
}

TEST(NormalisePathTest, FirstLetterUpAndOneSeparatorOff) {
  const struct {
    Text in, out;
  } cases[] = {{"c:\\temp\\", "C:\\temp"}, {"c:\\temp\\\\", "C:\\temp\\"}, {"C:\\temp", "C:\\temp"},
               {"", ""},                   {"\\", ""},                   {"abc", "Abc"},
               {"\xB0\xA1\\", "\xB0\xA1"}, {"c:\\\x81\x5C", "C:\\\x81\x5C"}};
  for (const auto& c : cases) EXPECT_EQ(normalisePath(c.in), c.out) << c.in;
}

TEST(SystemVersionTest, MajorPlusMinorTenths) {
  FixedSpecialFolders folders;
  // Low byte 5 is the major and the next byte 1 the minor in tenths, giving 5.1; higher bytes, as
  // in 0x1DB10106, are ignored.
  folders.version = 0x0105;
  EXPECT_DOUBLE_EQ(systemVersion(folders), 5.1);
  folders.version = 0x1DB10106;
  EXPECT_DOUBLE_EQ(systemVersion(folders), 6.1);
  folders.version = 0x0206;
  EXPECT_DOUBLE_EQ(systemVersion(folders), 6.2);
}

}  // namespace
}  // namespace zul
