/*
 * Checks generateUninstaller and its helpers in a scratch folder, with a fake registry, resource
 * updater and process runner in place of the system. The fixture writes a running setup file of
 * stub bytes followed by a package mode section and a payload section, and a state with three
 * shortcuts. Each test then reads back what was left: record keys, registry values, the
 * uninstaller's bytes, resource batches and commands run.
 */
#include "install/uninstaller_builder.h"

#include <gtest/gtest.h>

#include "config/data_block.h"
#include "config/ini_file.h"
#include "config/package_config.h"
#include "config/uninstall_record.h"
#include "install/record_seal.h"
#include "platform/test_support/fake_install_adapters.h"
#include "platform/test_support/fake_platform.h"
#include "platform/test_support/scratch_folder.h"
#include "startup/setup_package.h"

namespace zul {
namespace {

namespace record = uninstall_record;
// Expected to equal kListSeparator, which shortcutRecordValue puts after every location, so test
// locations are joined with it.
const Text kComma = "\xA3\xAC";  // ，

class UninstallerBuilderTest : public ::testing::Test {
 protected:
  // services_ holds references to platform_, resources_, *codec_ and processes_; members start in
  // declaration order, so those must stay declared above it.
  UninstallerBuilderTest()
      : platform_{scratch_.fs(), system_, registry_, ui_},
        resources_(scratch_.fs()),
        codec_(makeTextCodec()),
        services_{platform_, resources_, *codec_, processes_, [this](const Text& line) { lines_.push_back(line); }} {
    system_.path = scratch_.path() + "setup.exe";
    // The running setup file: stub, then the package's sections.
    writeWholeFile(fs(), system_.path, Bytes("MZ-stub-image") + sectionBlockHead(kPackageModeOpen) + "zul-1" +
                                           sectionBlockTail(kPackageModeClose) + sectionBlockHead(kPayloadOpen) +
                                           "payload" + sectionBlockTail(kPayloadClose));
    state_.installDir = scratch_.path() + "App";
    fs().createDirectory(state_.installDir);
    state_.productName = "P";
    state_.productVersion = "2.0";
    state_.mainProgramName = "p.exe";
    state_.companyName = "Co";
    state_.smallInterfaceImage = "small";
    state_.uninstallerData = "companions";
    // Run has a lower-case drive and a trailing backslash to show normalising, Keep is not removed
    // at uninstall, and Doc.lnk already ends in ".lnk".
    state_.shortcutList = {
        {"Run", "p.exe", "", "c:\\Desk\\" + kComma + "D:\\Group", true, "", ""},
        {"Keep", "p.exe", "", "C:\\Desk", false, "", ""},
        {"Doc.lnk", "d.txt", "", "C:\\Menu", true, "", ""},
    };
  }
  FileSystem& fs() { return scratch_.fs(); }
  Text key(std::string_view name) {
    return readProfileString(fs(), state_.installDir + "\\uninst.ini", Text(record::kSection), Text(name));
  }
  Text registration(const char* value) {
    return registry_.readString(RegistryRoot::kLocalMachine, Text(record::kRegistrationKey) + "P", value);
  }

