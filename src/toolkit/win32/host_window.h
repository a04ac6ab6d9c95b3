// A toolkit host attached to a top-level window: the window procedure that
// feeds the host, the window properties, the caption bar, the background.
//
// The HostWindow lives from AttachHost until the window is destroyed; it
// deletes itself then, after removing its window properties and putting
// the previous window procedure back.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "base/text.h"
#include "toolkit/caption_bar.h"
#include "toolkit/host.h"
#include "toolkit/win32/window_port.h"

namespace zul::toolkit::win32 {

class Toolkit;

// Window properties.
inline constexpr wchar_t kHostProperty[] = L"Ex_Wnd_Control";  // the HostWindow
inline constexpr wchar_t kFlagsProperty[] = L"Ex_Wnd_Flags";   // 1 popup menu, 3 message box

struct AttachOptions {
  Bytes backgroundImage;                     // drawn behind every control, scaled to the client area
  Insets backgroundMargins;                  // nine-grid margins of that image
  std::optional<uint32_t> backgroundColour;  // a Windows colour value (0x00BBGGRR), at the alpha below
  uint32_t styleBits = 0;                    // CaptionStyle bits
  int alpha = -1;                            // -1: an ordinary window; else layered, background at that alpha
  int buttonFaceStyle = 7;
  bool dragByBackground = true;
  std::optional<Colour> themeColour;         // default: the background image's average colour
};

class HostWindow {
 public:
  // The message hook sees every message first; any result other than -1
  // is returned at once.
  using MessageHook = std::function<LRESULT(HWND window, UINT message, WPARAM w, LPARAM l)>;
  static constexpr LRESULT kPassOn = -1;

  // The host attached to `window`, or null.
  static HostWindow* of(HWND window);

  Host& host() { return *host_; }
  HWND window() const { return window_; }
  Toolkit& toolkit() { return toolkit_; }
  const AttachOptions& options() const { return options_; }
  const CaptionBar& captionBar() const { return captionBar_; }
  void setMessageHook(MessageHook hook) { hook_ = std::move(hook); }

  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

 private:
  friend HostWindow* AttachHost(Toolkit& toolkit, HWND window, const AttachOptions& options);
  HostWindow(Toolkit& toolkit, HWND window, const AttachOptions& options);
  ~HostWindow();

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT handle(UINT message, WPARAM w, LPARAM l);
  LRESULT passOn(UINT message, WPARAM w, LPARAM l);
  // Fades the window out; false when the window was destroyed meanwhile
  // (this object is then gone).
  bool fadeOut();
  // The window is being destroyed: everything is taken down and this
  // object deleted.
  LRESULT takeDown(WPARAM w, LPARAM l);

  Toolkit& toolkit_;
  HWND window_;
  AttachOptions options_;
  WNDPROC previous_ = nullptr;
  std::unique_ptr<WindowPort> port_;
  std::unique_ptr<Host> host_;
  CaptionBar captionBar_;
  MessageHook hook_;
  bool trackingLeave_ = false;
  bool closing_ = false;
};

// Attaches a host to `window`: properties, window procedure, window image,
// layered style when an alpha is given, caption bar, background, tooltip
// window; then composes and shows the window image. Null (and nothing
// changed) when the window does not exist or already has a host.
HostWindow* AttachHost(Toolkit& toolkit, HWND window, const AttachOptions& options);

}  // namespace zul::toolkit::win32
