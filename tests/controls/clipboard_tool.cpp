// Another program's view of the clipboard, for the text boxes' tests: puts
// a UTF-8 file's text on the clipboard as CF_UNICODETEXT, or writes the
// clipboard's CF_UNICODETEXT to a UTF-8 file. Plain Win32, nothing of the
// product's own clipboard code.
//
//   clipboard_tool.exe set FILE      clipboard_tool.exe get FILE
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

bool openClipboard(HWND owner) {
  for (int i = 0; i < 20; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(50);
  }
  return false;
}

int set(const wchar_t* path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return 2;
  std::string utf8;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) utf8.append(buffer, n);
  fclose(f);
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(n) + 1) * sizeof(wchar_t));
  auto* wide = static_cast<wchar_t*>(GlobalLock(block));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide, n);
  wide[n] = L'\0';
  GlobalUnlock(block);
  HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!openClipboard(owner)) return 3;
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(block);
  return ok ? 0 : 4;
}

int get(const wchar_t* path) {
  if (!openClipboard(nullptr)) return 3;
  std::wstring wide;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      wide.assign(p, wcsnlen(p, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  FILE* f = _wfopen(path, L"wb");
  if (!f) return 2;
  fwrite(utf8.data(), 1, utf8.size(), f);
  fclose(f);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 1;
  if (std::wstring(argv[1]) == L"set") return set(argv[2]);
  if (std::wstring(argv[1]) == L"get") return get(argv[2]);
  return 1;
}
