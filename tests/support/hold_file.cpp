// Another program that holds a file as a running host holds its plug-in, or
// as other programs hold a file or folder:
//   hold_file <path> <ready event name>             open without sharing;
//   hold_file <path> <ready event name> module      loaded as a module, with
//                                                   LoadLibrary, as the host does;
//   hold_file <path> <ready event name> folder      a folder opened to traverse
//                                                   it, without sharing;
//   hold_file <path> <ready event name> attributes  opened for its attributes
//                                                   only, sharing everything;
//   hold_file <path> <ready event name> deleted     deleted while held open, as
//                                                   a scanner holds a file just
//                                                   deleted: its deletion pending.
// Sets the event once it holds the file; runs until ended.
#include <windows.h>

#include <cstring>

namespace {

bool Hold(const char* path, const char* kind) {
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  if (!kind) {
    return ::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr) !=
           INVALID_HANDLE_VALUE;
  }
  if (std::strcmp(kind, "module") == 0) return ::LoadLibraryA(path) != nullptr;
  if (std::strcmp(kind, "folder") == 0) {
    return ::CreateFileA(path, FILE_TRAVERSE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr) !=
           INVALID_HANDLE_VALUE;
  }
  if (std::strcmp(kind, "attributes") == 0) {
    return ::CreateFileA(path, FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING, 0, nullptr) !=
           INVALID_HANDLE_VALUE;
  }
  if (std::strcmp(kind, "deleted") == 0) {
    HANDLE file = ::CreateFileA(path, DELETE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    FILE_DISPOSITION_INFO disposition{TRUE};
    return file != INVALID_HANDLE_VALUE &&
           ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  if (!Hold(argv[1], argc == 4 ? argv[3] : nullptr)) return 1;
  HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready) ::SetEvent(ready);
  ::Sleep(INFINITE);
  return 0;
}
