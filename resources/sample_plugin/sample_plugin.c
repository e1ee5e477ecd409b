/* A small stand-in for the plug-in module, carried as the setup's default
   payload. The host loads it and asks for its name; the setup never looks
   inside it. */
#include <windows.h>

/* Plain C calling convention, so that the name is exported undecorated on
   32-bit builds too. */
__declspec(dllexport) const char* KelvaraPluginName(void) { return "Kelvara V1.5"; }

/* Room for what a real plug-in carries, so that the sample is about as large
   as one: its copy takes a few chunks, and a stop can come between them. */
__declspec(dllexport) const char KelvaraPluginData[480000] = {'K'};

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
