#include "tests/support/screen_reader.h"

#include <oleacc.h>
#include <oleidl.h>
#include <psapi.h>
#include <servprov.h>

#include <algorithm>
#include <cctype>

#include "framework/handles.h"
#include "tests/support/windows_under_test.h"

namespace testing_support {
namespace {

// Releases a COM interface when it goes.
template <class Interface>
struct ComRef {
  Interface* p = nullptr;
  ~ComRef() {
    if (p) p->Release();
  }
};

// Takes a string a server handed over, and frees it.
std::string Take(BSTR text) {
  if (!text) return "";
  const int length = static_cast<int>(::SysStringLen(text));
  std::string narrow(static_cast<size_t>(length) * 2 + 1, '\0');
  narrow.resize(static_cast<size_t>(
      ::WideCharToMultiByte(CP_ACP, 0, text, length, &narrow[0], static_cast<int>(narrow.size()), nullptr, nullptr)));
  ::SysFreeString(text);
  return narrow;
}

ObjectReading Read(IAccessible* object, VARIANT child) {
  ObjectReading reading;
  reading.found = true;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(child, &text))) reading.name = Take(text);
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(child, &text))) reading.value = Take(text);
  text = nullptr;
  if (SUCCEEDED(object->get_accKeyboardShortcut(child, &text))) reading.shortcut = Take(text);
  VARIANT answer;
  ::VariantInit(&answer);
  if (SUCCEEDED(object->get_accRole(child, &answer)) && answer.vt == VT_I4) reading.role = answer.lVal;
  ::VariantClear(&answer);
  if (SUCCEEDED(object->get_accState(child, &answer)) && answer.vt == VT_I4) reading.state = answer.lVal;
  ::VariantClear(&answer);
  return reading;
}

// The window of a listed child that is a window's object, null for any
// other; the variant is cleared.
HWND TakeWindowOfChild(VARIANT& child) {
  HWND found = nullptr;
  if (child.vt == VT_DISPATCH && child.pdispVal) {
    ComRef<IAccessible> accessible;
    if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&accessible.p))))
      ::WindowFromAccessibleObject(accessible.p, &found);
  }
  ::VariantClear(&child);
  return found;
}

VARIANT Self() {
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

constexpr GUID kIAccIdentity = {0x7852b78d, 0x1cfd, 0x41c1, {0xa6, 0x15, 0x9c, 0x0c, 0x85, 0x96, 0x0b, 0x5f}};
constexpr GUID kIsOleaccProxy = {0x902697fa, 0x80e4, 0x4560, {0x80, 0x2a, 0xa1, 0x3f, 0x22, 0xa6, 0x47, 0x09}};

ObjectTies TiesOf(IAccessible* object) {
  ObjectTies ties;
  ComRef<IOleWindow> window;
  if (SUCCEEDED(object->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&window.p))) && window.p) {
    ties.window = true;
    window.p->GetWindow(&ties.windowNamed);
    ties.roleThroughWindow = RoleAskedBack(window.p);
  }
  ComRef<IServiceProvider> services;
  if (SUCCEEDED(object->QueryInterface(__uuidof(IServiceProvider), reinterpret_cast<void**>(&services.p))) &&
      services.p) {
    ties.services = true;
    ComRef<IUnknown> proxy;
    ties.proxyService =
        services.p->QueryService(kIsOleaccProxy, __uuidof(IUnknown), reinterpret_cast<void**>(&proxy.p));
    if (SUCCEEDED(ties.proxyService) && proxy.p) ties.roleThroughService = RoleAskedBack(proxy.p);
  }
  ComRef<IAccIdentity> identity;
  if (SUCCEEDED(object->QueryInterface(kIAccIdentity, reinterpret_cast<void**>(&identity.p))) && identity.p) {
    ties.identity = true;
    BYTE* text = nullptr;
    DWORD length = 0;
    if (SUCCEEDED(identity.p->GetIdentityString(CHILDID_SELF, &text, &length)) && text)
      ties.identityString.assign(text, text + length);
    ::CoTaskMemFree(text);
    ties.roleThroughIdentity = RoleAskedBack(identity.p);
  }
  return ties;
}

EventRecorder* recorder = nullptr;

}  // namespace

// The role of the object that `from` leads to when asked for IAccessible, or 0.
LONG RoleAskedBack(IUnknown* from) {
  ComRef<IAccessible> object;
  if (FAILED(from->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object.p))) || !object.p) return 0;
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  ::VariantInit(&role);
  const LONG found = SUCCEEDED(object.p->get_accRole(self, &role)) && role.vt == VT_I4 ? role.lVal : 0;
  ::VariantClear(&role);
  return found;
}

ComApartment::ComApartment() : joined_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
ComApartment::~ComApartment() {
  if (joined_) ::CoUninitialize();
}

