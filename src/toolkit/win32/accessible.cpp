/*
 * Serves an IAccessible for a host window's client area, with oleacc.dll loaded on first use for
 * the two functions it needs. Children use flat child ids: 1 to N are the host's shown controls,
 * and ids past N name the accessible elements of each shown control in the same order. Most
 * methods first resolve the child VARIANT to a control and an element number, failing with
 * RPC_E_DISCONNECTED once the window has no HostWindow. They then read the control's accessible
 * data and widen GBK text into BSTRs. Default actions are posted to the host's port, not run
 * inside the COM call.
 */
#include "toolkit/win32/accessible.h"

#include <oleacc.h>

#include <string>
#include <vector>

#include "platform/win32/system_library.h"
#include "platform/win32/wide.h"
#include "toolkit/control.h"
#include "toolkit/host.h"
#include "toolkit/win32/host_window.h"

namespace zul::toolkit::win32 {
namespace {

// Value of the window's flags property for which the window itself reports the dialog role instead
// of the client role.
constexpr LONG kMessageBoxFlag = 3;
// Returned whenever HostWindow::of no longer finds a host for the window.
constexpr HRESULT kDisconnected = RPC_E_DISCONNECTED;

// oleacc.dll is not a known DLL: loaded from the system folder on first use.
struct Oleacc {
  // Both pointers stay null unless both exports resolve, and callers test the one they use before
  // calling it.
  decltype(&LresultFromObject) lresultFromObject = nullptr;
  decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
};
const Oleacc& oleacc() {
  // Runs once, inside a function-local static initializer. A missing library leaves both pointers
  // null, and a missing export resets both.
  static const Oleacc loaded = [] {
    Oleacc o;
    const HMODULE m = zul::win32::loadSystemLibrary(L"oleacc.dll");  // kept for the process
    if (m && !(zul::win32::resolveExport(m, "LresultFromObject", o.lresultFromObject) &&
               zul::win32::resolveExport(m, "CreateStdAccessibleObject", o.createStdAccessibleObject))) {
      o = {};
    }
    return o;
  }();
  return loaded;
}

// Both button roles share the push-button role, and any value the switch does not name falls back
// to the client role.
LONG roleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::kStaticText:
      return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::kGraphic:
      return ROLE_SYSTEM_GRAPHIC;
    case AccessibleRole::kGrouping:
      return ROLE_SYSTEM_GROUPING;
    case AccessibleRole::kPushButton:
    case AccessibleRole::kTitleBarButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::kCheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::kProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case AccessibleRole::kList:
      return ROLE_SYSTEM_LIST;
    case AccessibleRole::kListItem:
      return ROLE_SYSTEM_LISTITEM;
    case AccessibleRole::kScrollBar:
      return ROLE_SYSTEM_SCROLLBAR;
    case AccessibleRole::kEditableText:
      return ROLE_SYSTEM_TEXT;
    case AccessibleRole::kMenuItem:
      return ROLE_SYSTEM_MENUITEM;
    case AccessibleRole::kSeparator:
      return ROLE_SYSTEM_SEPARATOR;
  }
  return ROLE_SYSTEM_CLIENT;
}

