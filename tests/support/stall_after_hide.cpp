// Loaded into the setup by a thread hook of a test: once the wizard's window
// has been hidden, its thread stops right there, as a thread that never gets
// to its end would, until the process is ended. It sets the named event
// "kelvara-test-window-stalled" first, so that the test knows the moment.
#include <windows.h>

#include "resources/install_form_ids.h"

namespace {

bool IsTheWizard(HWND window) {
  char name[32];
  return ::GetClassNameA(window, name, sizeof(name)) && ::lstrcmpA(name, SETUP_WIZARD_CLASS) == 0;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK StallAfterHide(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_WINDOWPOSCHANGED &&
      (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_HIDEWINDOW) && IsTheWizard(sent->hwnd)) {
    HANDLE stalled = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, "kelvara-test-window-stalled");
    if (stalled) {
      ::SetEvent(stalled);
      ::CloseHandle(stalled);
    }
    for (;;) ::Sleep(INFINITE);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
