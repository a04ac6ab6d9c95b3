/*
 * Builds and runs the install password dialog: a hidden top-level window over the owner, given the
 * owner's look with only a title and a close box, holding a masked text box and OK and Cancel
 * buttons. OK copies the box's text into a local answer before posting WM_CLOSE; Cancel only posts
 * WM_CLOSE, so the answer stays empty. A message hook turns Enter and Esc into a button's default
 * action. The window is shown only once every control and handler is in place, and runModalLoop
 * then blocks until the window is gone.
 */
#include "wizard/win32/password_dialog.h"

#include "toolkit/button.h"
#include "toolkit/host.h"
#include "toolkit/text_box.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"
#include "wizard/message_box.h"
#include "wizard/win32/message_box_win32.h"
#include "wizard/wizard_texts.h"

namespace zul {
namespace {

constexpr toolkit::Size kDialogSize{330, 150};
constexpr toolkit::Rect kTextBoxRect{30, 52, 270, 24};

// The window's centre: over the owner when there is one, else the screen.
POINT dialogPosition(HWND owner) {
  RECT r{};
  if (owner && GetWindowRect(owner, &r)) {
    // Top-left corner that centres the 330 × 150 window on the owner; e.g. an owner at left 100
    // and 800 wide gives x = 100 + (800 − 330) / 2 = 335. When GetWindowRect fails the work area
    // is used instead.
    return {r.left + (r.right - r.left - kDialogSize.width) / 2, r.top + (r.bottom - r.top - kDialogSize.height) / 2};
  }
  return toolkit::win32::centredInWorkArea(kDialogSize.width, kDialogSize.height);
}

}  // namespace

std::optional<Text> askInstallPassword(toolkit::win32::Toolkit& tk, HWND owner) {
  toolkit::win32::TopWindowOptions window;
  window.owner = owner;
  window.title = Text(texts::kPasswordTitle);
  const POINT at = dialogPosition(owner);
  window.left = at.x;
  window.top = at.y;
  window.width = kDialogSize.width;
  window.height = kDialogSize.height;
  // Created hidden so the host and controls are attached before anything is drawn; the dialog is
  // shown further down.
  window.show = toolkit::win32::Showing::kLater;
  HWND dialog = toolkit::win32::CreateTopWindow(tk.instance(), window);
  // A window that cannot be made answers like Cancel.
  if (!dialog) return std::nullopt;
  toolkit::win32::AttachOptions look = dialogLook(owner);
  look.styleBits = toolkit::kCaptionTitle | toolkit::kCaptionClose;
  toolkit::win32::HostWindow* hw = toolkit::win32::AttachHost(tk, dialog, look);
  if (!hw) {
    // Without a host the window is destroyed here, so no hidden window is left behind.
    DestroyWindow(dialog);
    return std::nullopt;
  }
  toolkit::Host& host = hw->host();
  const toolkit::BuiltinImages& images = tk.images();
  // The callback holds a reference into the toolkit's images, which the caller's toolkit keeps
  // alive for the dialog's life.
  host.setDrawCallback([&images](toolkit::Surface& s, toolkit::Size size) { drawMessageBoxBackground(s, size, images, 0); });

  toolkit::TextBoxOptions masked;
  masked.mode = toolkit::TextMode::kPassword;
  auto& box = host.create<toolkit::TextBox>(nullptr, kTextBoxRect, "", masked);
  // OK takes slot 2 and Cancel slot 1 of the message box button layout, so the buttons sit where a
  // message box's would.
  auto& ok = host.create<toolkit::Button>(nullptr, messageBoxButtonRect(kDialogSize, 2), Text(texts::kPasswordOk));
  auto& cancel =
      host.create<toolkit::Button>(nullptr, messageBoxButtonRect(kDialogSize, 1), Text(texts::kPasswordCancel));
  std::optional<Text> answer;
  // These references to locals stay valid because the function waits in runModalLoop until the
  // window is gone; the answer is stored before the close is posted, so it is set when the loop
  // returns.
  ok.bind(toolkit::EventCode::kClick, [&](const toolkit::EventArgs&) {
    answer = box.text();
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  cancel.bind(toolkit::EventCode::kClick, [dialog](const toolkit::EventArgs&) { PostMessageW(dialog, WM_CLOSE, 0, 0); });
  hw->setMessageHook([&host, &ok, &cancel](HWND, UINT message, WPARAM key, LPARAM) -> LRESULT {
    // Every other message goes on to the host's own handling.
    if (message != WM_KEYDOWN || (key != VK_RETURN && key != VK_ESCAPE)) return toolkit::win32::HostWindow::kPassOn;
    // Enter answers with the focused button, or OK from the text box.
    toolkit::Button& chosen = key == VK_ESCAPE || host.focused() == &cancel ? cancel : ok;
    chosen.doDefaultAction();
    return 0;
  });
  // Focus starts in the text box, so Enter there picks OK.
  host.setFocus(&box);

  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  runModalLoop(dialog);
  return answer;
}

}  // namespace zul
