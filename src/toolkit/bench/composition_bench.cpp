// Composition speed of a wizard-sized host: a 528 × 382 window with a
// background picture and 40 controls of the kinds the wizard shows.
// Measures full recompositions and one-control updates (a progress-bar
// step: the bar drawn again and its rectangle composed and shown) per
// second, and the pixels each update touches.
//
// Goal: a progress step recomposes only the bar's rectangle and costs
// under 1 ms. Prints FAIL and exits 1 when it does not.
#include <chrono>
#include <cstdio>
#include <string>

#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/fake/fake_port.h"
#include "toolkit/frame.h"
#include "toolkit/host.h"
#include "toolkit/label.h"
#include "toolkit/picture.h"
#include "toolkit/progress_bar.h"

namespace {

using namespace zul::toolkit;
using Clock = std::chrono::steady_clock;

Image gradient(int w, int h) {
  Image image;
  image.frames.emplace_back(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image.frames[0].data()[y * w + x] = 0xFF000000u | static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x80);
    }
  }
  return image;
}

// Runs `step` for about `seconds`; the number of runs per second.
template <typename F>
double perSecond(double seconds, F step) {
  int runs = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 10; ++i) step(runs++);
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return runs / elapsed;
}

}  // namespace

int main() {
  const Size client{528, 382};
  FakePort port(client);
  HostLook look;
  look.styleBits = 23;
  Host host(port, nullptr, look);
  host.setBackgroundImage(gradient(528, 382));
  host.attached();

  // 40 controls laid out as the wizard's pages are.
  host.create<Picture>(nullptr, Rect{15, 35, 164, 288}, gradient(164, 288));
  host.create<Picture>(nullptr, Rect{375, 36, 134, 53}, gradient(134, 53));
  host.create<Frame>(nullptr, Rect{12, 35, 500, 56}, "");
  host.create<Frame>(nullptr, Rect{36, 235, 450, 65}, "Folder");
  for (int i = 0; i < 12; ++i) {
    LabelOptions o;
    o.wrapping = i % 3 ? Wrapping::kSingleLine : Wrapping::kWords;
    host.create<Label>(nullptr, Rect{196 + (i % 2) * 160, 100 + (i / 2) * 20, 150, 18}, "Label text " + std::to_string(i), o);
  }
  for (int i = 0; i < 8; ++i) host.create<Button>(nullptr, Rect{20 + 62 * i, 340, 58, 24}, "Button");
  for (int i = 0; i < 8; ++i) host.create<CheckBox>(nullptr, Rect{192 + (i % 2) * 150, 160 + (i / 2) * 26, 140, 25}, "Option");
  for (int i = 0; i < 7; ++i) host.create<Frame>(nullptr, Rect{350 + i * 2, 157 + i * 2, 133, 60}, "");
  ProgressBar& bar = host.create<ProgressBar>(nullptr, Rect{35, 121, 455, 16});
  const size_t controls = host.shownControls().size();

  const Rect all{0, 0, client.width, client.height};
  const double full = perSecond(2.0, [&](int) { host.requestCompose(all); });

  port.takePresented();
  const uint64_t before = port.presentedPixels();
  int steps = 0;
  const double updates = perSecond(2.0, [&](int i) {
    bar.setPosition(i % 100 + 1);  // always a new position
    ++steps;
  });
  const std::vector<Rect> presented = port.takePresented();
  const double pixelsPerUpdate = static_cast<double>(port.presentedPixels() - before) / steps;
  bool onlyTheBar = true;
  for (const Rect& r : presented) onlyTheBar = onlyTheBar && bar.windowRect().contains(r);

  const double stepMs = 1000.0 / updates;
  std::printf("host 528 x 382, %zu controls\n", controls);
  std::printf("full recomposition: %.0f per second (%.3f ms each)\n", full, 1000.0 / full);
  std::printf("progress step (draw the bar, compose and show its rectangle): %.0f per second (%.3f ms each, target < 1 ms)\n",
              updates, stepMs);
  std::printf("pixels touched per step: %.0f (the bar's rectangle is %d x %d = %d)\n", pixelsPerUpdate,
              bar.width(), bar.height(), bar.width() * bar.height());
  if (!onlyTheBar || stepMs >= 1.0) {
    std::printf("FAIL: %s\n", onlyTheBar ? "a step takes 1 ms or more" : "a step recomposed more than the bar");
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
