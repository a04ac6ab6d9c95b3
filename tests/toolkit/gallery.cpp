// The toolkit gallery: one host window with every control kind of the
// toolkit in each of its states, for screenshots and for the tests that
// drive it with xdotool and read it back through accessibility.
//
//   gallery.exe LOGFILE
//
// LOGFILE receives "rect NAME LEFT TOP WIDTH HEIGHT" (client pixels) for the
// controls the tests look at, then one line per event: "click next",
// "close refused". The first close is refused by the window's message hook;
// the second closes the window and ends the program.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/wide.h"
#include "toolkit/border.h"
#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/frame.h"
#include "toolkit/host.h"
#include "toolkit/label.h"
#include "toolkit/picture.h"
#include "toolkit/progress_bar.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"

namespace {

using namespace zul::toolkit;
using zul::Text;

FILE* logFile = nullptr;

Text T(const wchar_t* text) { return zul::win32::fromWide(text); }

void log(const std::string& line) {
  if (!logFile) return;
  std::fprintf(logFile, "%s\n", line.c_str());
  std::fflush(logFile);
}

void logRect(const char* name, const Control& c) {
  const Rect r = c.windowRect();
  log(std::string("rect ") + name + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
      std::to_string(r.width) + " " + std::to_string(r.height));
}

Colour rgb(uint32_t rgb) { return Colour(0xFF000000u | rgb); }

// A straight-ARGB picture as premultiplied frames.
Image picture(int w, int h, uint32_t (*pixel)(int x, int y, int w, int h)) {
  Image image;
  image.frames.emplace_back(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.frames[0].data()[y * w + x] = premultiply(pixel(x, y, w, h));
  }
  return image;
}

// The window's background: a blue caption band over a light gradient, as
// a wizard's picture might look.
uint32_t background(int, int y, int, int h) {
  auto mix = [](uint32_t a, uint32_t b, int t, int n) {
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
      const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      out |= static_cast<uint32_t>(ca + (cb - ca) * t / n) << shift;
    }
    return out;
  };
  if (y < 36) return mix(0x3A86D6, 0x2F74C4, y, 36);
  return mix(0xEAF1F9, 0xFBFCFE, y - 36, h - 36);
}

// A 24 × 24 test picture: a frame, a diagonal and four coloured corners.
uint32_t testPicture(int x, int y, int w, int h) {
  if (x < 4 && y < 4) return 0xFFD9453B;
  if (x >= w - 4 && y < 4) return 0xFF3DA35D;
  if (x < 4 && y >= h - 4) return 0xFFEEA22A;
  if (x >= w - 4 && y >= h - 4) return 0xFF2E7CD1;
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return 0xFF404040;
  if (x == y) return 0xFF202020;
  return 0xFFF4F4F4;
}

Frame& section(Host& host, const Rect& r, const Text& caption) {
  FrameOptions o;
  o.fill = Colour(0x80FFFFFFu);
  return host.create<Frame>(nullptr, r, caption, o);
}

Label& label(Host& host, const Rect& r, const Text& text, LabelOptions o = {}) {
  return host.create<Label>(nullptr, r, text, o);
}

