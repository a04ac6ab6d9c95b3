#include "platform/win32/dll_search_order.h"

namespace zul::win32 {
namespace {

bool& systemFolderOnly() {
  static bool only = false;
  return only;
}

}  // namespace

bool secureDllSearchOrder() {
  // Removes the current folder from the search for every later load.
  SetDllDirectoryW(L"");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto setDefault = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                       reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                 : nullptr;
  // Not the application folder: the installer runs from a download folder
  // and the uninstaller's copy from the temporary folder, both writable by
  // anyone who can drop a file next to the program.
  systemFolderOnly() = setDefault && setDefault(kLoadFromSystem32);
  return systemFolderOnly();
}

bool dllSearchIsSystemFolderOnly() { return systemFolderOnly(); }

}  // namespace zul::win32
