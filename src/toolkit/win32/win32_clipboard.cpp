/*
 * Reads and writes Unicode text on the clipboard for an owner window. OpenedClipboard retries
 * opening for a short while and closes the clipboard at scope exit. GlobalLockScope keeps a global
 * block locked for one scope. text copies the clipboard's block up to its terminator, while
 * setText fills a new block before opening the clipboard and gives the block up only once
 * SetClipboardData succeeds.
 */
#include "toolkit/win32/win32_clipboard.h"

#include <cwchar>
#include <string>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"

namespace zul::toolkit::win32 {
namespace {

inline void globalFree(HGLOBAL g) { GlobalFree(g); }
using UniqueGlobal = zul::win32::UniqueHandle<HGLOBAL, 0, globalFree>;

// Another program may hold the clipboard for a moment: a few tries.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    // Up to 5 tries, with a 10 ms sleep after each failure, so at most 50 ms of waiting before
    // giving up.
    for (int attempt = 0; attempt < 5 && !open_; ++attempt) {
      open_ = OpenClipboard(owner) != FALSE;
      if (!open_) Sleep(10);
    }
  }
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL g) : g_(g), p_(GlobalLock(g)) {}
  ~GlobalLockScope() {
    // The block is unlocked only if locking it succeeded.
    if (p_) GlobalUnlock(g_);
  }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  void* get() const { return p_; }

 private:
  HGLOBAL g_;
  void* p_;
};

}  // namespace

// Checks the format without opening the clipboard, so another program holding the clipboard does
// not matter here.
bool Win32Clipboard::hasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }

Text Win32Clipboard::text() {
  OpenedClipboard open(owner_);
  if (!open) return {};
  HANDLE data = GetClipboardData(CF_UNICODETEXT);  // owned by the clipboard
  if (!data) return {};
  GlobalLockScope lock(data);
  if (!lock.get()) return {};
  // Up to the terminator, never past the block.
  const size_t units = GlobalSize(data) / sizeof(wchar_t);
  const auto* wide = static_cast<const wchar_t*>(lock.get());
  return zul::win32::fromWide(std::wstring_view(wide, wcsnlen(wide, units)));
}

bool Win32Clipboard::setText(std::string_view text) {
  const std::wstring wide = zul::win32::toWide(text);
  // The extra unit is for the terminator, which wmemcpy copies from c_str along with the text.
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t)));
  if (!block) return false;
  {
    GlobalLockScope lock(block.get());
    // On this early return, UniqueGlobal frees the block.
    if (!lock.get()) return false;
    wmemcpy(static_cast<wchar_t*>(lock.get()), wide.c_str(), wide.size() + 1);
  }
  OpenedClipboard open(owner_);
  // EmptyClipboard clears the previous contents and makes owner_ the clipboard owner.
  if (!open || !EmptyClipboard()) return false;
  // On failure the block is still ours, and UniqueGlobal frees it.
  if (!SetClipboardData(CF_UNICODETEXT, block.get())) return false;
  // The clipboard owns the block now.
  (void)block.release();
  return true;
}

}  // namespace zul::toolkit::win32