  ScratchFolder scratch_;
  FakeSystem system_;
  FakeRegistry registry_;
  FakeUi ui_;
  Platform platform_;
  FakeResourceUpdater resources_;
  FakeProcessRunner processes_;
  std::unique_ptr<TextCodec> codec_;
  UninstallerServices services_;
  SetupState state_;
  std::vector<Text> lines_;
};

TEST_F(UninstallerBuilderTest, RecordRegistrationAndProgram) {
  // The caller's list ends in a line break because the builder appends only the record path, a
  // break and the uninstaller path, giving the three-line list checked below.
  Text files = scratch_.path() + "App\\p.exe\r\n";
  generateUninstaller(services_, state_, files);

  EXPECT_EQ(key(record::kProductName), "P");
  EXPECT_EQ(key(record::kProductVersion), "2.0");
  EXPECT_EQ(key(record::kMainProgram), "p.exe");
  EXPECT_EQ(key(record::kInstallFolder), state_.installDir);
  EXPECT_EQ(key(record::kShortcutCount), "3");
  EXPECT_EQ(key(Text(record::kShortcutPrefix) + "1"), "C:\\Desk\\Run.lnk" + kComma + "D:\\Group\\Run.lnk" + kComma);
  EXPECT_EQ(key(Text(record::kShortcutPrefix) + "2"), "");
  // A name already ending in ".lnk" still gets the extension, since shortcutRecordValue appends it
  // unconditionally.
  EXPECT_EQ(key(Text(record::kShortcutPrefix) + "3"), "C:\\Menu\\Doc.lnk.lnk" + kComma);

  const Text uninstaller = state_.installDir + "\\uninst.exe";
  EXPECT_EQ(registration("UninstallString"), uninstaller);
  EXPECT_EQ(registration("QuietUninstallString"), "\"" + uninstaller + "\" -hp");
  EXPECT_EQ(registration("DisplayName"), "P 2.0");
  EXPECT_EQ(registration("DisplayIcon"), state_.installDir + "\\p.exe");
  EXPECT_EQ(registration("Publisher"), "Co");
  EXPECT_EQ(registry_.readBinary(RegistryRoot::kLocalMachine, Text(record::kRegistrationKey) + "P",
                                 Text(record::kSmallImageValue)),
            "small");

  // The stub part, marked as an uninstaller; the companion data as resource.
  const Bytes program = readWholeFile(fs(), uninstaller);
  // Only the bytes before the package's first section are kept, so the old mode section and the
  // payload are gone; a mode section is appended anew with the uninstaller's mode text.
  EXPECT_EQ(program, Bytes("MZ-stub-image") + sectionBlockHead(kPackageModeOpen) + "zul-2" +
                         sectionBlockTail(kPackageModeClose));
  bool companions = false;
  for (const auto& update : resources_.updates) {
    for (const auto& change : update) {
      if (change.type.text == "UNINST_DAT" && change.name.id == 103) companions = change.data == "companions";
    }
  }
  EXPECT_TRUE(companions);

  // Every installed file, then the record and the uninstaller themselves.
  const Bytes list = findDataBlock(readWholeFile(fs(), state_.installDir + "\\uninst.ini"), record::kFileListBlock);
  EXPECT_EQ(list, scratch_.path() + "App\\p.exe\r\n" + state_.installDir + "\\uninst.ini\r\n" + uninstaller);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "\xB4\xB4\xBD\xA8\xD0\xB6\xD4\xD8\xB3\xCC\xD0\xF2 :" + uninstaller);
  EXPECT_TRUE(processes_.runs.empty()) << "no packer in this package";
}

// A reinstall keeps the keys of the earlier record that it does not
// rewrite, and then seals the whole: only the record the earlier install
// sealed is carried over, not what someone wrote into the folder since.
TEST_F(UninstallerBuilderTest, EarlierRecordIsCarriedOverOnlyWhenSealed) {
  const Text path = state_.installDir + "\\uninst.ini";
  const Text commands = "\xD0\xB6\xD4\xD8\xCA\xB1\xD4\xCB\xD0\xD0\xC3\xFC\xC1\xEE";  // 卸载时运行命令
  // Shortcut key 9 is never rewritten by this install's three shortcuts and the second section is
  // never written by the builder, so either survives only if the file is kept.
  const Bytes earlier = "[" + Text(record::kSection) + "]\r\n" + Text(record::kShortcutPrefix) + "9=C:\\Old.lnk\r\n[" +
                        commands + "]\r\n" + Text(keys::kCountKey) + "=1\r\n";
  for (const bool sealed : {true, false}) {
    SCOPED_TRACE(sealed ? "sealed" : "not sealed");
    ASSERT_TRUE(writeWholeFile(fs(), path, earlier));
    // Drops the previous pass's registration, so only the digest planted below can make the record
    // count as sealed.
    registry_.strings.clear();
    // The digest of exactly these bytes under the product's registration key makes the file stay,
    // and writeRecord adds its keys into it.
    if (sealed) {
      registry_.strings[{RegistryRoot::kLocalMachine, Text(record::kRegistrationKey) + "P", "UninstallRecordSha256"}] =
          recordDigest(earlier);
    }
    Text files;
    generateUninstaller(services_, state_, files);
    // Unsealed, the file is deleted before the record is written, so both old keys read empty
    // while the product name is written either way.
    EXPECT_EQ(key(Text(record::kShortcutPrefix) + "9"), sealed ? "C:\\Old.lnk" : "");
    EXPECT_EQ(readProfileString(fs(), path, commands, Text(keys::kCountKey)), sealed ? "1" : "");
    EXPECT_EQ(key(record::kProductName), "P");
  }
}

TEST_F(UninstallerBuilderTest, IconGroupReplacesImagesFromOne) {
  // An icon file with three images of 4, 5 and 6 bytes.
  Bytes ico("\0\0\1\0\3\0", 6);
  Bytes images;
  for (int i = 0; i < 3; ++i) {
    Bytes entry(16, '\0');
    // Widths 16, 32 and 64; byte 8 is the low byte of the image size and byte 12 that of its file
    // offset.
    entry[0] = static_cast<char>(16 << i);
    entry[8] = static_cast<char>(4 + i);
    // Images follow the 6-byte header and three 16-byte entries, so the offsets are 54, then 58
    // after the 4-byte image, then 63 after the 5-byte one.
    entry[12] = static_cast<char>(6 + 3 * 16 + images.size());
    ico += entry;
    images += Bytes(4 + i, static_cast<char>('a' + i));
  }
  ico += images;
  ASSERT_TRUE(writeWholeFile(fs(), scratch_.path() + "u.ico", ico));
  EXPECT_EQ(replaceIconGroup(services_, scratch_.path() + "u.ico", scratch_.path() + "setup.exe", "DEFAULT_ICON", 0), 1);
  ASSERT_EQ(resources_.updates.size(), 1u);
  const auto& changes = resources_.updates[0];
  ASSERT_EQ(changes.size(), 4u);
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(changes[i].type.id, kResourceTypeIcon);
    EXPECT_EQ(changes[i].name.id, i + 1);
    EXPECT_EQ(changes[i].data, Bytes(4 + i, static_cast<char>('a' + i)));
  }
  EXPECT_EQ(changes[3].type.id, kResourceTypeGroupIcon);
  EXPECT_EQ(changes[3].name.text, "DEFAULT_ICON");
  EXPECT_EQ(changes[3].data.size(), 6u + 42u);
  // Group entries start at byte 6 and are 14 bytes long, and an entry's id sits at its byte 12,
  // after the 4-byte image size.
  EXPECT_EQ(changes[3].data[6 + 14 * 2 + 12], 3);  // the third entry names RT_ICON 3

