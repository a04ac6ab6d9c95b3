/*
 * Implements the host window's control services over Win32 and imm32; WindowPort::services makes
 * them on first use. The caret calls go straight to the system caret of the calling thread.
 * detachInputMethod and attachInputMethod swap the window's input context out and back, keeping
 * the detached one in kept_ so the destructor can restore it. inputMethodResult reads the
 * committed composition text through a scoped context that is released on every return path.
 */
#include "toolkit/win32/win32_services.h"

#include <string>

#include "platform/win32/wide.h"
#include "toolkit/win32/popup_menu_window.h"
#include "toolkit/win32/window_port.h"

namespace zul::toolkit::win32 {
namespace {

// Holds the context from ImmGetContext and hands it back to ImmReleaseContext on destruction, so
// every early return below releases it; copying is deleted so the release happens once.
class InputContext {
 public:
  explicit InputContext(HWND window) : window_(window), context_(ImmGetContext(window)) {}
  ~InputContext() {
    if (context_) ImmReleaseContext(window_, context_);
  }
  InputContext(const InputContext&) = delete;
  InputContext& operator=(const InputContext&) = delete;
  HIMC get() const { return context_; }

 private:
  HWND window_;
  HIMC context_;
};

}  // namespace

ControlServices& WindowPort::services() {
  // Created only when first asked for, then kept for the port's lifetime.
  if (!services_) services_ = std::make_unique<Win32Services>(window_, toolkit_);
  return *services_;
}

Win32Services::~Win32Services() {
  // A context still detached goes back to the window it came from.
  if (detached_ && IsWindow(window_)) ImmAssociateContext(window_, kept_);
}

void Win32Services::createCaret(Size size) { CreateCaret(window_, nullptr, size.width, size.height); }

void Win32Services::placeCaret(Point at) { SetCaretPos(at.x, at.y); }

void Win32Services::destroyCaret() { DestroyCaret(); }

void Win32Services::detachInputMethod() {
  // A second detach is ignored: without this guard it would overwrite kept_ with the null context
  // the first detach left.
  if (detached_) return;
  kept_ = ImmAssociateContext(window_, nullptr);
  detached_ = true;
}

void Win32Services::attachInputMethod() {
  if (!detached_) return;
  ImmAssociateContext(window_, kept_);
  detached_ = false;
  kept_ = nullptr;
}

Text Win32Services::inputMethodResult() {
  InputContext context(window_);
  if (!context.get()) return {};
  const LONG bytes = ImmGetCompositionStringW(context.get(), GCS_RESULTSTR, nullptr, 0);
  if (bytes <= 0) return {};
  // The first call gives the size in bytes, not characters, hence the division by sizeof(wchar_t).
  std::wstring result(static_cast<size_t>(bytes) / sizeof(wchar_t), L'\0');
  const LONG got = ImmGetCompositionStringW(context.get(), GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
  if (got <= 0) return {};
  result.resize(static_cast<size_t>(got) / sizeof(wchar_t));
  return zul::win32::fromWide(result);
}

void Win32Services::showMenu(PopupMenu& menu, const MenuPlacement& placement) {
  showPopupMenu(toolkit_, window_, menu, placement);
}

}  // namespace zul::toolkit::win32
