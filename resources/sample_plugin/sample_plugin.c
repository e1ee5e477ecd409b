/* A small stand-in for the plug-in module, carried as the setup's default
   payload. The host loads it and asks for its name; the setup never looks
   inside it. */
#include <windows.h>

__declspec(dllexport) const char* __stdcall KelvaraPluginName(void) { return "Kelvara V1.5"; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
