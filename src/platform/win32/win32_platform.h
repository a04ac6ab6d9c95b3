// The Win32 implementations of the platform interfaces.
#pragma once

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace zul::win32 {

// Implemented over the wide-character file calls; paths are GBK Text, converted before each call.
class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<RandomFile> open(const Text& path, OpenMode mode) override;
  bool exists(const Text& path) override;
  bool isDirectory(const Text& path) override;
  bool createDirectory(const Text& path) override;
  bool createNewDirectory(const Text& path) override;
  bool removeFile(const Text& path) override;
  bool removeDirectory(const Text& path) override;
  bool moveFile(const Text& from, const Text& to) override;
  std::vector<DirEntry> list(const Text& folder) override;
  bool getAttributes(const Text& path, uint32_t* attributes) override;
  bool setAttributes(const Text& path, uint32_t attributes) override;
  bool setModificationTime(const Text& path, uint64_t filetime) override;
  Text tempFolder() override;
};

// Process-level services: the program's own path and resources, child processes, timing and exit.
class Win32System : public System {
 public:
  Text ownPath() override;
  Text commandLine() override;
  uint32_t tickCount() override;
  Bytes ownResource(std::string_view type, int id) override;
  Bytes ownIconFile() override;
  bool startProcess(const Text& commandLine) override;
  // Returns false when the process cannot start; otherwise it waits for the process and gives its
  // exit code.
  bool runAndWait(const Text& commandLine, uint32_t* exitCode) override;
  // Ends the process with `exitCode` and never returns.
  [[noreturn]] void terminate(uint32_t exitCode) override;
  // Waits `ms` milliseconds while still dispatching window messages, so windows keep responding.
  void waitWithMessages(uint32_t ms) override;
};

// Declares no members of its own; each call names its root and key.
class Win32Registry : public Registry {
 public:
  Text readString(RegistryRoot root, const Text& key, const Text& value) override;
  Bytes readBinary(RegistryRoot root, const Text& key, const Text& value) override;
  bool setValue(RegistryRoot root, const Text& key, const Text& value, RegistryValueType type,
                std::string_view data) override;
  bool deleteValue(RegistryRoot root, const Text& key, const Text& value) override;
  bool deleteKey(RegistryRoot root, const Text& key) override;
};

class Win32Ui : public Ui {
 public:
  void showMessage(const Text& text, const Text& title) override;
  void pumpMessages() override;
};

}  // namespace zul::win32
