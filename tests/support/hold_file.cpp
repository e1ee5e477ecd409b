// Another program that holds a file open without sharing, as a running host
// holds its plug-in: hold_file <path> <ready event name>. Runs until ended.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready) ::SetEvent(ready);
  ::Sleep(INFINITE);
  return 0;
}
