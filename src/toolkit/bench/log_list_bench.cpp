// The install log under load: appends items to a list the size of the
// wizard's log, selecting each and scrolling it into view as the install
// does for every file, on the memory surface. Reports microseconds per
// append for each tenth of the run (they should not grow with the count)
// and the peak memory beyond the items' texts.
//
//   log_list_bench [ITEMS]     default 100000
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/control_timer.h"
#include "toolkit/fake/fake_port.h"
#include "toolkit/host.h"
#include "toolkit/list_view.h"

namespace {

using zul::toolkit::Host;
using zul::toolkit::ListView;
using Clock = std::chrono::steady_clock;

// Microseconds of one full drawing of the list and its recomposition.
double drawingUs(ListView& list) {
  const int rounds = 200;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < rounds; ++i) list.redraw();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const long before = peakKiB();
  zul::toolkit::FakePort port({528, 382});
  zul::toolkit::HostLook look;
  look.backgroundColour = zul::toolkit::Colour(0xFFF0F0F0u);
  Host host(port, nullptr, look);
  host.attached();
  ListView& log = host.create<ListView>(nullptr, zul::toolkit::Rect{36, 146, 453, 160});
  log.insertColumn(0, "0", 430);

  // The window thread's 30 ms timer, as the message loop would run it.
  const uintptr_t timer = zul::toolkit::ownTimerId(log);
  Clock::time_point nextTick = Clock::now() + std::chrono::milliseconds(30);
  size_t textBytes = 0;
  double firstDrawing = 0;
  const int tenth = count / 10 > 0 ? count / 10 : 1;
  Clock::time_point started = Clock::now(), sliceStart = started;
  std::printf("appends  us/append (this tenth)\n");
  for (int i = 1; i <= count; ++i) {
    // "解压：" + a path, as the install reports each file.
    const std::string text = "\xBD\xE2\xD1\xB9\xA3\xBA" "C:\\Program Files\\Product\\data\\file" + std::to_string(i) + ".dat";
    textBytes += text.size();
    const int item = log.insertItem(0, text);
    log.select(item);
    log.scrollIntoView(item);
    log.refresh();
    if (Clock::now() >= nextTick && port.timers().count(timer)) {
      host.timer(timer);
      nextTick = Clock::now() + std::chrono::milliseconds(30);
    }
    if (i == 1000) {
      // Measured aside: the time is not the appends'.
      const Clock::time_point aside = Clock::now();
      firstDrawing = drawingUs(log);
      const Clock::duration spent = Clock::now() - aside;
      sliceStart += spent;
      started += spent;
    }
    if (i % tenth == 0) {
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - sliceStart).count() / tenth;
      std::printf("%7d  %.2f\n", i, us);
      sliceStart = Clock::now();
    }
  }
  while (port.timers().count(timer)) host.timer(timer);
  const double total = std::chrono::duration<double, std::micro>(Clock::now() - started).count();
  const bool lastShown = log.layout().visible().last == count;
  const double lastDrawing = drawingUs(log);
  const long peak = peakKiB();
  const double beyondTexts = ((peak - before) * 1024.0 - static_cast<double>(textBytes)) / (1024 * 1024);
  std::printf("%d appends: %.2f us per append (goal: under 50, not growing); newest item the last row: %s\n", count,
              total / count, lastShown ? "yes" : "NO");
  std::printf("one drawing of the list: %.1f us at 1000 items, %.1f us at %d\n", firstDrawing, lastDrawing, count);
  std::printf("peak memory %.1f MiB, item texts %.1f MiB, beyond the texts %.1f MiB (goal: under 64)\n",
              peak / 1024.0, textBytes / (1024.0 * 1024), beyondTexts);
  return lastShown ? 0 : 1;
}
