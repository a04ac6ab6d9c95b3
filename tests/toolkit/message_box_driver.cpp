// Opens the owner-drawn message box over an owner window of its own, for
// the message-box test to answer with the mouse and the keyboard.
//
//   message_box_driver.exe LOGFILE SET ICON short|long [alone]
//
// With "alone" the box has no parent and takes the toolkit's own look.
// The owner window ("消息框主窗口") holds a button that logs "owner click"
// and a label that a 200 ms timer renews, so a test can see the owner still
// repaint. The box ("确认退出") opens 300 ms after start; its result is
// logged as "result N" before the program ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/wide.h"
#include "toolkit/button.h"
#include "toolkit/host.h"
#include "toolkit/label.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"
#include "wizard/win32/message_box_win32.h"

namespace {

using namespace zul::toolkit;
using zul::Text;

FILE* logFile = nullptr;
Label* ticker = nullptr;
int ticks = 0;

void log(const std::string& line) {
  if (!logFile) return;
  std::fprintf(logFile, "%s\n", line.c_str());
  std::fflush(logFile);
}

Text T(const wchar_t* text) { return zul::win32::fromWide(text); }

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  ++ticks;
  // A bar of changing length, easy to tell apart in screenshots.
  if (ticker) ticker->setText(std::string(static_cast<size_t>(ticks % 40), '#') + " " + std::to_string(ticks));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 5) return 2;
  logFile = std::fopen(__argv[1], "w");
  const int set = std::atoi(__argv[2]);
  const int icon = std::atoi(__argv[3]);
  const bool longText = std::string(__argv[4]) == "long";
  const bool alone = __argc > 5 && std::string(__argv[5]) == "alone";
  auto toolkit = win32::ToolkitStart(instance);
  if (!toolkit) return 3;

  win32::TopWindowOptions o;
  o.title = T(L"消息框主窗口");
  o.left = 40;
  o.top = 40;
  o.width = 420;
  o.height = 300;
  HWND owner = win32::CreateTopWindow(instance, o);
  win32::AttachOptions a;
  a.backgroundColour = 0x00F7F1EA;
  a.themeColour = Colour(0xFE2E7CD1u);
  a.styleBits = 23;
  win32::HostWindow* hw = win32::AttachHost(*toolkit, owner, a);
  if (!hw) return 4;
  Host& host = hw->host();
  auto& button = host.create<Button>(nullptr, Rect{40, 80, 140, 30}, T(L"主窗口按钮"));
  button.bind(EventCode::kClick, [](const EventArgs&) { log("owner click"); });
  ticker = &host.create<Label>(nullptr, Rect{40, 130, 340, 24}, "");
  const Rect r = button.windowRect();
  log("rect owner-button " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.width) +
      " " + std::to_string(r.height));
  log("rect ticker 40 130 340 24");
  SetTimer(owner, 1, 200, tick);

  const Text text = longText ? T(L"这是一段很长的单行提示文字，它比消息框原来的文字区域宽得多，所以消息框会变宽以容纳它。")
                             : T(L"当前未完成安装 测试软件1.0\r\n是否退出安装？");
  MSG msg;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 300) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  log("ready");
  const zul::MessageBoxResult result = zul::MessageBox(*toolkit, alone ? nullptr : owner, text, set, T(L"确认退出"), icon);
  log("result " + std::to_string(static_cast<int>(result)));
  ticker = nullptr;
  DestroyWindow(owner);
  if (logFile) std::fclose(logFile);
  return 0;
}
