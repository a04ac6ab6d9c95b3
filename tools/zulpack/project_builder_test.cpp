/*
 * Tests buildProject end to end on a small project written into a fresh temporary folder: a config
 * folder with data.ini and a logo, and a payload with one large file and one file in a UTF-8-named
 * subfolder. Each test fills BuildOptions, builds into the out folder, then inspects the result
 * with external tools. The configuration archive is cut out of the setup file between two markers
 * and unpacked with 7zz, and payload volumes are unpacked directly. The bad-input test calls
 * TearDown and SetUp by hand between cases, so each case starts from the same unspoiled project.
 */
#include "project_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "test_host_files.h"

namespace zul::pack {
namespace {

using test_files::readHost;
using test_files::sh;
using test_files::writeHost;

namespace fs = std::filesystem;

// A project and an output folder in a fresh temporary folder. The stub is
// the MinGW-built fixture whose "KEY" 250 holds "zul".
class ProjectBuilderTest : public ::testing::Test {
 public:
  void SetUp() override {
    // When the fixture path is empty the test is skipped before root_ is set, so TearDown finds
    // root_ empty and removes nothing.
    if (std::string(ZULPACK_PE_FIXTURE).empty()) GTEST_SKIP() << "no MinGW toolchain to build the stub fixture";
    // The process id keeps concurrent test processes apart, and remove_all clears whatever an
    // earlier interrupted run left in the same folder.
    root_ = fs::temp_directory_path() / ("zulpack_project_" + std::to_string(getpid()));
    fs::remove_all(root_);
    writeHost(root_ / "p/config/data.ini",
              "; comment\n[\xE7\xA6\xBE\xE5\xBC\x8B\xE8\xBD\xAF\xE4\xBB\xB6\xE5\xAE\x89\xE8\xA3\x85\xE9\x85\x8D\xE7\xBD\xAE]\n"
              "\xE7\xA6\xBE\xE5\xBC\x8B\xE8\xBD\xAF\xE4\xBB\xB6\xE5\x90\x8D\xE7\xA7\xB0=\xE6\xB5\x8B\xE8\xAF\x95\n");  // [禾弋软件安装配置] 禾弋软件名称=测试
    writeHost(root_ / "p/config/logo.jpg", std::string("\xFF\xD8\x00jpeg", 7));
    // The content is compared byte for byte after extraction from the volumes, so its size and
    // letter matter only as known values.
    writeHost(root_ / "p/payload/app.exe", std::string(50000, 'x'));
    writeHost(root_ / "p/payload/\xE6\x96\x87\xE6\xA1\xA3/\xE8\xAF\xB4\xE6\x98\x8E.txt", "readme");  // 文档/说明.txt
    // The out folder exists but starts empty, which lets the bad-input cases check that a failed
    // build leaves nothing in it.
    fs::create_directories(root_ / "out");
    options_.projectDir = (root_ / "p").string();
    options_.outPath = (root_ / "out/setup.exe").string();
    options_.stubPath = ZULPACK_PE_FIXTURE;
  }
  void TearDown() override {
    // root_ stays empty when SetUp skipped, and remove_all on an empty path is not attempted.
    if (!root_.empty()) fs::remove_all(root_);
  }

  // The configuration archive cut out of the setup file, signature repaired,
  // extracted by 7zz with the stub's password into out/config.
  std::string packagedDataIni() {
    const std::string file = readHost(options_.outPath);
    const std::string open = "ZUL-mark=\xC5\xE4\xD6\xC3\xB0\xFCsA\x01", close = "ZUL-mark=\xC5\xE4\xD6\xC3\xB0\xFCsB\x01";
    // The last occurrence of each marker is used, and from points just past the opening marker, so
    // the substring is the archive alone.
    const size_t from = file.rfind(open) + open.size();
    std::string archive = file.substr(from, file.rfind(close) - from);
    // The setup file holds the archive with its second signature byte upper-cased; a 7z signature
    // starts with '7' and 'z', so 7zz sees an archive only after this byte is lowered.
    EXPECT_EQ(archive[1], 'Z');
    archive[1] = 'z';
    writeHost(root_ / "out/config.7z", archive);
    // The password is md5("zul") in lower-case hexadecimal.
    EXPECT_EQ(sh("cd " + (root_ / "out").string() +
                 " && 7zz x -y -bd -oconfig -p$(printf zul | md5sum | cut -d' ' -f1) config.7z >/dev/null"),
              0);
    // Returned as raw bytes, so the tests can compare the GBK form written by build byte for byte.
    return readHost(root_ / "out/config/data.ini");
  }

  // data.ini with the product name `name` on its third line.
  void nameProduct(const std::string& name) {
    writeHost(root_ / "p/config/data.ini",
              "; comment\n[\xE7\xA6\xBE\xE5\xBC\x8B\xE8\xBD\xAF\xE4\xBB\xB6\xE5\xAE\x89\xE8\xA3\x85\xE9\x85\x8D\xE7\xBD\xAE]\n"
              "\xE7\xA6\xBE\xE5\xBC\x8B\xE8\xBD\xAF\xE4\xBB\xB6\xE5\x90\x8D\xE7\xA7\xB0=" + name + "\n");
  }

