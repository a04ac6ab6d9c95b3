/*
 * Creates COM objects by ProgID and calls their members late-bound. Each call looks up the
 * member's DISPID by name, fills DISPPARAMS from the Variant wrappers and returns the HRESULT of
 * GetIDsOfNames or Invoke unchanged.
 */
#include "platform/win32/com.h"

#include <vector>

namespace zul::win32 {

ComPtr<IDispatch> createByProgId(const wchar_t* progId) {
  ComPtr<IDispatch> object;
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return object;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              object.putVoid()))) {
    // A failed creation returns an empty pointer.
    object.reset();
  }
  return object;
}

HRESULT invoke(IDispatch* object, const wchar_t* name, WORD kind, Variant* argument, Variant* result) {
  if (!object) return E_POINTER;
  DISPID member = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(found)) return found;

  // A property put passes its value as the one named argument DISPID_PROPERTYPUT, which
  // IDispatch::Invoke requires when setting a property.
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params = {};
  if (argument) {
    params.rgvarg = argument->get();
    params.cArgs = 1;
  }
  if (kind == DISPATCH_PROPERTYPUT) {
    if (!argument) return E_INVALIDARG;
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  // result->put() clears the result's previous value before Invoke writes the new one.
  return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result ? result->put() : nullptr,
                        nullptr, nullptr);
}

HRESULT invokeMethod(IDispatch* object, const wchar_t* name, Variant* arguments, size_t count, Variant* result) {
  if (!object) return E_POINTER;
  DISPID member = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(found)) return found;
  // IDispatch takes the arguments last first; the copies share the
  // callers' values, which keep owning them.
  std::vector<VARIANT> reversed(count);
  // With three arguments, the array holds the third, then the second, then the first.
  for (size_t i = 0; i < count; ++i) reversed[i] = arguments[count - 1 - i].value();
  DISPPARAMS params = {};
  params.rgvarg = reversed.data();
  params.cArgs = static_cast<UINT>(count);
  return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                        result ? result->put() : nullptr, nullptr, nullptr);
}

}  // namespace zul::win32
