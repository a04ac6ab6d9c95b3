// The toolkit's start for the whole program: GDI+, the default font, the
// default cursor, the built-in images and the window class "Ex_DirectUI".
#pragma once

#include <windows.h>

#include <memory>

#include "base/text.h"
#include "toolkit/builtin_images.h"
#include "toolkit/win32/fonts.h"
#include "toolkit/win32/gdiplus_api.h"

namespace zul::toolkit::win32 {

// Names of the built-in images among the module's RCDATA resources.
inline constexpr wchar_t kCaptionButtonsResource[] = L"TK_CAPTION_BUTTONS";  // PNG without its signature
inline constexpr wchar_t kCheckBoxesResource[] = L"TK_CHECK_BOXES";
inline constexpr wchar_t kMessageBoxStripResource[] = L"TK_MSGBOX_STRIP";
inline constexpr wchar_t kMessageBoxIconsResource[] = L"TK_MSGBOX_ICONS";

inline constexpr wchar_t kWindowClass[] = L"Ex_DirectUI";

class Toolkit {
 public:
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  HINSTANCE instance() const { return instance_; }
  const BuiltinImages& images() const { return images_; }
  FontResolver& fonts() { return fonts_; }
  const Text& defaultFamily() const { return defaultFamily_; }
  HCURSOR defaultCursor() const { return cursor_; }
  // Desktop-composition effects are used only from 6 on.
  DWORD windowsMajorVersion() const { return major_; }

 private:
  friend std::unique_ptr<Toolkit> ToolkitStart(HINSTANCE instance);
  Toolkit(HINSTANCE instance, Text defaultFamily);

  HINSTANCE instance_;
  GdiplusSession session_;
  Text defaultFamily_;
  FontResolver fonts_;
  BuiltinImages images_;
  HCURSOR cursor_ = nullptr;
  DWORD major_ = 0;
  ATOM windowClass_ = 0;
};

// Once, before any toolkit window exists, with the module holding the
// built-in images and icon 129. Null when GDI+ cannot start or the window
// class cannot be registered; the Toolkit lives as long as any window of it.
std::unique_ptr<Toolkit> ToolkitStart(HINSTANCE instance);

}  // namespace zul::toolkit::win32