  fs::path root_;
  // SetUp fills the three paths; individual tests add passwords or a volume size before building.
  BuildOptions options_;
  BuildSummary summary_;
  std::string error_;
};

// The product-name line must arrive converted to GBK, the payload password must be written into
// data.ini, the logo must pass unchanged, and no temporary payload archive may remain beside the
// setup file.
TEST_F(ProjectBuilderTest, ConfigurationIsGbkAndEncryptedWithTheStubsPassword) {
  options_.payloadPassword = "s\xC3\xA9";  // "sé" has a GBK form
  ASSERT_TRUE(buildProject(options_, &summary_, &error_)) << error_;
  const std::string ini = packagedDataIni();
  // The searched text ends in \r\n: build rewrites each line break as CRLF while converting.
  EXPECT_NE(ini.find("\xBA\xCC\xDF\xAE\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6=\xB2\xE2\xCA\xD4\r\n"), std::string::npos) << ini;
  // The key named safe holds the payload password itself in GBK, not a digest, unlike the install
  // password in the next test.
  EXPECT_NE(ini.find("safe=s\xA8\xA6"), std::string::npos);
  EXPECT_EQ(readHost(root_ / "out/config/logo.jpg"), std::string("\xFF\xD8\x00jpeg", 7));
  // payloadFiles counts files, not folders: app.exe and the nested readme make two.
  EXPECT_EQ(summary_.payloadFiles, 2u);
  EXPECT_FALSE(fs::exists(options_.outPath + ".payload.7z"));
}

// A 300-byte volume size and an install password split the payload into encrypted volumes named
// after the product, and data.ini must record the volume count, the volume size and the password's
// MD5.
TEST_F(ProjectBuilderTest, VolumesAreNamedAfterTheProductAndCounted) {
  options_.volumeSize = 300;
  options_.installPassword = "secret";
  ASSERT_TRUE(buildProject(options_, &summary_, &error_)) << error_;
  // At least two volumes, so the count written into data.ini comes from a real split.
  ASSERT_GE(summary_.volumes, 2);
  const std::string ini = packagedDataIni();
  // The count key must carry the same number the summary reports, in decimal.
  EXPECT_NE(ini.find("\xD1\xB9\xCB\xF5\xB7\xD6\xBE\xED\xCA\xFD=" + std::to_string(summary_.volumes)), std::string::npos);
  EXPECT_NE(ini.find("\xB7\xD6\xBE\xED\xB4\xF3\xD0\xA1=300"), std::string::npos);
  EXPECT_NE(ini.find("\xB0\xB2\xD7\xB0\xC3\xDC\xC2\xEB=5ebe2294ecd0e0f08eab7690d2a6ee69"), std::string::npos);  // md5("secret")
  // The volumes (测试.001 ...) extract, with the install password, to the payload.
  const fs::path first = root_ / "out/\xE6\xB5\x8B\xE8\xAF\x95.001";
  ASSERT_TRUE(fs::exists(first));
  // Given the first numbered volume, 7zz finds the following ones by name and extracts the whole
  // payload.
  ASSERT_EQ(sh("7zz x -y -bd -psecret -o" + (root_ / "out/payload").string() + " '" + first.string() + "' >/dev/null"), 0);
  EXPECT_EQ(readHost(root_ / "out/payload/app.exe"), std::string(50000, 'x'));
  EXPECT_EQ(readHost(root_ / "out/payload/\xE6\x96\x87\xE6\xA1\xA3/\xE8\xAF\xB4\xE6\x98\x8E.txt"), "readme");
}

// Each case spoils one part of a fresh project, then requires the build to fail with a message
// naming the file or line, and the out folder to stay empty.
TEST_F(ProjectBuilderTest, BadInputNamesTheFileAndLeavesNoOutput) {
  struct Case {
    const char* what;
    std::function<void(ProjectBuilderTest&)> spoil;
    const char* expect;  // part of the message
  } cases[] = {
      {"no config", [](auto& t) { fs::remove_all(t.root_ / "p/config"); }, "config: missing"},
      {"no payload", [](auto& t) { fs::remove_all(t.root_ / "p/payload"); }, "payload: missing"},
      {"stub without KEY", [](auto& t) { writeHost(t.root_ / "stub.exe", "MZ not a stub"); t.options_.stubPath = (t.root_ / "stub.exe").string(); }, "no resource KEY 250"},
      {"name GBK cannot hold", [](auto& t) { writeHost(t.root_ / "p/payload/\xF0\x9F\x98\x80.txt", "x"); }, "GBK cannot hold"},
      {"text GBK cannot hold", [](auto& t) { writeHost(t.root_ / "p/config/GUItext.ini", "a=\xF0\x9F\x98\x80\n"); }, "GUItext.ini: line 1"},
      // The product name becomes a folder removed whole and a registry key.
      {"product ..", [](auto& t) { t.nameProduct(".."); }, "data.ini:3: the product name"},
      {"product with separators", [](auto& t) { t.nameProduct("..\\..\\.."); }, "data.ini:3: the product name"},
      {"product with a trailing dot", [](auto& t) { t.nameProduct("App."); }, "data.ini:3: the product name"},
      {"product a device", [](auto& t) { t.nameProduct("CON"); }, "data.ini:3: the product name"},
      {"product empty", [](auto& t) { t.nameProduct(""); }, "data.ini:3: the product name"},
      {"product missing", [](auto& t) { writeHost(t.root_ / "p/config/data.ini", "[x]\n"); },
       "data.ini: the product name (\xE7\xA6\xBE\xE5\xBC\x8B\xE8\xBD\xAF\xE4\xBB\xB6\xE5\x90\x8D\xE7\xA7\xB0) is missing or empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // TearDown then SetUp rebuilds the project and resets options_, which the stub case changes,
    // so no spoil carries over into the next case.
    TearDown();
    SetUp();
    c.spoil(*this);
    EXPECT_FALSE(buildProject(options_, &summary_, &error_));
    EXPECT_NE(error_.find(c.expect), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty(root_ / "out")) << "partial output left";
  }
}

}  // namespace
}  // namespace zul::pack