// Helper for the string getters. An empty value gives S_FALSE with a null BSTR rather than an
// empty string, and a failed allocation gives E_OUTOFMEMORY.
HRESULT text(const std::wstring& value, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (value.empty()) return S_FALSE;
  *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// GBK text is widened first; an empty result takes the S_FALSE path above.
HRESULT text(const Text& gbk, BSTR* out) { return text(zul::win32::toWide(gbk), out); }

// Keeps only the HWND and looks the host up again on each call, so methods that go through resolve
// return kDisconnected once the host is gone.
class ClientAccessible final : public IAccessible {
 public:
  explicit ClientAccessible(HWND window) : window_(window) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // One object answers for IUnknown, IDispatch and IAccessible, all through the IAccessible
    // pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  // refs_ starts at 1, so the creator holds the first reference, and the Release that brings the
  // count to zero deletes the object.
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: the interface is reached through its vtable only.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // No type information is offered, so IDispatch reports a count of zero and E_NOTIMPL for name
    // lookup and Invoke.
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    // The parent is the standard window object that oleacc builds for the same HWND; without
    // oleacc there is no parent and the call gives S_FALSE.
    if (!oleacc().createStdAccessibleObject) return S_FALSE;
    return oleacc().createStdAccessibleObject(window_, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    HostWindow* hw = HostWindow::of(window_);
    if (!hw) return kDisconnected;
    *count = childCount(hw->host());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    Control* c = nullptr;
    int element = 0;
    // A control or element id gives S_FALSE with no IDispatch, meaning the caller keeps using the
    // child id. CHILDID_SELF resolves to no control and so gives E_INVALIDARG.
    const HRESULT hr = resolve(child, &c, &element);
    // The controls are simple elements, addressed by child id.
    return FAILED(hr) ? hr : (c ? S_FALSE : E_INVALIDARG);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    if (!c) {
      // The window's own name is its title. The buffer holds length + 1 for the terminator and is
      // then cut to the count GetWindowTextW copied, so a title that shrank in between leaves no
      // padding.
      const int length = GetWindowTextLengthW(window_);
      std::wstring title(static_cast<size_t>(length) + 1, L'\0');
      title.resize(static_cast<size_t>(GetWindowTextW(window_, title.data(), length + 1)));
      return text(title, out);
    }
    // An element reports its own name, and a whole control its accessible name.
    return text(element ? c->accessibleElement(element).name : c->accessibleName(), out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    // Only whole controls have a value or a description; the window and elements give S_FALSE with
    // a null BSTR.
    return text(c && !element ? c->accessibleValue() : Text(), out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    return text(c && !element ? c->tooltip() : Text(), out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    VariantInit(out);
    out->vt = VT_I4;
    if (c) {
      out->lVal = roleOf(element ? c->accessibleElement(element).role : c->accessibleRole());
    } else {
      // The property is read back as a pointer-sized integer, and only kMessageBoxFlag turns the
      // window's role into a dialog.
      const auto flags = reinterpret_cast<LONG_PTR>(GetPropW(window_, kFlagsProperty));
      out->lVal = flags == kMessageBoxFlag ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    VariantInit(out);
    out->vt = VT_I4;
    if (c && element) {
      out->lVal = elementStateOf(*c, c->accessibleElement(element));
    } else {
      // The conditional binds looser than "|", so STATE_SYSTEM_FOCUSABLE is added only in the
      // window branch, next to FOCUSED when the window is in the foreground.
      out->lVal = c ? stateOf(*c) : (GetForegroundWindow() == window_ ? STATE_SYSTEM_FOCUSED : 0) | STATE_SYSTEM_FOCUSABLE;
    }
    return S_OK;
  }
  // Help is always empty, so this always gives S_FALSE with a null BSTR.
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return text(std::wstring(), out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    const Text key = c && !element ? c->mnemonic() : Text();
    // A mnemonic "s" becomes "Alt+S". Only ASCII letters are upper-cased, and other bytes pass
    // through to the widening step unchanged.
    return text(key.empty() ? Text() : "Alt+" + asciiUpper(key), out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    HostWindow* hw = HostWindow::of(window_);
    if (!hw) return kDisconnected;
    // idOf gives a positive id only when the focused control is shown. Otherwise the window is
    // reported when it is in the foreground, and VT_EMPTY with S_FALSE when nothing here has the
    // focus.
    const LONG id = idOf(hw->host().focused());
    if (id > 0) {
      out->vt = VT_I4;
      out->lVal = id;
    } else if (GetForegroundWindow() == window_) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
    }
    return out->vt == VT_EMPTY ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    // No selection is ever reported.
    if (out) VariantInit(out);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    if (c && element) return text(c->accessibleElement(element).defaultAction, out);
    return text(c ? c->accessibleDefaultAction() : Text(), out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    // For an element, either flag selects it when its control is enabled, and TAKEFOCUS also moves
    // the focus to the control first when the control is focusable.
    if (c && element && (flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS)) && c->enabledInTree()) {
      if ((flags & SELFLAG_TAKEFOCUS) && c->focusable()) HostWindow::of(window_)->host().setFocus(c);
      c->selectElement(element);
      return S_OK;
    }
    // For a whole control, only TAKEFOCUS on an enabled, focusable control does anything. Every
    // other request, including any made on the window itself, gives S_FALSE.
    if (!c || element || !(flags & SELFLAG_TAKEFOCUS) || !c->focusable() || !c->enabledInTree()) return S_FALSE;
    HostWindow::of(window_)->host().setFocus(c);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    RECT client{};
    GetClientRect(window_, &client);
    // Control and element rectangles are in client coordinates, and the window's own box is its
    // whole client area. Only the top-left corner is mapped to the screen, because the size does
    // not change.
    const Rect r = c ? (element ? c->accessibleElement(element).rect : c->windowRect()) : Rect{0, 0, client.right, client.bottom};
    POINT corner{r.left, r.top};
    ClientToScreen(window_, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = r.width;
    *height = r.height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    HostWindow* hw = HostWindow::of(window_);
    if (!hw) return kDisconnected;
    const long count = childCount(hw->host());
    // A start that is not VT_I4 is taken as the window itself.
    const long from = start.vt == VT_I4 ? start.lVal : CHILDID_SELF;
    long to = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        // With 3 children, FIRSTCHILD from the window gives 1 and LASTCHILD gives 3. NEXT from 3
        // and PREVIOUS from 1 give 0, which becomes S_FALSE. Sibling moves run over the whole flat
        // id space, controls first and then elements.
        to = from == CHILDID_SELF && count > 0 ? 1 : 0;
        break;
      case NAVDIR_LASTCHILD:
        to = from == CHILDID_SELF ? count : 0;
        break;
      case NAVDIR_NEXT:
        to = from > 0 && from < count ? from + 1 : 0;
        break;
      case NAVDIR_PREVIOUS:
        to = from > 1 ? from - 1 : 0;
        break;
      default:
        return E_NOTIMPL;
    }
    if (to <= 0) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = to;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    HostWindow* hw = HostWindow::of(window_);
    if (!hw) return kDisconnected;
    POINT p{x, y};
    ScreenToClient(window_, &p);
    RECT client{};
    GetClientRect(window_, &client);
    // A point outside the client area gives S_FALSE with VT_EMPTY.
    if (!PtInRect(&client, p)) return S_FALSE;
    out->vt = VT_I4;
    Control* hit = hw->host().controlAt({p.x, p.y});
    // A point on no control gives CHILDID_SELF through idOf. On a control, the first element that
    // is not offscreen and contains the point replaces the control's id.
    out->lVal = idOf(hit);
    for (int e = 1; hit && e <= hit->accessibleElementCount(); ++e) {
      const AccessibleElement element = hit->accessibleElement(e);
      if (!(element.states & kAccessibleOffscreen) && element.rect.contains(Point{p.x, p.y})) {
        out->lVal = elementId(hw->host(), *hit, e);
        break;
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    // Gives DISP_E_MEMBERNOTFOUND for the window itself and for any child whose default action
    // text is empty.
    if (!c || (element ? c->accessibleElement(element).defaultAction : c->accessibleDefaultAction()).empty()) {
      return DISP_E_MEMBERNOTFOUND;
    }
    // Run after the call returns: the action may open a modal message box.
    Host& host = HostWindow::of(window_)->host();
    // host.alive checks the captured control pointer again when the posted task runs, because the
    // control may be destroyed between this call and the task.
    host.port().post([&host, c, element] {
      if (!host.alive(c)) return;
      if (element) {
        c->doElementDefaultAction(element);
      } else {
        c->doDefaultAction();
      }
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    Control* c = nullptr;
    int element = 0;
    const HRESULT hr = resolve(child, &c, &element);
    if (FAILED(hr)) return hr;
    if (!c || element) return E_NOTIMPL;
    // A null BSTR counts as an empty value. The text is narrowed to GBK, and a refusal by the
    // control becomes E_ACCESSDENIED.
    const std::wstring wide = value ? std::wstring(value, SysStringLen(value)) : std::wstring();
    return c->setAccessibleValue(zul::win32::fromWide(wide)) ? S_OK : E_ACCESSDENIED;
  }

 private:
  // The control a child id names (null for the window itself) and, for an
  // element, its number within the control. Child ids count the shown
  // controls first, then the elements of each of them in the same order.
  HRESULT resolve(const VARIANT& child, Control** out, int* element) const {
    *out = nullptr;
    *element = 0;
    HostWindow* hw = HostWindow::of(window_);
    if (!hw) return kDisconnected;
    // Only VT_I4 ids are understood, and CHILDID_SELF resolves to the window with no control.
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return S_OK;
    const std::vector<Control*> shown = hw->host().shownControls();
    // Any other id below 1 is rejected.
    if (child.lVal < 1) return E_INVALIDARG;
    if (static_cast<size_t>(child.lVal) <= shown.size()) {
      *out = shown[static_cast<size_t>(child.lVal) - 1];
      return S_OK;
    }
    // For example, take 2 shown controls with 3 and 1 elements. Ids 1 and 2 are the controls, ids
    // 3 to 5 are elements 1 to 3 of the first control, id 6 is element 1 of the second, and id 7
    // gives E_INVALIDARG.
    long id = static_cast<long>(shown.size());
    for (Control* c : shown) {
      const int count = c->accessibleElementCount();
      if (child.lVal <= id + count) {
        *out = c;
        *element = static_cast<int>(child.lVal - id);
        return S_OK;
      }
      id += count;
    }
    return E_INVALIDARG;
  }
  static long childCount(const Host& host) {
    const std::vector<Control*> shown = host.shownControls();
    long count = static_cast<long>(shown.size());
    for (const Control* c : shown) count += c->accessibleElementCount();
    return count;
  }
  // The reverse of resolve's element branch. A control that is not among the shown ones gives
  // CHILDID_SELF.
  static LONG elementId(const Host& host, const Control& control, int element) {
    const std::vector<Control*> shown = host.shownControls();
    LONG id = static_cast<LONG>(shown.size());
    for (const Control* c : shown) {
      if (c == &control) return id + element;
      id += c->accessibleElementCount();
    }
    return CHILDID_SELF;
  }
  // Every element is selectable and focusable, and it is unavailable exactly when its owning
  // control is not enabled in the tree.
  LONG elementStateOf(const Control& c, const AccessibleElement& e) const {
    LONG state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (!c.enabledInTree()) state |= STATE_SYSTEM_UNAVAILABLE;
    if (e.states & kAccessibleChecked) state |= STATE_SYSTEM_CHECKED;
    if (e.states & kAccessibleSelected) state |= STATE_SYSTEM_SELECTED;
    if (e.states & kAccessibleFocusedElement) state |= STATE_SYSTEM_FOCUSED;
    if (e.states & kAccessibleOffscreen) state |= STATE_SYSTEM_OFFSCREEN;
    return state;
  }
  // Only shown controls have ids. A null control, a hidden control or a lost host all map to
  // CHILDID_SELF.
  LONG idOf(const Control* c) const {
    HostWindow* hw = HostWindow::of(window_);
    if (!hw || !c) return CHILDID_SELF;
    const std::vector<Control*> shown = hw->host().shownControls();
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == c) return static_cast<LONG>(i + 1);
    }
    return CHILDID_SELF;
  }
  // Toolkit state bits map one to one onto MSAA bits, and static text is read-only even when the
  // control's own states do not say so.
  LONG stateOf(const Control& c) const {
    LONG state = 0;
    const uint32_t own = c.accessibleStates();
    if (!c.enabledInTree()) state |= STATE_SYSTEM_UNAVAILABLE;
    if (c.focusable()) state |= STATE_SYSTEM_FOCUSABLE;
    if (HostWindow::of(window_)->host().focused() == &c) state |= STATE_SYSTEM_FOCUSED;
    if (!c.shown()) state |= STATE_SYSTEM_INVISIBLE;
    if (own & kAccessibleChecked) state |= STATE_SYSTEM_CHECKED;
    if (own & kAccessiblePressed) state |= STATE_SYSTEM_PRESSED;
    if (own & kAccessibleHot) state |= STATE_SYSTEM_HOTTRACKED;
    if (own & kAccessibleReadOnly) state |= STATE_SYSTEM_READONLY;
    if (own & kAccessibleProtected) state |= STATE_SYSTEM_PROTECTED;
    if (c.accessibleRole() == AccessibleRole::kStaticText) state |= STATE_SYSTEM_READONLY;
    return state;
  }
  static Text asciiUpper(Text s) {
    for (char& ch : s) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return s;
  }

  // The creator's reference; Release deletes the object when the count reaches zero.
  LONG refs_ = 1;
  HWND window_;
};

}  // namespace

// Windows without a HostWindow get no object.
IAccessible* createClientAccessible(HWND window) {
  if (!HostWindow::of(window)) return nullptr;
  return new ClientAccessible(window);
}

LRESULT accessibleClientObject(HWND window, WPARAM wParam) {
  // Without oleacc, no object is made and 0 is returned.
  if (!oleacc().lresultFromObject) return 0;
  IAccessible* object = createClientAccessible(window);
  if (!object) return 0;
  const LRESULT result = oleacc().lresultFromObject(__uuidof(IAccessible), wParam, object);
  // LresultFromObject takes its own reference to the object, so the creator's reference is
  // released whatever the result.
  object->Release();
  return result;
}

}  // namespace zul::toolkit::win32
