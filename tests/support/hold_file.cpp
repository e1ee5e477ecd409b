// Another program that holds a file as a running host holds its plug-in:
//   hold_file <path> <ready event name>         open without sharing;
//   hold_file <path> <ready event name> module  loaded as a module, with
//                                               LoadLibrary, as the host does.
// Sets the event once it holds the file; runs until ended.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "module") == 0)) return 2;
  if (argc == 4) {
    if (!::LoadLibraryA(argv[1])) return 1;
  } else if (::CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr) ==
             INVALID_HANDLE_VALUE) {
    return 1;
  }
  HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready) ::SetEvent(ready);
  ::Sleep(INFINITE);
  return 0;
}