ObjectReading ReadClientObject(HWND window) {
  ComRef<IAccessible> object;
  // The interface's own id: the import library's IID_IAccessible is data that
  // oleacc.dll exports, not the GUID.
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object.p))) ||
      !object.p)
    return {};
  return Read(object.p, Self());
}

ObjectTies TiesOfClientObject(HWND window) {
  ComRef<IAccessible> object;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object.p))) ||
      !object.p)
    return {};
  return TiesOf(object.p);
}

ObjectTies TiesOfStandardObject(HWND window) {
  ComRef<IAccessible> object;
  if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&object.p))) ||
      !object.p)
    return {};
  return TiesOf(object.p);
}

std::vector<HWND> ChildWindowsOfClientObject(HWND window) {
  std::vector<HWND> windows;
  ComRef<IAccessible> object;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object.p))) ||
      !object.p)
    return windows;
  LONG count = 0;
  if (FAILED(object.p->get_accChildCount(&count)) || count <= 0) return windows;
  std::vector<VARIANT> children(static_cast<size_t>(count));
  LONG obtained = 0;
  if (FAILED(::AccessibleChildren(object.p, 0, count, children.data(), &obtained))) return windows;
  for (LONG i = 0; i < obtained; ++i) windows.push_back(TakeWindowOfChild(children[static_cast<size_t>(i)]));
  return windows;
}

ClonedChildList CloneChildListAfterFirst(HWND window) {
  ClonedChildList reading;
  ComRef<IAccessible> object;
  ComRef<IEnumVARIANT> list;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object.p))) ||
      FAILED(object.p->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&list.p))))
    return reading;
  VARIANT first;
  ::VariantInit(&first);
  ULONG fetched = 0;
  if (list.p->Next(1, &first, &fetched) != S_OK) return reading;
  reading.first = TakeWindowOfChild(first);
  ComRef<IEnumVARIANT> copy;
  reading.answer = list.p->Clone(&copy.p);
  if (FAILED(reading.answer) || !copy.p) return reading;
  ComRef<IAccessible> copyObject;
  if (SUCCEEDED(copy.p->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&copyObject.p))))
    reading.role = Read(copyObject.p, Self()).role;
  VARIANT child;
  ::VariantInit(&child);
  while (copy.p->Next(1, &child, &fetched) == S_OK && fetched == 1) reading.rest.push_back(TakeWindowOfChild(child));
  return reading;
}

EventRecorder::EventRecorder(DWORD processId) {
  recorder = this;
  hook_ = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, &EventRecorder::Callback, processId,
                            0, WINEVENT_OUTOFCONTEXT);
}

EventRecorder::~EventRecorder() {
  if (hook_) ::UnhookWinEvent(hook_);
  recorder = nullptr;
}

std::vector<RecordedEvent> EventRecorder::On(HWND window, DWORD event) const {
  std::vector<RecordedEvent> found;
  for (const RecordedEvent& e : events_)
    if (e.window == window && e.event == event && e.object == OBJID_CLIENT) found.push_back(e);
  return found;
}

void CALLBACK EventRecorder::Callback(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (!recorder) return;
  if (event != EVENT_OBJECT_FOCUS && event != EVENT_OBJECT_NAMECHANGE && event != EVENT_OBJECT_VALUECHANGE) return;
  recorder->events_.push_back({event, window, object, child, "", ""});
  // Reading an object lets further events in before it returns: those are
  // read after it, in the order they came, so that every reading is taken
  // no earlier than the one of the event before.
  if (recorder->reading_) return;
  recorder->reading_ = true;
  while (recorder->read_ < recorder->events_.size()) recorder->ReadObjectOf(recorder->read_++);
  recorder->reading_ = false;
}

void EventRecorder::ReadObjectOf(size_t at) {
  const RecordedEvent e = events_[at];
  if (e.event == EVENT_OBJECT_FOCUS) return;
  ComRef<IAccessible> accessible;
  VARIANT which;
  ::VariantInit(&which);
  if (FAILED(::AccessibleObjectFromEvent(e.window, static_cast<DWORD>(e.object), static_cast<DWORD>(e.child),
                                         &accessible.p, &which)) ||
      !accessible.p)
    return;
  const ObjectReading reading = Read(accessible.p, which);
  ::VariantClear(&which);
  events_[at].name = reading.name;
  events_[at].value = reading.value;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  const DWORD limit = Patient(timeoutMs);
  for (;;) {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    if (condition()) return true;
    if (::GetTickCount() - start > limit) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

std::vector<std::string> LoadedModules(DWORD processId) {
  std::vector<std::string> names;
  fw::UniqueHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return names;
  HMODULE modules[512];
  DWORD bytes = 0;
  if (::EnumProcessModules(process.Get(), modules, sizeof(modules), &bytes)) {
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
      char path[MAX_PATH] = {};
      if (!::GetModuleFileNameExA(process.Get(), modules[i], path, MAX_PATH)) continue;
      std::string name = path;
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace testing_support
