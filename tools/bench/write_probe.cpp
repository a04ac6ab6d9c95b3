// What Wine itself needs to create and write a tree of files: the measured
// limit of an install's file writes, for the silent-install benchmarks.
//
//   write_probe SOURCE DESTINATION
//
// Reads every file below SOURCE into memory first, then creates the same
// folders and files below DESTINATION with CreateDirectoryW, CreateFileW,
// WriteFile and CloseHandle, timing only that part. Prints "files N",
// "bytes N" and "write_seconds S".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Item {
  std::wstring relative;  // '\' separated
  bool folder = false;
  std::string data;
};

bool readTree(const std::wstring& root, const std::wstring& relative, std::vector<Item>* items) {
  WIN32_FIND_DATAW found;
  const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    Item item;
    item.relative = relative.empty() ? name : relative + L"\\" + name;
    item.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (item.folder) {
      items->push_back(item);
      if (!readTree(root, item.relative, items)) return false;
      continue;
    }
    HANDLE file = CreateFileW((root + L"\\" + item.relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    item.data.resize(found.nFileSizeLow);
    DWORD got = 0;
    const bool ok = item.data.empty() || (ReadFile(file, item.data.data(), found.nFileSizeLow, &got, nullptr) &&
                                          got == found.nFileSizeLow);
    CloseHandle(file);
    if (!ok) return false;
    items->push_back(std::move(item));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_probe SOURCE DESTINATION\n");
    return 2;
  }
  std::vector<Item> items;
  if (!readTree(argv[1], L"", &items)) {
    std::fprintf(stderr, "cannot read the source tree\n");
    return 1;
  }
  const std::wstring destination = argv[2];
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  CreateDirectoryW(destination.c_str(), nullptr);
  unsigned long long bytes = 0, files = 0;
  for (const Item& item : items) {
    const std::wstring path = destination + L"\\" + item.relative;
    if (item.folder) {
      CreateDirectoryW(path.c_str(), nullptr);
      continue;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD put = 0;
    if (!item.data.empty() && !WriteFile(file, item.data.data(), static_cast<DWORD>(item.data.size()), &put, nullptr)) {
      return 1;
    }
    CloseHandle(file);
    bytes += item.data.size();
    ++files;
  }
  QueryPerformanceCounter(&end);
  std::printf("files %llu\nbytes %llu\nwrite_seconds %.3f\n", files, bytes,
              static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
  return 0;
}
