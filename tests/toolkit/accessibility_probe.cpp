// Reads a toolkit window back through Microsoft Active Accessibility from
// another process, as a screen reader would.
//
//   accessibility_probe.exe OUTFILE TITLE [NAME]
//
// Writes UTF-8 lines to OUTFILE: "self role=R children=N name=TEXT", then
// per child "child ID role=R state=S loc=X,Y,W,H action=TEXT value=TEXT
// name=TEXT" (roles and states in hexadecimal, location in screen pixels).
// With NAME, runs the default action of the child of that name and writes
// "did NAME hr=H". Exit code 0 when the object was found.
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A text property of `id` read with `get` (a member of IAccessible).
std::wstring text(IAccessible* acc, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  BSTR b = nullptr;
  const HRESULT hr = (acc->*get)(v, &b);
  std::wstring s = SUCCEEDED(hr) && b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return s;
}

VARIANT child(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) return 2;
  FILE* out = _wfopen(argv[1], L"wb");
  if (!out) return 2;
  CoInitialize(nullptr);
  HWND window = FindWindowW(L"Ex_DirectUI", argv[2]);
  IAccessible* acc = nullptr;
  const HRESULT found =
      window ? AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&acc))
             : E_FAIL;
  if (FAILED(found) || !acc) {
    std::fprintf(out, "error window=%p hr=%08lx\n", static_cast<void*>(window), static_cast<unsigned long>(found));
    std::fclose(out);
    return 1;
  }
  long count = 0;
  acc->get_accChildCount(&count);
  VARIANT role;
  acc->get_accRole(child(CHILDID_SELF), &role);
  std::fprintf(out, "self role=%lx children=%ld name=%s\n", role.lVal, count,
               utf8(text(acc, &IAccessible::get_accName, CHILDID_SELF)).c_str());
  long target = 0;
  for (long id = 1; id <= count; ++id) {
    VARIANT state;
    acc->get_accRole(child(id), &role);
    acc->get_accState(child(id), &state);
    long x = 0, y = 0, w = 0, h = 0;
    acc->accLocation(&x, &y, &w, &h, child(id));
    const std::wstring name = text(acc, &IAccessible::get_accName, id);
    const std::wstring action = text(acc, &IAccessible::get_accDefaultAction, id);
    const std::wstring value = text(acc, &IAccessible::get_accValue, id);
    std::fprintf(out, "child %ld role=%lx state=%lx loc=%ld,%ld,%ld,%ld action=%s value=%s name=%s\n", id, role.lVal,
                 state.lVal, x, y, w, h, utf8(action).c_str(), utf8(value).c_str(), utf8(name).c_str());
    if (argc > 3 && name == argv[3]) target = id;
  }
  if (argc > 3) {
    const HRESULT hr = target ? acc->accDoDefaultAction(child(target)) : E_INVALIDARG;
    std::fprintf(out, "did %s hr=%08lx\n", utf8(argv[3]).c_str(), static_cast<unsigned long>(hr));
  }
  acc->Release();
  std::fclose(out);
  CoUninitialize();
  return 0;
}
