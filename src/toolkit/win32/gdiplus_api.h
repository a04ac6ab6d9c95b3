// GDI+ reached through gdiplus.dll loaded from the system folder.
//
// gdiplus.dll is not one of the loader's known DLLs, so it is not imported
// statically (see platform/win32/system_library.h): every flat-API function
// the toolkit uses is looked up once, and the owners below release GDI+
// objects through the same table.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "platform/win32/unique_handle.h"

namespace zul::toolkit::win32 {

// The flat-API functions the toolkit calls.
#define ZUL_GDIPLUS_FLAT(X)                                                                                         \
  X(GdipCreateBitmapFromScan0) X(GdipGetImageGraphicsContext) X(GdipDeleteGraphics) X(GdipDisposeImage)           \
  X(GdipSetSmoothingMode) X(GdipSetTextRenderingHint) X(GdipSetPixelOffsetMode) X(GdipSetInterpolationMode)       \
  X(GdipSetCompositingMode) X(GdipGraphicsClear) X(GdipCreateSolidFill) X(GdipDeleteBrush) X(GdipFillRectangleI)  \
  X(GdipFillPath) X(GdipFillPolygon) X(GdipCreateLineBrushFromRectI) X(GdipCreatePen1)     \
  X(GdipDeletePen) X(GdipDrawLine) X(GdipDrawPath) X(GdipCreatePath)  \
  X(GdipDeletePath) X(GdipAddPathArc) X(GdipClosePathFigure) X(GdipDrawImageRectRectI)                            \
  X(GdipCreateImageAttributes) X(GdipDisposeImageAttributes) X(GdipSetImageAttributesColorMatrix)                 \
  X(GdipSetImageAttributesWrapMode) X(GdipSaveGraphics) X(GdipRestoreGraphics) X(GdipSetClipRectI)                \
  X(GdipSetClipPath) X(GdipCreateFontFamilyFromName) X(GdipDeleteFontFamily) X(GdipGetGenericFontFamilySansSerif) \
  X(GdipCreateFont) X(GdipDeleteFont) X(GdipGetFontHeight) X(GdipCreateStringFormat) X(GdipDeleteStringFormat)    \
  X(GdipSetStringFormatAlign) X(GdipSetStringFormatLineAlign) X(GdipSetStringFormatFlags)                         \
  X(GdipSetStringFormatTrimming) X(GdipSetStringFormatHotkeyPrefix) X(GdipDrawString) X(GdipMeasureString)        \
  X(GdipLoadImageFromStream) X(GdipGetImageWidth) X(GdipGetImageHeight) X(GdipImageGetFrameDimensionsCount)       \
  X(GdipImageGetFrameDimensionsList) X(GdipImageGetFrameCount) X(GdipImageSelectActiveFrame)                      \
  X(GdipGetPropertyItemSize) X(GdipGetPropertyItem) X(GdipBitmapLockBits) X(GdipBitmapUnlockBits)

struct GdiplusApi {
  decltype(&Gdiplus::GdiplusStartup) GdiplusStartup = nullptr;
  decltype(&Gdiplus::GdiplusShutdown) GdiplusShutdown = nullptr;
#define ZUL_GDIPLUS_MEMBER(name) decltype(&Gdiplus::DllExports::name) name = nullptr;
  ZUL_GDIPLUS_FLAT(ZUL_GDIPLUS_MEMBER)
#undef ZUL_GDIPLUS_MEMBER
};

// The table, loaded on first use and kept for the process; null when
// gdiplus.dll or one of its functions is missing.
const GdiplusApi* gdiplus();

// GDI+ started for the life of the object.
class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

// Owners of GDI+ objects; only made once gdiplus() is known to be there.
inline void deleteGraphics(Gdiplus::GpGraphics* p) { gdiplus()->GdipDeleteGraphics(p); }
inline void disposeImage(Gdiplus::GpImage* p) { gdiplus()->GdipDisposeImage(p); }
inline void deleteBitmap(Gdiplus::GpBitmap* p) { gdiplus()->GdipDisposeImage(p); }
inline void deleteBrush(Gdiplus::GpBrush* p) { gdiplus()->GdipDeleteBrush(p); }
inline void deleteSolidFill(Gdiplus::GpSolidFill* p) { gdiplus()->GdipDeleteBrush(p); }
inline void deleteLineGradient(Gdiplus::GpLineGradient* p) { gdiplus()->GdipDeleteBrush(p); }
inline void deletePen(Gdiplus::GpPen* p) { gdiplus()->GdipDeletePen(p); }
inline void deletePath(Gdiplus::GpPath* p) { gdiplus()->GdipDeletePath(p); }
inline void deleteFontFamily(Gdiplus::GpFontFamily* p) { gdiplus()->GdipDeleteFontFamily(p); }
inline void deleteFont(Gdiplus::GpFont* p) { gdiplus()->GdipDeleteFont(p); }
inline void deleteStringFormat(Gdiplus::GpStringFormat* p) { gdiplus()->GdipDeleteStringFormat(p); }
inline void disposeImageAttributes(Gdiplus::GpImageAttributes* p) { gdiplus()->GdipDisposeImageAttributes(p); }

using zul::win32::UniqueHandle;
using GpGraphicsOwner = UniqueHandle<Gdiplus::GpGraphics*, 0, deleteGraphics>;
using GpImageOwner = UniqueHandle<Gdiplus::GpImage*, 0, disposeImage>;
using GpBitmapOwner = UniqueHandle<Gdiplus::GpBitmap*, 0, deleteBitmap>;
using GpSolidFillOwner = UniqueHandle<Gdiplus::GpSolidFill*, 0, deleteSolidFill>;
using GpLineGradientOwner = UniqueHandle<Gdiplus::GpLineGradient*, 0, deleteLineGradient>;
using GpPenOwner = UniqueHandle<Gdiplus::GpPen*, 0, deletePen>;
using GpPathOwner = UniqueHandle<Gdiplus::GpPath*, 0, deletePath>;
using GpFontFamilyOwner = UniqueHandle<Gdiplus::GpFontFamily*, 0, deleteFontFamily>;
using GpFontOwner = UniqueHandle<Gdiplus::GpFont*, 0, deleteFont>;
using GpStringFormatOwner = UniqueHandle<Gdiplus::GpStringFormat*, 0, deleteStringFormat>;
using GpImageAttributesOwner = UniqueHandle<Gdiplus::GpImageAttributes*, 0, disposeImageAttributes>;

}  // namespace zul::toolkit::win32
