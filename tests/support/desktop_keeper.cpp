// Keeps a Wine session's desktop up for a whole test run: holds one hidden
// window until it is ended. Wine starts its desktop and service processes with
// the first program that needs them and ends them a few seconds after the
// last one; between two test programs that could happen while the next one
// starts. Started first, with its output going nowhere, this program also
// keeps those long-lived processes from holding a test's output open.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HWND window = ::CreateWindowExA(0, "STATIC", "desktop keeper", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  if (!window) return 1;
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
  return 0;
}
