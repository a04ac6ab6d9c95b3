/*
 * Opens the shell's folder dialog through late-bound automation calls, inside a COM apartment held
 * for the length of the call. It then walks the returned folder to its path. Any failed step, or a
 * path that isn't a non-null string, gives empty text.
 */
#include "wizard/win32/folder_dialog.h"

#include "platform/win32/com.h"
#include "platform/win32/wide.h"

namespace zul {

Text browseForFolder(const Text& title) {
  using win32::Variant;
  win32::ComApartment apartment;
  win32::ComPtr<IDispatch> shell = win32::createByProgId(L"Shell.Application");
  if (!shell) return {};
  Variant arguments[] = {Variant::integer(0), Variant::text(win32::toWide(title)), Variant::integer(0)};
  Variant folder, self, path;
  if (FAILED(win32::invokeMethod(shell.get(), L"BrowseForFolder", arguments, 3, &folder))) return {};
  if (FAILED(win32::invoke(folder.dispatch().get(), L"Self", DISPATCH_PROPERTYGET, nullptr, &self))) return {};
  if (FAILED(win32::invoke(self.dispatch().get(), L"Path", DISPATCH_PROPERTYGET, nullptr, &path))) return {};
  if (path.value().vt != VT_BSTR || !path.value().bstrVal) return {};
  return win32::fromWide(path.value().bstrVal);
}

}  // namespace zul
