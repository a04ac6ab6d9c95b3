// The uninstall record "uninst.ini" on arbitrary bytes, as the uninstaller
// meets it in an install folder anyone may have written to: both stages'
// reads never crash, a junction inside the install folder is never walked,
// and a record that is not the sealed one makes the run touch nothing
// outside its install folder: no command, no registry item, no shortcut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/ini_file.h"
#include "config/uninstall_ini.h"
#include "config/uninstall_record.h"
#include "install/record_seal.h"
#include "platform/special_folders.h"
#include "platform/test_support/fake_install_adapters.h"
#include "platform/test_support/fake_platform.h"
#include "platform/test_support/fake_shell_links.h"
#include "platform/test_support/memory_file_system.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_run.h"

namespace {

namespace names = zul::uninstall_record;

class SilentView : public zul::RemovalView {
 public:
  void reportAction(const zul::Text&) override {}
  void appendLog(const zul::Text&) override {}
  void showStatus() override {}
  void setProgress(int) override {}
};

}  // namespace

// Input: one byte whose lowest bit seals the record (its digest goes to the
// registration of the product it names), then the record's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool sealed = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  zul::PlantedFileSystem fs;
  const zul::Text dir = "C:\\App";
  fs.folders = {dir, dir + "\\sub", dir + "\\link", "C:\\Windows"};
  fs.links = {dir + "\\link"};
  fs.files = {{dir + "\\uninst.ini", zul::Bytes(bytes)},
              {dir + "\\sub\\a.txt", "a"},
              {dir + "\\link\\kernel32.dll", "elsewhere"},
              {"C:\\Windows\\win.ini", "system"}};

  // The first stage's reads.
  zul::Bytes record;
  if (zul::readUninstallIni(fs, dir + "\\uninst.ini", &record) != zul::UninstallIniStatus::kRead) abort();
  const zul::IniDocument ini(record);
  const zul::Text name = zul::profileValue(ini, names::kSection, names::kProductName);
  (void)zul::isPlainFolderName(name);
  (void)zul::isAbsolutePath(zul::profileValue(ini, names::kSection, names::kInstallFolder));

  // The second stage's run.
  zul::FakeSystem system;
  zul::FakeRegistry registry;
  zul::FakeUi ui;
  zul::Platform platform{fs, system, registry, ui};
  if (sealed) {
    registry.strings[{zul::RegistryRoot::kLocalMachine, zul::Text(names::kRegistrationKey) + name,
                      zul::Text(names::kRecordDigestValue)}] = zul::recordDigest(record);
  }
  registry.strings[{zul::RegistryRoot::kCurrentUser, "Software\\Other", "Kept"}] = "x";
  const size_t valuesBefore = registry.strings.size();
  zul::FakeProcessRunner runner;
  zul::FakeShellLinks links;
  zul::FixedSpecialFolders folders;
  folders.system = "C:\\Windows\\System32";
  SilentView view;
  zul::UninstallServices services{platform, runner, {}, {}, {}};
  services.folders = &folders;
  services.remove = [&](const zul::UninstallRecordContents& contents) {
    zul::removeInstalledProduct(platform, links, folders, contents, view);
  };
  const zul::UninstallOutcome outcome = zul::runUninstall(services, dir);

  if (!fs.exists(dir + "\\link\\kernel32.dll")) abort();
  if (runner.runs.size() > 999) abort();
  if (outcome != zul::UninstallOutcome::kRemoved) {
    if (outcome != zul::UninstallOutcome::kRecordMismatch) abort();
    if (!runner.runs.empty() || !links.pins.empty()) abort();
    if (!registry.deletedKeys.empty() || !registry.deletedValues.empty() || registry.strings.size() != valuesBefore) {
      abort();
    }
    if (!fs.exists("C:\\Windows\\win.ini")) abort();
  }
  return 0;
}
