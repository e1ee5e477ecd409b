/* A small stand-in for the plug-in module, carried as the setup's default
   payload. The host loads it and asks for its name; the setup never looks
   inside it. The tests build it under another name too, as an earlier
   version of the plug-in that a running host holds. */
#include <windows.h>

/* Plain C calling convention, so that the name is exported undecorated on
   32-bit builds too. */
#ifndef KELVARA_PLUGIN_NAME
#define KELVARA_PLUGIN_NAME "Kelvara V1.5"
#endif
__declspec(dllexport) const char* KelvaraPluginName(void) { return KELVARA_PLUGIN_NAME; }

/* Room for what a real plug-in carries, so that the sample is about as large
   as one: its copy takes a few chunks, and a stop can come between them. */
__declspec(dllexport) const char KelvaraPluginData[480000] = {'K'};

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
