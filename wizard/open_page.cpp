#include "wizard/open_page.h"

#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include "framework/apartment.h"
#include "framework/application.h"
#include "framework/handles.h"

namespace {

// The shell's desktop windows, and the service that names a view's browser.
constexpr CLSID kShellWindows = {0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
constexpr GUID kTopLevelBrowser = {0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};

// One reference to a COM object, released when it goes.
template <class Interface>
class ComReference {
 public:
  ComReference() = default;
  ~ComReference() {
    if (object_) object_->Release();
  }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;

  Interface* operator->() const { return object_; }
  // Where a call puts the reference it gives.
  Interface** Out() { return &object_; }
  void** OutAsVoid() { return reinterpret_cast<void**>(&object_); }

  // The same object as `Other`; an empty reference when it has no such interface.
  template <class Other>
  HRESULT As(ComReference<Other>& other) const {
    return object_ ? object_->QueryInterface(__uuidof(Other), other.OutAsVoid()) : E_POINTER;
  }

 private:
  Interface* object_ = nullptr;
};

// The longest address a browser takes, in characters.
constexpr int kLongestAddress = 2083;

// A string as COM passes it (a BSTR: its length in bytes just before its
// first character, and a zero after it), held here rather than allocated:
// the one string this call passes, read by the shell in its own process.
struct AddressString {
  DWORD bytes = 0;
  wchar_t text[kLongestAddress + 1] = {};
};

// `address`, 8-bit in the system's code page, as a COM string; false when it
// is longer than any browser takes.
bool ToAddressString(const fw::String& address, AddressString& wide) {
  const int length =
      ::MultiByteToWideChar(CP_ACP, 0, address.c_str(), static_cast<int>(address.size()), wide.text, kLongestAddress);
  if (length <= 0) return false;
  wide.text[length] = L'\0';
  wide.bytes = static_cast<DWORD>(length) * sizeof(wchar_t);
  return true;
}

// Asks the desktop shell, through the shell's automation of its desktop
// window's view, to open `address`: what it starts runs in its process, at
// its level. Whichever server the system has for the shell windows will do,
// in this process or the desktop shell's own.
HRESULT OpenThroughDesktopShell(const fw::String& address) {
  static AddressString file;
  if (!ToAddressString(address, file)) return E_INVALIDARG;
  if (!fw::JoinSingleThreadedApartment()) return CO_E_NOTINITIALIZED;
  // Every object on the way, released together at the end; each step runs
  // once the one before it succeeded.
  struct {
    ComReference<IShellWindows> windows;
    ComReference<IDispatch> desktop;
    ComReference<IServiceProvider> services;
    ComReference<IShellBrowser> browser;
    ComReference<IShellView> view;
    ComReference<IDispatch> background;
    ComReference<IShellFolderViewDual> folderView;
    ComReference<IDispatch> application;
    ComReference<IShellDispatch2> shell;
  } on;
  VARIANT desktopLocation{};
  desktopLocation.vt = VT_I4;
  desktopLocation.lVal = CSIDL_DESKTOP;
  VARIANT none{};
  // No operation: the address's default verb, which opens it.
  VARIANT show{};
  show.vt = VT_I4;
  show.lVal = SW_SHOWNORMAL;
  long desktopWindow = 0;
  HRESULT result = fw::CreateComObject(kShellWindows, CLSCTX_ALL, __uuidof(IShellWindows), on.windows.OutAsVoid());
  if (SUCCEEDED(result))
    result = on.windows->FindWindowSW(&desktopLocation, &none, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                                      on.desktop.Out());
  // S_FALSE, and no object, when the shell has no desktop window.
  if (result == S_FALSE) result = E_FAIL;
  if (SUCCEEDED(result)) result = on.desktop.As(on.services);
  if (SUCCEEDED(result))
    result = on.services->QueryService(kTopLevelBrowser, __uuidof(IShellBrowser), on.browser.OutAsVoid());
  if (SUCCEEDED(result)) result = on.browser->QueryActiveShellView(on.view.Out());
  if (SUCCEEDED(result))
    result = on.view->GetItemObject(SVGIO_BACKGROUND, __uuidof(IDispatch), on.background.OutAsVoid());
  if (SUCCEEDED(result)) result = on.background.As(on.folderView);
  if (SUCCEEDED(result)) result = on.folderView->get_Application(on.application.Out());
  if (SUCCEEDED(result)) result = on.application.As(on.shell);
  if (SUCCEEDED(result)) result = on.shell->ShellExecute(file.text, none, none, none, show);
  return result;
}

}  // namespace

bool ProcessIsElevated() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  const fw::UniqueHandle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof(elevation), &size)) return false;
  return elevation.TokenIsElevated != 0;
}

void OpenPageAtUserLevel(const fw::String& address) {
  if (!ProcessIsElevated()) {
    // As the shell's documentation asks, with COM started on this thread.
    (void)fw::JoinSingleThreadedApartment();
    ::ShellExecuteA(fw::Application.Handle(), "open", address.c_str(), "", "", SW_SHOWNORMAL);
    return;
  }
  if (SUCCEEDED(OpenThroughDesktopShell(address))) return;
  // Never a browser with this process's rights: the user opens it.
  fw::Application.MessageBox((fw::String(kAddressNotOpenedText) + address).c_str(), fw::Application.Title(),
                             MB_OK | MB_ICONWARNING);
}
