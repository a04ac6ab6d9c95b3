/*
 * Seals the uninstall record by storing the lower-case hex SHA-256 of its bytes as a string value
 * under the product's HKEY_LOCAL_MACHINE registration key. It also compares given bytes against
 * that stored value. The install calls sealUninstallRecord once the record is complete, and the
 * uninstaller calls isSealedRecord on the bytes it read.
 */
#include "install/record_seal.h"

#include "config/uninstall_ini.h"
#include "config/uninstall_record.h"
#include "platform/crypto.h"

namespace zul {
namespace {

namespace names = uninstall_record;

Text registrationKey(const Text& productName) { return Text(names::kRegistrationKey) + productName; }

}  // namespace

Text recordDigest(std::string_view recordBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  Text hex;
  // Each digest byte becomes two hex digits, high nibble first, giving 64 characters for SHA-256.
  for (const uint8_t b : sha256(recordBytes)) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 0xF]);
  }
  return hex;
}

void sealUninstallRecord(Platform& platform, const SetupState& state) {
  // The product name forms the last part of the registration key. A name that is not one plain
  // folder name, such as "" or "P\\..\\Q", stores nothing.
  if (!isPlainFolderName(state.productName)) return;
  Bytes record;
  const Text path = state.installDir + "\\" + Text(names::kFileName);
  // Only a complete read seals. Any other status leaves the registry untouched.
  if (readUninstallIni(platform.fs, path, &record) != UninstallIniStatus::kRead) return;
  (void)platform.registry.setValue(RegistryRoot::kLocalMachine, registrationKey(state.productName),
                                   Text(names::kRecordDigestValue), RegistryValueType::kString, recordDigest(record));
}

bool isSealedRecord(Registry& registry, const Text& productName, std::string_view recordBytes) {
  if (!isPlainFolderName(productName)) return false;
  const Text sealed =
      registry.readString(RegistryRoot::kLocalMachine, registrationKey(productName), Text(names::kRecordDigestValue));
  // An empty or missing stored value never matches, even for empty record bytes.
  return !sealed.empty() && sealed == recordDigest(recordBytes);
}

}  // namespace zul
