/*
 * Implements the process services over Win32: the program's own path and command line, its
 * embedded resources, child processes, termination, and a wait that keeps pumping messages.
 * resourceBytes copies resources out of the loaded image. ownIconFile finds the first group icon
 * through takeFirstName, loads each image that group lists, and hands the set to iconFileBytes.
 */
#include <windows.h>

#include <vector>

#include "platform/icon_file.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace zul::win32 {
namespace {

// An empty result stands for a missing, unloadable or empty resource.
Bytes resourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC info = FindResourceW(module, name, type);
  if (!info) return {};
  HGLOBAL loaded = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size == 0) return {};
  return Bytes(static_cast<const char*>(data), size);
}

// Returning FALSE stops the enumeration after the first name. An integer id such as 101 becomes
// "#101", a form FindResourceW accepts as a name.
BOOL CALLBACK takeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
  auto* first = reinterpret_cast<std::wstring*>(out);
  if (IS_INTRESOURCE(name)) {
    *first = L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name));
  } else {
    *first = name;
  }
  return FALSE;
}

// Starts `commandLine` (its first token names the program); the process
// handle goes to `process`.
bool createProcess(const Text& commandLine, UniqueKernelHandle* process) {
  std::wstring line = toWide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  // The thread handle is never used, so it is closed at once.
  CloseHandle(info.hThread);
  process->reset(info.hProcess);
  return true;
}

}  // namespace

Text Win32System::ownPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut, so the buffer doubles (260 to 520)
    // and the call repeats.
    if (n < buffer.size()) return fromWide(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

Text Win32System::commandLine() { return fromWide(GetCommandLineW()); }

uint32_t Win32System::tickCount() { return GetTickCount(); }

Bytes Win32System::ownResource(std::string_view type, int id) {
  const std::wstring wideType = toWide(type);
  return resourceBytes(nullptr, MAKEINTRESOURCEW(id), wideType.c_str());
}

Bytes Win32System::ownIconFile() {
  std::wstring first;
  EnumResourceNamesW(nullptr, RT_GROUP_ICON, takeFirstName, reinterpret_cast<LONG_PTR>(&first));
  if (first.empty()) return {};
  const Bytes group = resourceBytes(nullptr, first.c_str(), RT_GROUP_ICON);
  IconDirectory icons;
  if (!readIconGroup(group, &icons)) return {};
  std::vector<Bytes> images;
  images.reserve(icons.entries.size());
  for (IconEntry& entry : icons.entries) {
    images.push_back(resourceBytes(nullptr, MAKEINTRESOURCEW(entry.id), RT_ICON));
    entry.image = images.back();
  }
  return iconFileBytes(icons);
}

// The process handle closes on return; the child is not awaited.
bool Win32System::startProcess(const Text& commandLine) {
  UniqueKernelHandle process;
  return createProcess(commandLine, &process);
}

bool Win32System::runAndWait(const Text& commandLine, uint32_t* exitCode) {
  UniqueKernelHandle process;
  if (!createProcess(commandLine, &process)) return false;
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  *exitCode = code;
  return true;
}

void Win32System::terminate(uint32_t exitCode) {
  TerminateProcess(GetCurrentProcess(), exitCode);
  // ExitProcess follows, so the function never returns even if TerminateProcess fails.
  ExitProcess(exitCode);
}

void Win32System::waitWithMessages(uint32_t ms) {
  // A manual-reset timer: 500 ms becomes a due time of -5,000,000 below.
  UniqueKernelHandle timer(CreateWaitableTimerW(nullptr, TRUE, nullptr));
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;  // relative, 100 ns units
  // Without a timer the wait falls back to Sleep, which dispatches no messages.
  if (!timer || !SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) {
    Sleep(ms);
    return;
  }
  HANDLE handles[] = {timer.get()};
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, handles, FALSE, INFINITE, QS_ALLINPUT);
    // Ends when the timer fires or the wait fails. Any other wake means input arrived, and all
    // queued messages are dispatched before the next wait.
    if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) return;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace zul::win32
