#include <windows.h>

#include <string>

#include "platform/test_support/scratch_folder.h"
#include "platform/win32/win32_platform.h"

namespace zul {
namespace {

// The Win32 file system with a temporary folder of the test's own: the
// prefix's real one is shared with the tests running beside this one, so a
// test that compares what the temporary folder holds would see theirs.
class ScratchFileSystem : public win32::Win32FileSystem {
 public:
  void setTempFolder(const Text& folder) { temp_ = folder; }
  Text tempFolder() override { return temp_.empty() ? Win32FileSystem::tempFolder() : temp_; }

 private:
  Text temp_;
};

}  // namespace

ScratchFolder::ScratchFolder() {
  auto fs = std::make_unique<ScratchFileSystem>();
  const Text temp = fs->tempFolder();
  for (unsigned n = GetTickCount();; ++n) {
    path_ = temp + "zul_test_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(n);
    if (!fs->exists(path_) && fs->createDirectory(path_)) break;
  }
  path_ += "\\";
  host_ = path_;
  fs->createDirectory(path_ + "Temp");
  fs->setTempFolder(path_ + "Temp\\");
  fs_ = std::move(fs);
}

ScratchFolder::~ScratchFolder() { removeTree(*fs_, path_); }

}  // namespace zul