  EXPECT_EQ(replaceIconGroup(services_, scratch_.path() + "missing.ico", scratch_.path() + "setup.exe", "G", 0), 0);
  // 30 bytes hold the header and only one and a half entries, so readIconFile fails and -1 comes
  // back before any resource update.
  ASSERT_TRUE(writeWholeFile(fs(), scratch_.path() + "cut.ico", ico.substr(0, 30)));
  EXPECT_EQ(replaceIconGroup(services_, scratch_.path() + "cut.ico", scratch_.path() + "setup.exe", "G", 0), -1);
  EXPECT_EQ(resources_.updates.size(), 1u);
}

// The packer runs with the installer's rights: it is written into a folder
// made for the run, never under a fixed name in the temporary folder, where
// a program planted under that name would run in its place.
TEST_F(UninstallerBuilderTest, PackerRunsFromAFolderOfItsOwnAroundTheResourceEdits) {
  state_.packerImage = "packer bytes";
  const Text temp = fs().tempFolder();
  ASSERT_TRUE(writeWholeFile(fs(), temp + "upx1.exe", "planted"));
  std::vector<Text> packers, found;  // each run's program and what its file held then
  // Takes the program path between the first pair of quotes and reads that file at the moment of
  // the run.
  processes_.onRun = [&](const FakeProcessRunner::Run& run) {
    packers.push_back(run.commandLine.substr(1, run.commandLine.find('"', 1) - 1));
    found.push_back(readWholeFile(fs(), packers.back()));
  };
  Text files;
  generateUninstaller(services_, state_, files);
  // One unpack right after the stub is written, and one pack after the resource edits and the mode
  // section.
  ASSERT_EQ(processes_.runs.size(), 2u);
  const Text uninstaller = state_.installDir + "\\uninst.exe";
  EXPECT_EQ(processes_.runs[0].commandLine, "\"" + packers[0] + "\" -d -q \"" + uninstaller + "\"");
  EXPECT_EQ(processes_.runs[1].commandLine, "\"" + packers[1] + "\" --no-color -q -1 \"" + uninstaller + "\"");
  EXPECT_EQ(processes_.runs[0].window, WindowState::kHidden);
  EXPECT_EQ(found, (std::vector<Text>{"packer bytes", "packer bytes"}));
  for (const Text& packer : packers) {
    EXPECT_EQ(fileNameOf(packer), "upx1.exe");
    EXPECT_EQ(folderOf(folderOf(packer)) + "\\", temp) << packer;
    EXPECT_FALSE(fs().exists(folderOf(packer))) << "the packer's folder stays";
  }
  EXPECT_EQ(readWholeFile(fs(), temp + "upx1.exe"), "planted");
}

// Without a product name the registration's values would land in the list
// of every product itself.
TEST_F(UninstallerBuilderTest, NoRegistrationWithoutProductName) {
  state_.productName.clear();
  Text files;
  generateUninstaller(services_, state_, files);
  EXPECT_EQ(registry_.writes, 0);
  EXPECT_TRUE(registry_.strings.empty());
  EXPECT_TRUE(registry_.binaries.empty());
  EXPECT_TRUE(fs().exists(state_.installDir + "\\uninst.exe"));
}

TEST_F(UninstallerBuilderTest, BareStubBecomesTheWholeUninstaller) {
  // The own file has no section markers, so the stub part is empty and the whole file is used as
  // the stub.
  writeWholeFile(fs(), system_.path, "MZ-bare");
  Text files;
  generateUninstaller(services_, state_, files);
  EXPECT_EQ(readWholeFile(fs(), state_.installDir + "\\uninst.exe"),
            Bytes("MZ-bare") + sectionBlockHead(kPackageModeOpen) + "zul-2" + sectionBlockTail(kPackageModeClose));
}

}  // namespace
}  // namespace zul
