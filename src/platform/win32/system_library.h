// Loading a DLL that is not one of the loader's known DLLs from the system
// folder only.
//
// Imported statically, such a DLL would be looked up in the program's own
// folder first, before main() runs, so a copy planted beside a downloaded
// setup file would run with the setup's rights. Callers load it here at
// first use and reach its functions through GetProcAddress.
#pragma once

#include <windows.h>

namespace zul::win32 {

// The module of `name` (a bare file name such as L"gdiplus.dll") from the
// system folder, or null (GetLastError tells why).
HMODULE loadSystemLibrary(const wchar_t* name);

// GetProcAddress into a typed function pointer; false when it is missing.
template <typename F>
bool resolveExport(HMODULE module, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return out != nullptr;
}

}  // namespace zul::win32
