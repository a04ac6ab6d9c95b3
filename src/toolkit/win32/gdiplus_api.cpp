/*
 * Loads gdiplus.dll once and fills a table of function pointers from its exports, handing the
 * table out only when every lookup succeeded. GdiplusSession uses that table to start GDI+ when it
 * is constructed and shut it down when it is destroyed, keeping the token only when startup
 * returned Ok.
 */
#include "toolkit/win32/gdiplus_api.h"

#include "platform/win32/system_library.h"
#include "platform/win32/unique_handle.h"

namespace zul::toolkit::win32 {
namespace {

using zul::win32::resolveExport;

struct LoadedApi {
  zul::win32::UniqueModule module;
  GdiplusApi api;
  bool complete = false;
};

LoadedApi load() {
  LoadedApi loaded;
  loaded.module.reset(zul::win32::loadSystemLibrary(L"gdiplus.dll"));
  const HMODULE m = loaded.module.get();
  if (!m) return loaded;
  GdiplusApi& a = loaded.api;
  // Because each later lookup sits behind `ok &&`, resolution stops at the first missing export;
  // complete then stays false and gdiplus() returns null while the module stays loaded.
  bool ok = resolveExport(m, "GdiplusStartup", a.GdiplusStartup) && resolveExport(m, "GdiplusShutdown", a.GdiplusShutdown);
#define ZUL_GDIPLUS_RESOLVE(name) ok = ok && resolveExport(m, #name, a.name);
  ZUL_GDIPLUS_FLAT(ZUL_GDIPLUS_RESOLVE)
#undef ZUL_GDIPLUS_RESOLVE
  loaded.complete = ok;
  return loaded;
}

}  // namespace

const GdiplusApi* gdiplus() {
  // Never unloaded: GDI+ objects may be released during process exit.
  static const LoadedApi* loaded = new LoadedApi(load());
  return loaded->complete ? &loaded->api : nullptr;
}

GdiplusSession::GdiplusSession() {
  const GdiplusApi* api = gdiplus();
  if (!api) return;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (api->GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GdiplusSession::~GdiplusSession() {
  if (token_) gdiplus()->GdiplusShutdown(token_);
}

}  // namespace zul::toolkit::win32
