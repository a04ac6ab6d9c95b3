// The install sequence: installing page, payload extraction with a log line
// per file, clean-up, then the steps that register the product (shortcuts,
// uninstaller, registry entries, program runs) and the finish page.
#pragma once

#include <functional>
#include <vector>

#include "install/extraction_journal.h"
#include "install/install_view.h"
#include "platform/platform.h"
#include "startup/setup_state.h"

namespace zul {

// Extracts `archive`, a file of `files`, into `destination` with
// `password`, calling `progress` with (full path of the file being written,
// percent) and finally ("", 100). True when every file was extracted.
using PayloadExtractor =
    std::function<bool(FileSystem& files, const Text& archive, const Text& destination, const Text& password,
                       const std::function<void(const Text& name, int percent)>& progress)>;

// What the steps after extraction report to: the sequence running them.
class InstallReport {
 public:
  // One current-action line: the log list and the status label.
  virtual void reportAction(const Text& text) = 0;
  // Every extracted file's full path followed by "\r\n"; the uninstaller
  // builder appends its own files and stores it.
  virtual Text& installedFileList() = 0;

 protected:
  ~InstallReport() = default;
};

using InstallStep = std::function<void(InstallReport& report)>;

// The steps after extraction, in the order they run. Each may be empty.
struct InstallSteps {
  InstallStep createShortcuts;
  InstallStep generateUninstaller;  // runs only when makeUninstaller is 1
  InstallStep writeRegistryEntries;
  InstallStep runAfterInstall;
  // Runs last and only with the uninstaller: the record is complete then.
  InstallStep sealUninstallRecord;
};

enum class InstallOutcome {
  kInstalled,
  // The payload could not be extracted (wrong password, damaged or missing
  // archive, disk full, a refused entry). Nothing was registered.
  kExtractionFailed,
};

class InstallEngine final : public InstallReport {
 public:
  InstallEngine(Platform& platform, SetupState& state, InstallView& view, PayloadExtractor extract,
                InstallSteps steps);

  // Runs the sequence into state.installDir. When extraction fails the
  // failure is shown on the installing page, what the extraction added is
  // removed again (ExtractionJournal) and the registering steps are
  // skipped: a half-extracted product leaves no files, shortcuts,
  // uninstaller, registry entries or program runs.
  InstallOutcome runInstall(const Text& payloadPassword);

  // Processes the waiting window messages (Ui), so that the window stays
  // responsive, then shows the line.
  void reportAction(const Text& text) override;
  // The extractor's progress callback. The bar follows `percent` until it
  // was once set to 100.
  void onExtractProgress(const Text& name, int percent);

  // Full paths reported by the extractor, in order of arrival.
  const std::vector<Text>& extractedNames() const { return extractedNames_; }
  Text& installedFileList() override { return installedFileList_; }

 private:
  Platform& platform_;
  SetupState& state_;
  InstallView& view_;
  PayloadExtractor extract_;
  InstallSteps steps_;
  std::vector<Text> extractedNames_;
  Text installedFileList_;
  int percent_ = 0;  // the progress bar's position as last set
  ExtractionJournal* journal_ = nullptr;  // while the payload is extracted
};

// GBK texts the sequence shows.
inline constexpr std::string_view kExtractingPrefix = "\xB3\xE9\xC8\xA1: ";  // "抽取: "
// "安装失败: 无法解压安装数据" — the payload could not be extracted.
inline constexpr std::string_view kExtractionFailedText =
    "\xB0\xB2\xD7\xB0\xCA\xA7\xB0\xDC: \xCE\xDE\xB7\xA8\xBD\xE2\xD1\xB9\xB0\xB2\xD7\xB0\xCA\xFD\xBE\xDD";

}  // namespace zul
