#include "framework/application.h"

#include <commctrl.h>

#include "framework/form.h"
#include "framework/list.h"
#include "framework/theme.h"
#include "framework/thread.h"

namespace fw {

TApplication Application;

String FailureMessageText(const String& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void TApplication::Initialize() {
  // The common controls load uxtheme.dll by its bare name when they first
  // draw. Where the system has no default DLL folders (Windows before 8
  // without KB2533623) that load looks beside the setup first; loaded here
  // first, from the system folder, it is the one they are given.
  Theme();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&controls);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &TApplication::WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = "TApplication";
  ::RegisterClassExA(&wc);
  // Never shown: it owns the forms and receives the worker threads' calls.
  window_.Reset(::CreateWindowExA(0, wc.lpszClassName, title_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr));
}

void TApplication::SetTitle(const char* title) {
  title_ = title;
  if (window_) ::SetWindowTextA(window_.Get(), title_.c_str());
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSynchronizeMessage) {
    CheckSynchronize();
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

void TApplication::Run(TForm& mainForm) {
  mainForm_ = &mainForm;
  mainForm.Show();
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    // A key may press a button, whose handler may fail: handled here, as a
    // click's failure is by the window procedure.
    bool used = false;
    HandleFailure(mainForm.HandleDialogKey(message, used));
    if (used) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  mainForm_ = nullptr;
}

void TApplication::Terminate() { ::PostQuitMessage(0); }

HWND TApplication::MessageBoxOwner() const {
  HWND active = ::GetActiveWindow();
  TControl* control = active ? TControl::FromHandle(active) : nullptr;
  if (control && control->AsForm()) return active;
  // The application window itself when it owns no pop-up.
  return ::GetLastActivePopup(window_.Get());
}

namespace {

// Disables this thread's enabled top-level windows but `keep`, and enables
// them again when done. The message box itself disables and re-enables its
// owner, which must be enabled again before the box goes so that it gets the
// activation back.
class ThreadWindowsDisabler {
 public:
  explicit ThreadWindowsDisabler(HWND keep) : keep_(keep) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &ThreadWindowsDisabler::Visit, reinterpret_cast<LPARAM>(this));
  }
  ~ThreadWindowsDisabler() {
    for (HWND window : disabled_) ::EnableWindow(window, TRUE);
  }
  ThreadWindowsDisabler(const ThreadWindowsDisabler&) = delete;
  ThreadWindowsDisabler& operator=(const ThreadWindowsDisabler&) = delete;

 private:
  static BOOL CALLBACK Visit(HWND window, LPARAM self) {
    auto* disabler = reinterpret_cast<ThreadWindowsDisabler*>(self);
    if (window != disabler->keep_ && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
      ::EnableWindow(window, FALSE);
      disabler->disabled_.push_back(window);
    }
    return TRUE;
  }
  HWND keep_;
  List<HWND> disabled_;
};

}  // namespace

int TApplication::MessageBox(const char* text, const char* caption, UINT flags) {
  HWND owner = MessageBoxOwner();
  ThreadWindowsDisabler disabled(owner);
  return ::MessageBoxA(owner, text, caption, flags);
}

namespace {

// The button of a message box that answers "stop": Cancel where the box has
// one, else No, else OK; null when it has none of them.
HWND StopButtonOf(HWND box) {
  for (int id : {IDCANCEL, IDNO, IDOK})
    if (HWND button = ::GetDlgItem(box, id)) return button;
  return nullptr;
}

BOOL CALLBACK EndIfMessageBox(HWND window, LPARAM) {
  char className[8] = {};
  // A message box is a dialog of the system's dialog class. Windows ignores
  // Escape's command in a box without Cancel (a Yes/No question), so each is
  // ended by one of its own buttons: the box is told that button was
  // clicked, as the button itself tells it, and ends in its own loop once
  // this call has returned. (BM_CLICK to the button may be lost in a box that
  // is not active, as one beneath another box is.)
  if (::GetClassNameA(window, className, sizeof(className)) && lstrcmpA(className, "#32770") == 0)
    if (HWND button = StopButtonOf(window))
      ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
  return TRUE;
}

}  // namespace

void TApplication::EndMessageBoxes() { ::EnumThreadWindows(::GetCurrentThreadId(), &EndIfMessageBox, 0); }

void TApplication::HandleFailure(const Failure& failure) {
  if (failure) MessageBox(FailureMessageText(failure.Message()).c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

String TApplication::ExeName() const {
  char path[MAX_PATH + 1] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return String(path, length);
}

}  // namespace fw
