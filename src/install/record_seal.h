// The seal of the uninstall record: the digest of "uninst.ini" that the
// install keeps in the product's registration and the uninstaller checks
// before it trusts the record with anything outside the install folder.
#pragma once

#include <string_view>

#include "base/text.h"
#include "platform/platform.h"
#include "startup/setup_state.h"

namespace zul {

// The lower-case hexadecimal SHA-256 of a record's bytes.
Text recordDigest(std::string_view recordBytes);

// The last install step: reads state.installDir + "\uninst.ini" (bounded,
// see readUninstallIni) and stores its digest in the registration under
// HKEY_LOCAL_MACHINE. Nothing is stored without a product name (there is no
// registration) or when the record cannot be read whole.
void sealUninstallRecord(Platform& platform, const SetupState& state);

// True when `recordBytes` are the bytes the install of `productName`
// sealed: the product name is one plain folder name and its registration
// holds their digest.
bool isSealedRecord(Registry& registry, const Text& productName, std::string_view recordBytes);

}  // namespace zul
