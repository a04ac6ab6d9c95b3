/*
 * Checks that sealing stores the known SHA-256 of "abc" under the product's uninstall
 * registration. It checks that only the exact sealed bytes and product name pass, and that empty
 * or path-like names and a missing record write nothing.
 */
#include "install/record_seal.h"

#include <gtest/gtest.h>

#include "platform/test_support/fake_platform.h"
#include "platform/test_support/memory_file_system.h"

namespace zul {
namespace {

// The registration key expected for product "P".
const Text kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P";

TEST(RecordSealTest, TheInstallSealsTheFinishedRecordAndOnlyThoseBytesPass) {
  MemoryFileSystem fs;
  FakeSystem system;
  FakeRegistry registry;
  FakeUi ui;
  Platform platform{fs, system, registry, ui};
  SetupState state;
  state.productName = "P";
  state.installDir = "C:\\App";
  fs.files["C:\\App\\uninst.ini"] = "abc";
  sealUninstallRecord(platform, state);
  // SHA-256("abc"), FIPS 180-2 appendix B.1.
  EXPECT_EQ(registry.readString(RegistryRoot::kLocalMachine, kKey, "UninstallRecordSha256"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(isSealedRecord(registry, "P", "abc"));
  // One changed byte or another product name must fail.
  EXPECT_FALSE(isSealedRecord(registry, "P", "abd"));
  EXPECT_FALSE(isSealedRecord(registry, "Q", "abc"));

  // Nothing to seal, or no registration to hold the seal.
  for (const char* name : {"", "..", "P\\..\\Q"}) {
    FakeRegistry empty;
    Platform other{fs, system, empty, ui};
    state.productName = name;
    sealUninstallRecord(other, state);
    EXPECT_EQ(empty.writes, 0) << name;
    EXPECT_FALSE(isSealedRecord(empty, name, "abc")) << name;
  }
  state.productName = "R";
  fs.files.erase("C:\\App\\uninst.ini");
  sealUninstallRecord(platform, state);
  // The missing record adds no write to the one from the first seal, so "R" stays unsealed even
  // for empty bytes.
  EXPECT_EQ(registry.writes, 1);
  EXPECT_FALSE(isSealedRecord(registry, "R", ""));
}

}  // namespace
}  // namespace zul
