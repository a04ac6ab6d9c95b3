#include "install/install_engine.h"

#include "platform/file_slice.h"
#include "startup/temporary_folder.h"

namespace zul {

InstallEngine::InstallEngine(Platform& platform, SetupState& state, InstallView& view, PayloadExtractor extract,
                             InstallSteps steps)
    : platform_(platform), state_(state), view_(view), extract_(std::move(extract)), steps_(std::move(steps)) {}

InstallOutcome InstallEngine::runInstall(const Text& payloadPassword) {
  view_.showPage(InstallView::kInstallingPage);
  if (!state_.installingImage.empty()) view_.showInstallingImage(state_.installingImage);

  // The payload section is read where it lies in the setup file. Its first
  // two bytes read as "7z" whatever is stored there: a package may keep the
  // archive's signature changed, as it does the configuration archive's.
  SlicedFileSystem files(platform_.fs);
  const Text archive = state_.payloadSize == 0 ? state_.payloadPath
                                               : files.addSlice(state_.payloadPath, state_.payloadOffset,
                                                                state_.payloadSize, Bytes("7z"));
  ExtractionJournal journal(platform_.fs, state_.installDir);
  journal_ = &journal;
  const bool extracted =
      extract_ && extract_(files, archive, state_.installDir, payloadPassword,
                           [this](const Text& name, int percent) { onExtractProgress(name, percent); });
  journal_ = nullptr;
  cleanupTemporaryFiles(platform_, state_);
  if (!extracted) {
    journal.rollBack();
    reportAction(Text(kExtractionFailedText));
    return InstallOutcome::kExtractionFailed;
  }

  const auto run = [this](const InstallStep& step) {
    if (step) step(*this);
  };
  run(steps_.createShortcuts);
  const bool withUninstaller = state_.makeUninstaller == 1;
  if (withUninstaller) run(steps_.generateUninstaller);
  run(steps_.writeRegistryEntries);
  run(steps_.runAfterInstall);
  if (withUninstaller) run(steps_.sealUninstallRecord);

  view_.showPage(InstallView::kFinishPage);
  view_.showFinishOptions(state_.finishOptions);
  return InstallOutcome::kInstalled;
}

void InstallEngine::reportAction(const Text& text) {
  platform_.ui.pumpMessages();
  view_.appendLog(text);
  view_.setStatus(text);
}

void InstallEngine::onExtractProgress(const Text& name, int percent) {
  // Every new name is one file: the first one too, or the uninstaller would
  // leave it behind.
  if (!name.empty() && (extractedNames_.empty() || name != extractedNames_.back())) {
    if (journal_) journal_->noteFile(name);
    extractedNames_.push_back(name);
    const Text prefix = state_.installDir + "\\";
    Text relative = name;
    if (const size_t at = relative.find(prefix); at != Text::npos) relative.erase(at, prefix.size());
    reportAction(Text(kExtractingPrefix) + relative);
    installedFileList_ += name + "\r\n";
  }
  if (percent_ != 100) {
    percent_ = percent;
    view_.setProgress(percent);
  }
}

}  // namespace zul
