// Owners for GDI objects and device contexts, and scope guards for an
// object selected into a DC and for painting.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/win32/unique_handle.h"

namespace zul::win32 {

inline void deleteBitmap(HBITMAP b) { DeleteObject(b); }
inline void deleteFont(HFONT f) { DeleteObject(f); }
inline void deleteBrush(HBRUSH b) { DeleteObject(b); }
inline void deleteDc(HDC dc) { DeleteDC(dc); }

using UniqueBitmap = UniqueHandle<HBITMAP, 0, deleteBitmap>;
using UniqueFont = UniqueHandle<HFONT, 0, deleteFont>;
using UniqueBrush = UniqueHandle<HBRUSH, 0, deleteBrush>;
using UniqueMemoryDc = UniqueHandle<HDC, 0, deleteDc>;  // CreateCompatibleDC

// A window's DC from GetDC, released at the end of the scope.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC and puts the previous one back at the end of
// the scope (or when moved-from ownership ends).
class Selection {
 public:
  Selection() = default;
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc ? SelectObject(dc, object) : nullptr) {}
  Selection(Selection&& other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
  Selection& operator=(Selection&& other) noexcept {
    if (this != &other) {
      restore();
      dc_ = std::exchange(other.dc_, nullptr);
      previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() { restore(); }

 private:
  void restore() {
    if (dc_ && previous_) SelectObject(dc_, previous_);
    dc_ = nullptr;
  }
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// BeginPaint at construction, EndPaint at the end of the scope.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }
  const RECT& area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace zul::win32
