/*
 * Checks readUninstallIni against a file system held in memory. A small file and one of exactly
 * the bound are read whole. A file one byte larger, or a folder at the path, is refused, and an
 * absent path is missing.
 */
#include "config/uninstall_ini.h"

#include <gtest/gtest.h>

#include "platform/test_support/memory_file_system.h"

namespace zul {
namespace {

TEST(UninstallIniTest, ReadsWholeFilesUpToTheBoundAndRefusesTheRest) {
  MemoryFileSystem fs;
  fs.files["C:\\A\\uninst.ini"] = "[s]\r\nk=v\r\n";
  fs.files["C:\\B\\uninst.ini"] = Bytes(64u * 1024 * 1024, 'x');
  fs.files["C:\\C\\uninst.ini"] = Bytes(64u * 1024 * 1024 + 1, 'x');
  fs.folders = {"C:\\D\\uninst.ini"};  // there, but not a file that opens
  struct Case {
    const char* path;
    UninstallIniStatus status;
    size_t size;
  } cases[] = {
      {"C:\\A\\uninst.ini", UninstallIniStatus::kRead, 10},
      {"C:\\B\\uninst.ini", UninstallIniStatus::kRead, 64u * 1024 * 1024},
      {"C:\\C\\uninst.ini", UninstallIniStatus::kRefused, 0},
      {"C:\\D\\uninst.ini", UninstallIniStatus::kRefused, 0},
      {"C:\\E\\uninst.ini", UninstallIniStatus::kMissing, 0},
  };
  for (const auto& c : cases) {
    // Starting from non-empty bytes shows that every outcome replaces them, so refused and missing
    // leave them empty.
    Bytes bytes = "stale";
    EXPECT_EQ(readUninstallIni(fs, c.path, &bytes), c.status) << c.path;
    EXPECT_EQ(bytes.size(), c.size) << c.path;
  }
}

}  // namespace
}  // namespace zul
