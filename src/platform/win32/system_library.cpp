#include "platform/win32/system_library.h"

#include <string>

namespace zul::win32 {

HMODULE loadSystemLibrary(const wchar_t* name) {
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // A Windows 7 without the update that brought the search flags rejects
  // them; the full path into the system folder is as safe there.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);  // wchar_t units
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return LoadLibraryExW(path.c_str(), nullptr, 0);
}

}  // namespace zul::win32