void build(Host& host, HWND window) {
  // Buttons: normal, hot, pressed, focused, disabled, square, and the one
  // the mnemonic and accessibility tests click.
  section(host, {12, 44, 736, 70}, T(L"按钮 Buttons"));
  const Text captions[] = {T(L"普通"),
                            T(L"悬停"),
                            T(L"按下"),
                            T(L"焦点"),
                            T(L"禁用"),
                            T(L"方角")};
  Button* buttons[6];
  for (int i = 0; i < 6; ++i) {
    ButtonOptions o;
    if (i == 5) o.faceStyle = kSquareFace;
    buttons[i] = &host.create<Button>(nullptr, Rect{24 + 100 * i, 68, 88, 26}, captions[i], o);
  }
  buttons[1]->deliver(EventCode::kMouseEntered);
  buttons[2]->deliver(EventCode::kLeftDown);
  host.setFocus(buttons[3]);
  buttons[4]->setDisabled(true);
  Button& next = host.create<Button>(nullptr, Rect{624, 68, 112, 26}, T(L"下一步(&N)"));
  logRect("next", next);
  logRect("disabled-button", *buttons[4]);

  // Check boxes.
  section(host, {12, 122, 736, 60}, T(L"复选框 Check boxes"));
  host.create<CheckBox>(nullptr, Rect{24, 146, 110, 25}, T(L"未选中"));
  host.create<CheckBox>(nullptr, Rect{144, 146, 110, 25}, T(L"已选中"), Checked::kYes);
  host.create<CheckBox>(nullptr, Rect{264, 146, 110, 25}, T(L"悬停")).deliver(EventCode::kMouseEntered);
  host.create<CheckBox>(nullptr, Rect{384, 146, 110, 25}, T(L"禁用"), Checked::kYes).setDisabled(true);
  auto& narrow = host.create<CheckBox>(nullptr, Rect{504, 146, 120, 25},
                                       T(L"很长的复选框标题"));
  narrow.setChecked(true);
  logRect("narrow-check", narrow);

  // Progress bars: the 455-pixel one at 50 % fills 226 of its 451 inner pixels.
  section(host, {12, 190, 736, 84}, T(L"进度条 Progress bars"));
  ProgressBarOptions half;
  half.position = 50;
  logRect("progress50", host.create<ProgressBar>(nullptr, Rect{24, 214, 455, 16}, half));
  ProgressBarOptions o;
  host.create<ProgressBar>(nullptr, Rect{24, 242, 140, 16}, o);
  o.position = 100;
  host.create<ProgressBar>(nullptr, Rect{174, 242, 140, 16}, o);
  o.position = 25;
  o.rounded = 0;
  o.bar1 = o.bar2 = host.themeColour().withAlpha(230);
  host.create<ProgressBar>(nullptr, Rect{324, 242, 140, 16}, o);
  ProgressBarOptions vertical;
  vertical.position = 70;
  vertical.orientation = Orientation::kVertical;
  host.create<ProgressBar>(nullptr, Rect{500, 208, 16, 56}, vertical);
  label(host, {530, 206, 200, 60},
        T(L"第一条 50%，其余 0/100/25/70%"),
        [] {
          LabelOptions w;
          w.wrapping = Wrapping::kWords;
          return w;
        }());

  // Labels.
  section(host, {12, 282, 736, 120}, T(L"标签 Labels"));
  label(host, {24, 304, 160, 20}, "Plain label");
  logRect("chinese-label",
          label(host, {24, 326, 160, 20}, T(L"默认字体的中文")));
  LabelOptions heiti;
  heiti.font = {T(L"黑体"), 19};
  heiti.wrapping = Wrapping::kWords;
  logRect("heiti-label", label(host, {24, 348, 160, 50}, T(L"黑体十九像素，自动换行"), heiti));
  LabelOptions arial;
  arial.font = {"Arial", 12};
  arial.textColour = rgb(0x808080);
  logRect("arial-label", label(host, {194, 304, 170, 20}, T(L"Arial 字体里的中文"), arial));
  FrameOptions dark;
  dark.fill = rgb(0x203040);
  dark.borderColour = rgb(0x203040);
  host.create<Frame>(nullptr, Rect{194, 328, 170, 66}, "", dark);
  LabelOptions glow;
  glow.textColour = Colour::fromArgb(250, 255, 255, 255);
  glow.effect = TextEffect::kGlow;
  label(host, {202, 332, 156, 20}, T(L"发光 Glow"), glow);
  LabelOptions shadow;
  shadow.textColour = Colour::fromArgb(250, 255, 255, 255);
  shadow.effect = TextEffect::kShadow;
  shadow.effectColour = Colour::fromArgb(200, 0, 0, 0);
  label(host, {202, 352, 156, 20}, T(L"阴影 Shadow"), shadow);
  LabelOptions contrast;
  contrast.autoContrast = AutoContrast::kOn;
  label(host, {202, 372, 156, 20}, T(L"自动对比 auto"), contrast);
  label(host, {374, 304, 160, 20}, T(L"自动对比 auto"), contrast);  // black over the light panel
  LabelOptions centred;
  centred.alignment = Alignment::kCentre;
  centred.border = 0x50000000u;
  label(host, {374, 328, 160, 20}, T(L"居中 centred"), centred);
  LabelOptions right;
  right.alignment = Alignment::kFar;
  right.border = kBorderSunken;
  label(host, {374, 352, 160, 20}, T(L"靠右 right"), right);
  LabelOptions trimmed;
  trimmed.trimming = Trimming::kEllipsisCharacter;
  trimmed.border = kBorderRaised;
  label(host, {374, 376, 160, 20},
        T(L"这是一个被省略号截断的很长的标签"),
        trimmed);
  LabelOptions gradient;
  gradient.background = LabelBackground::kVertical;
  gradient.background1 = rgb(0xFFFFFF);
  gradient.background2 = rgb(0xD6E4F5);
  gradient.alignment = Alignment::kCentre;
  gradient.wrapping = Wrapping::kWords;
  label(host, {544, 304, 192, 90},
        T(L"带渐变背景的多行标签：这段文字由标签自动换行。"),
        gradient);

  // Pictures in each drawing mode, and a two-frame animation.
  section(host, {12, 410, 460, 104}, T(L"图片 Pictures"));
  const Image test = picture(24, 24, testPicture);
  const PictureMode modes[] = {PictureMode::kUnscaled, PictureMode::kStretched, PictureMode::kCentred,
                               PictureMode::kNineGrid};
  for (int i = 0; i < 4; ++i) {
    PictureOptions p;
    p.mode = modes[i];
    p.margins = {4, 4, 4, 4};
    host.create<Frame>(nullptr, Rect{23 + 84 * i, 433, 66, 58}, "");
    host.create<Picture>(nullptr, Rect{24 + 84 * i, 434, 64, 56}, test, p);
  }
  Image animation = picture(24, 24, testPicture);
  animation.frames.push_back(picture(24, 24, [](int x, int y, int w, int h) { return testPicture(w - 1 - x, y, w, h); }).frames[0]);
  animation.delaysMs = {500, 500};
  host.create<Picture>(nullptr, Rect{372, 434, 56, 56}, animation);

  // Frames, clipping and the disabled look.
  section(host, {480, 410, 268, 104}, T(L"框架 Frames"));
  host.create<Frame>(nullptr, Rect{490, 432, 120, 40}, T(L"目标文件夹"));
  FrameOptions panel;
  panel.fill = rgb(0xFFFFFF);
  Frame& parent = host.create<Frame>(nullptr, Rect{620, 432, 60, 30}, "", panel);
  FrameOptions red;
  red.fill = rgb(0xD9453B);
  red.borderColour = rgb(0xD9453B);
  host.create<Frame>(&parent, Rect{20, 8, 60, 14}, "", red);  // runs 20 pixels past the parent's right edge
  logRect("clip-parent", parent);
  FrameOptions white;
  white.fill = rgb(0xFFFFFF);
  white.borderColour = rgb(0xFFFFFF);
  host.create<Frame>(nullptr, Rect{620, 470, 120, 36}, "", white);
  logRect("enabled-red", host.create<Frame>(nullptr, Rect{630, 478, 40, 20}, "", red));
  Frame& faded = host.create<Frame>(nullptr, Rect{690, 478, 40, 20}, "", red);
  faded.setDisabled(true);
  logRect("disabled-red", faded);

  Label& status = label(host, {14, 520, 500, 20}, "");
  int clicks = 0;
  next.bind(EventCode::kClick, [&status, clicks](const EventArgs&) mutable {
    ++clicks;
    log("click next");
    status.setText(T(L"点击次数: ") + std::to_string(clicks));
  });
  (void)window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc > 1) logFile = std::fopen(__argv[1], "w");
  auto toolkit = zul::toolkit::win32::ToolkitStart(instance);
  if (!toolkit) return 2;
  zul::toolkit::win32::TopWindowOptions o;
  o.title = T(L"控件一览 - Toolkit gallery");
  o.width = 760;
  o.height = 550;
  HWND window = zul::toolkit::win32::CreateTopWindow(instance, o);
  zul::toolkit::win32::AttachOptions a;
  a.styleBits = 23;
  a.themeColour = Colour(0xFE2E7CD1u);
  auto* hw = zul::toolkit::win32::AttachHost(*toolkit, window, a);
  if (!hw) return 3;
  hw->host().setBackgroundImage(picture(760, 550, background));
  build(hw->host(), window);
  bool refused = false;
  hw->setMessageHook([&refused](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_CLOSE && !refused) {
      refused = true;
      log("close refused");
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return zul::toolkit::win32::HostWindow::kPassOn;
  });
  log("ready");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (logFile) std::fclose(logFile);
  return 0;
}
