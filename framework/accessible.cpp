#include "framework/accessible.h"

#include <oleacc.h>
#include <oleidl.h>
#include <servprov.h>

#include <initializer_list>

#include "framework/application.h"
#include "framework/control.h"
#include "framework/system_library.h"

namespace fw {
namespace {

// The functions an answer takes, from the system folder. oleacc.dll is no
// known DLL: imported, or loaded by its bare name, a copy planted beside the
// setup would run in it. ole32 and oleaut32 come from the same place; oleacc
// loads them anyway. oleacc is not loaded before a reader asks.
struct AccessibilityLibraries {
  AccessibilityLibraries() {
    coInitializeEx = ole32.Function<decltype(coInitializeEx)>("CoInitializeEx");
    sysAllocStringLen = oleaut32.Function<decltype(sysAllocStringLen)>("SysAllocStringLen");
    createStdAccessibleObject = oleacc.Function<decltype(createStdAccessibleObject)>("CreateStdAccessibleObject");
    lresultFromObject = oleacc.Function<decltype(lresultFromObject)>("LresultFromObject");
    // The object is handed to another process through COM, which the thread
    // that owns the windows must have joined as a single-threaded apartment:
    // the reader's calls then come in through the message loop, one at a
    // time. A thread that something else made multi-threaded would take them
    // on COM's threads, beside the windows': no answer then, the system's.
    apartment = coInitializeEx && SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  bool Available() const { return apartment && sysAllocStringLen && createStdAccessibleObject && lresultFromObject; }

  SystemLibrary ole32{L"ole32.dll"};
  SystemLibrary oleaut32{L"oleaut32.dll"};
  SystemLibrary oleacc{L"oleacc.dll"};
  decltype(&::CoInitializeEx) coInitializeEx = nullptr;
  decltype(&::SysAllocStringLen) sysAllocStringLen = nullptr;
  decltype(&::CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
  decltype(&::LresultFromObject) lresultFromObject = nullptr;
  bool apartment = false;
};

const AccessibilityLibraries& Libraries() {
  // Reached on the windows' thread only: WM_GETOBJECT comes to it. Never
  // freed: objects handed out run oleacc's code until the process ends.
  static const AccessibilityLibraries& libraries = *new AccessibilityLibraries;
  return libraries;
}

// Interfaces and a service of oleacc's that the headers declare but no import
// library the setup links defines.
constexpr GUID kIAccIdentity = {0x7852b78d, 0x1cfd, 0x41c1, {0xa6, 0x15, 0x9c, 0x0c, 0x85, 0x96, 0x0b, 0x5f}};
constexpr GUID kIsOleaccProxy = {0x902697fa, 0x80e4, 0x4560, {0x80, 0x2a, 0xa1, 0x3f, 0x22, 0xa6, 0x47, 0x09}};

// The object itself rather than a child: readers name it CHILDID_SELF, or
// leave the variant empty, which oleacc takes as the same.
bool IsSelf(const VARIANT& child) { return child.vt == VT_EMPTY || (child.vt == VT_I4 && child.lVal == CHILDID_SELF); }

// `text`, 8-bit in the system's code page, as a string a reader frees.
HRESULT ToBstr(const String& text, BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  const int length = static_cast<int>(text.size());
  const int wide = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, nullptr, 0);
  *result = Libraries().sysAllocStringLen(nullptr, static_cast<UINT>(wide));
  if (!*result) return E_OUTOFMEMORY;
  ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, *result, wide);
  return S_OK;
}

// The client area of one of our windows: the system's standard object for it,
// with the control's own role, states, name and value. Readers in other
// processes reach it through COM; their calls come in on the windows' thread.
//
// What ties the object to its window (IOleWindow, its window; IAccIdentity,
// the window, object and child it stands for; IServiceProvider, which UI
// Automation's bridge asks whether it wraps oleacc's proxy) is the standard
// object's answer, offered where the standard object offers it. Each is an
// interface of this object that passes the calls on, not the standard
// object's own: asked back for IAccessible, that one would give itself, a
// bare pane, where this object is the reader's.
class ClientObject final : public IAccessible,
                           public IEnumVARIANT,
                           public IOleWindow,
                           public IAccIdentity,
                           public IServiceProvider {
 public:
  explicit ClientObject(HWND window) : window_(window) {}
  ClientObject(const ClientObject&) = delete;
  ClientObject& operator=(const ClientObject&) = delete;

  // Takes the system's object for the window, and what it offers to tie it
  // to the window; false when there is none.
  bool TakeStandardObject() {
    if (FAILED(Libraries().createStdAccessibleObject(window_, OBJID_CLIENT, __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&standard_))))
      return false;
    standard_->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&standardWindow_));
    standard_->QueryInterface(kIAccIdentity, reinterpret_cast<void**>(&standardIdentity_));
    standard_->QueryInterface(__uuidof(IServiceProvider), reinterpret_cast<void**>(&standardServices_));
    return true;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
    } else if (iid == __uuidof(IEnumVARIANT) && Children()) {
      // A reader lists a dialog's children through this to read its texts.
      // Ours, not the system object's: asked back for IAccessible, that one
      // would give itself, not this object.
      *object = static_cast<IEnumVARIANT*>(this);
    } else if (iid == __uuidof(IOleWindow) && standardWindow_) {
      *object = static_cast<IOleWindow*>(this);
    } else if (iid == kIAccIdentity && standardIdentity_) {
      *object = static_cast<IAccIdentity*>(this);
    } else if (iid == __uuidof(IServiceProvider) && standardServices_) {
      *object = static_cast<IServiceProvider*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // Readers call the object's methods directly; scripting through IDispatch is not offered.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const AccessibleFacts facts = Facts();
    if (!IsSelf(child) || !facts.NamedBy) return standard_->get_accName(child, name);
    return ToBstr(facts.NamedBy->Caption(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const TControl* control = Control();
    if (!IsSelf(child) || !control || !control->Accessible().CaptionIsValue)
      return standard_->get_accValue(child, value);
    return ToBstr(control->Caption(), value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const AccessibleFacts facts = Facts();
    if (!IsSelf(child) || facts.Role == 0) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = facts.Role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT result = standard_->get_accState(child, state);
    if (FAILED(result) || !IsSelf(child) || state->vt != VT_I4) return result;
    const AccessibleFacts facts = Facts();
    state->lVal |= facts.State;
    if (!facts.TakesFocus) state->lVal &= ~STATE_SYSTEM_FOCUSABLE;
    // Not on the screen while its parent is hidden, as the gauge in the
    // progress box off the copy page.
    if (!::IsWindowVisible(window_)) state->lVal |= STATE_SYSTEM_INVISIBLE;
    return result;
  }

  // The children, as the system's object lists them, with the place reached
  // counted, so that a copy can start where this list stands.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override {
    ULONG got = 0;
    const HRESULT result = children_->Next(count, children, &got);
    if (SUCCEEDED(result)) position_ += got;
    if (fetched) *fetched = got;
    return result;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const HRESULT result = children_->Skip(count);
    // S_FALSE: fewer were left than skipped; the list stands at its end.
    if (result == S_OK) position_ += count;
    if (result == S_FALSE) position_ = EndOfList();
    return result;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return children_->Reset();
  }
  // A copy that is ours too, at the same place: the system's copy, asked for
  // IAccessible, would give the system's object, which reads as a bare pane.
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    auto* clone = new ClientObject(window_);
    HRESULT result = E_FAIL;
    if (clone->TakeStandardObject() && clone->Children()) {
      result = clone->children_->Reset();
      if (SUCCEEDED(result) && position_ != 0) result = clone->Skip(position_);
    }
    if (SUCCEEDED(result)) {
      *copy = static_cast<IEnumVARIANT*>(clone);
      return S_OK;
    }
    clone->Release();
    return FAILED(result) ? result : E_FAIL;
  }

  // The window, and the identity of the object and its children, as the
  // standard object gives them.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override { return standardWindow_->GetWindow(window); }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override {
    return standardWindow_->ContextSensitiveHelp(enter);
  }
  HRESULT STDMETHODCALLTYPE GetIdentityString(DWORD child, BYTE** identity, DWORD* length) override {
    return standardIdentity_->GetIdentityString(child, identity, length);
  }
  // A service whose answer is the object itself (IAccessible, or the sign
  // that it is oleacc's proxy, which it wraps) is this object; any other is
  // the standard object's.
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** object) override {
    if (service == __uuidof(IAccessible) || service == kIsOleaccProxy) return QueryInterface(iid, object);
    return standardServices_->QueryService(service, iid, object);
  }

  // Everything else is the system's answer for the window.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return standard_->get_accHelp(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
    return standard_->get_accKeyboardShortcut(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override {
    return standard_->get_accDefaultAction(child, text);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~ClientObject() {
    for (IUnknown* held :
         std::initializer_list<IUnknown*>{children_, standardWindow_, standardIdentity_, standardServices_, standard_})
      if (held) held->Release();
  }

  // The system object's list of the children, taken when first asked for.
  bool Children() {
    if (!children_) standard_->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&children_));
    return children_ != nullptr;
  }

  // Where a list stands once it has run out.
  ULONG EndOfList() const {
    LONG count = 0;
    return SUCCEEDED(standard_->get_accChildCount(&count)) && count > 0 ? static_cast<ULONG>(count) : 0;
  }

  // The control, while its window lives; a reader may keep the object longer.
  const TControl* Control() const { return TControl::FromHandle(window_); }
  AccessibleFacts Facts() const {
    const TControl* control = Control();
    return control ? control->Accessible() : AccessibleFacts{};
  }
  HWND window_;
  IAccessible* standard_ = nullptr;
  IOleWindow* standardWindow_ = nullptr;
  IAccIdentity* standardIdentity_ = nullptr;
  IServiceProvider* standardServices_ = nullptr;
  IEnumVARIANT* children_ = nullptr;
  // How far Next and Skip have gone through children_.
  ULONG position_ = 0;
  LONG references_ = 1;
};

}  // namespace

LRESULT AnswerClientObjectRequest(HWND window, WPARAM flags) {
  const AccessibilityLibraries& libraries = Libraries();
  if (!libraries.Available()) return 0;
  auto* object = new ClientObject(window);
  LRESULT reference = 0;
  if (object->TakeStandardObject())
    reference = libraries.lresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible*>(object));
  // The reference holds the object now; ours goes.
  object->Release();
  return reference > 0 ? reference : 0;
}

void RaiseNameChange(HWND window) { ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF); }

void RaiseValueChange(HWND window) { ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF); }

}  // namespace fw
