#include "framework/system_library.h"

namespace fw {

HMODULE LoadFromSystemFolder(const wchar_t* name) {
  HMODULE module = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // A Windows that knows no search flags refuses the flag as a parameter.
  if (module || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
  return LoadBySystemFolderPath(name);
}

HMODULE LoadBySystemFolderPath(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT folder = ::GetSystemDirectoryW(path, MAX_PATH);
  const int length = ::lstrlenW(name);
  if (folder == 0 || folder + 1 + length >= MAX_PATH) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  path[folder] = L'\\';
  ::lstrcpyW(path + folder + 1, name);
  // With a full path the altered search order looks for the DLL's own
  // imports in the system folder too, not in the setup's.
  return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemLibrary::Address(const char* name) const {
  return Loaded() ? ::GetProcAddress(module_.Get(), name) : nullptr;
}

}  // namespace fw
