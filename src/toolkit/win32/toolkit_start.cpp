/*
 * Builds the program-wide Toolkit. ToolkitStart creates it with the caption font's family and
 * returns null when the GDI+ session has not started. It then loads the built-in images from
 * RCDATA resources, makes the tooltip class available and registers the shared window class. The
 * destructor unregisters that class only when this Toolkit registered it.
 */
#include "toolkit/win32/toolkit_start.h"

#include <commctrl.h>

#include "platform/win32/system_library.h"
#include "toolkit/popup_menu.h"
#include "toolkit/win32/image_loader.h"

namespace zul::toolkit::win32 {
namespace {

constexpr int kProgramIcon = 129;

Bytes resourceBytes(HINSTANCE instance, const wchar_t* name) {
  // A missing resource, a failed load or a failed lock each give empty Bytes, which
  // LoadImageFromBytes turns into an empty Image.
  HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  return data ? Bytes(static_cast<const char*>(data), SizeofResource(instance, found)) : Bytes();
}

// The tooltip window class lives in comctl32.dll, which is not a known DLL.
void registerTooltipClass() {
  // Runs once per process. The result is not checked by the caller, so a missing tooltip class
  // does not stop the start.
  static const bool done = [] {
    const HMODULE comctl = zul::win32::loadSystemLibrary(L"comctl32.dll");  // kept for the process
    decltype(&InitCommonControlsEx) init = nullptr;
    if (!comctl || !zul::win32::resolveExport(comctl, "InitCommonControlsEx", init)) return false;
    // ICC_BAR_CLASSES includes the tooltip class.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    return init(&controls) != FALSE;
  }();
  (void)done;
}

}  // namespace

Toolkit::Toolkit(HINSTANCE instance, Text defaultFamily)
    : instance_(instance), defaultFamily_(std::move(defaultFamily)), fonts_(defaultFamily_) {}

Toolkit::~Toolkit() {
  if (windowClass_) UnregisterClassW(kWindowClass, instance_);
}

std::unique_ptr<Toolkit> ToolkitStart(HINSTANCE instance) {
  std::unique_ptr<Toolkit> t(new Toolkit(instance, defaultFamilyByCaptionFont()));
  // When the GDI+ session member reports that it has not started, returning null deletes the
  // Toolkit through the unique_ptr.
  if (!t->session_.started()) return nullptr;
  // The low byte of GetVersion's low word is the Windows major version.
  t->major_ = LOBYTE(LOWORD(GetVersion()));
  t->cursor_ = LoadCursorW(nullptr, IDC_ARROW);
  // Only the caption-button strip is stored without its PNG signature, so only that image passes
  // kMissing.
  t->images_.captionButtons = LoadImageFromBytes(resourceBytes(instance, kCaptionButtonsResource), ImageSignature::kMissing);
  t->images_.checkBoxes = LoadImageFromBytes(resourceBytes(instance, kCheckBoxesResource));
  t->images_.messageBoxStrip = LoadImageFromBytes(resourceBytes(instance, kMessageBoxStripResource));
  t->images_.messageBoxIcons = LoadImageFromBytes(resourceBytes(instance, kMessageBoxIconsResource));
  registerTooltipClass();

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;  // hosts put their own procedure in when they attach
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kProgramIcon));
  if (!wc.hIcon) wc.hIcon = LoadIconW(instance, L"DEFAULT_ICON");
  wc.hCursor = t->cursor_;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  // windowClass_ stays 0 when the class name is already registered, so the destructor does not
  // unregister a class it did not register.
  t->windowClass_ = RegisterClassExW(&wc);
  if (!t->windowClass_ && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  textBoxMenu();  // the text boxes' context menu, built once here
  return t;
}

}  // namespace zul::toolkit::win32
