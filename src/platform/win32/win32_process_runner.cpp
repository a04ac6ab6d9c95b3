/*
 * Starts programs either directly with CreateProcessW or through the shell's open verb, with a
 * chosen window state and an optional wait. Both paths convert the GBK text to UTF-16 first and
 * own the returned handles with UniqueKernelHandle. Both return true as soon as the program has
 * started.
 */
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/win32/com.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_install_adapters.h"

namespace zul::win32 {
namespace {

// Only kHidden hides the window; every other state shows it normally.
int showCommand(WindowState window) { return window == WindowState::kHidden ? SW_HIDE : SW_SHOWNORMAL; }

}  // namespace

bool Win32ProcessRunner::createProcess(const Text& commandLine, WindowState window, ProcessWait wait) {
  std::wstring line = toWide(commandLine);
  if (line.empty()) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand(window));
  PROCESS_INFORMATION process{};
  // CreateProcessW needs a writable command-line buffer, hence the local copy. With no application
  // name given, the first token names the program.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  UniqueKernelHandle thread(process.hThread), handle(process.hProcess);
  if (wait == ProcessWait::kUntilExit) {
    WaitForSingleObject(handle.get(), INFINITE);
  } else {
    // Waits at most a second for the program to be ready for input; the result is true either way.
    WaitForInputIdle(handle.get(), 1000);
  }
  return true;
}

bool Win32ProcessRunner::shellOpen(const Text& file, const Text& parameters, WindowState window, bool waitForExit) {
  const std::wstring wideFile = toWide(file), wideParameters = toWide(parameters);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wideFile.c_str();
  // An empty parameter text is passed as none at all.
  info.lpParameters = wideParameters.empty() ? nullptr : wideParameters.c_str();
  info.nShow = showCommand(window);
  bool started = false;
  {
    const ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    started = ShellExecuteExW(&info) != 0;
    if (!started && GetLastError() == ERROR_INVALID_PARAMETER) {
      // Wine cannot invoke through an item list built from a path; the plain
      // "open" reaches the same program.
      info.fMask &= ~SEE_MASK_INVOKEIDLIST;
      started = ShellExecuteExW(&info) != 0;
    }
  }
  if (!started) return false;
  UniqueKernelHandle handle(info.hProcess);  // null when the shell started no process
  if (waitForExit && handle) WaitForSingleObject(handle.get(), INFINITE);
  return true;
}

}  // namespace zul::win32
