// The install log under load in a real window: appends items to a list the
// size of the wizard's log, selecting each and scrolling it into view, and
// handles the waiting window messages after each append, as the install
// reports every file. Prints microseconds per append for each tenth of the
// run and the process's peak memory.
//
//   log_list_bench_win.exe [ITEMS]     default 100000
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/wide.h"
#include "toolkit/list_view.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"

namespace {

double nowUs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

double peakMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakPagefileUsage) / (1024.0 * 1024.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int count = argc > 1 ? _wtoi(argv[1]) : 100000;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  using namespace zul::toolkit;
  std::unique_ptr<win32::Toolkit> toolkit = win32::ToolkitStart(instance);
  if (!toolkit) return 2;
  win32::TopWindowOptions top;
  top.title = "log list bench";
  top.width = 528;
  top.height = 382;
  const HWND window = win32::CreateTopWindow(instance, top);
  win32::AttachOptions attach;
  attach.backgroundColour = 0xF4EFEA;
  win32::HostWindow* hw = win32::AttachHost(*toolkit, window, attach);
  if (!hw) return 3;
  pump();
  // What handling the waiting messages costs by itself, per report.
  const double pumpStart = nowUs();
  for (int i = 0; i < 10000; ++i) pump();
  const double pumpUs = (nowUs() - pumpStart) / 10000;
  const double before = peakMiB();
  ListView& log = hw->host().create<ListView>(nullptr, Rect{36, 146, 453, 160});
  log.insertColumn(0, "0", 430);
  const zul::Text prefix = zul::win32::fromWide(L"解压：C:\\Program Files\\Product\\data\\file");
  size_t textBytes = 0;
  const int tenth = count / 10 > 0 ? count / 10 : 1;
  const double started = nowUs();
  double slice = started;
  std::printf("appends  us/append (this tenth)\n");
  for (int i = 1; i <= count; ++i) {
    const zul::Text text = prefix + std::to_string(i) + ".dat";
    textBytes += text.size();
    const int item = log.insertItem(0, text);
    log.select(item);
    log.scrollIntoView(item);
    log.refresh();
    pump();
    if (i % tenth == 0) {
      const double now = nowUs();
      std::printf("%7d  %.2f\n", i, (now - slice) / tenth);
      std::fflush(stdout);
      slice = now;
    }
  }
  const double total = (nowUs() - started) / count;
  const bool lastShown = log.layout().visible().last == count;
  const double peak = peakMiB();
  std::printf("%d appends in a real window: %.2f us per append (of which %.2f us handling messages alone), "
              "newest item the last row: %s\n",
              count, total, pumpUs, lastShown ? "yes" : "NO");
  std::printf("peak memory %.1f MiB (%.1f MiB before the list), item texts %.1f MiB, beyond the texts %.1f MiB\n", peak,
              before, textBytes / (1024.0 * 1024.0), peak - before - textBytes / (1024.0 * 1024.0));
  DestroyWindow(window);
  return lastShown ? 0 : 1;
}
