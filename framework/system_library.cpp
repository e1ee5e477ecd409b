#include "framework/system_library.h"

namespace fw {

namespace {

// Whether this Windows knows LoadLibraryEx's search flags: Windows 8 and
// later, and Vista and 7 with KB2533623, which brought them together with
// AddDllDirectory. Its presence is the documented test; the error a Windows
// without them gives for the flag is not documented.
bool KnowsSearchFlags() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  return kernel && ::GetProcAddress(kernel, "AddDllDirectory");
}

}  // namespace

HMODULE LoadFromSystemFolder(const wchar_t* name) {
  if (!KnowsSearchFlags()) return LoadBySystemFolderPath(name);
  return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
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
  // The name with its terminator, its length already counted.
  ::CopyMemory(path + folder + 1, name, (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t));
  // With a full path the altered search order looks for the DLL's own
  // imports in the system folder too, not in the setup's.
  return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemLibrary::Address(const char* name) const {
  return Loaded() ? ::GetProcAddress(module_.Get(), name) : nullptr;
}

}  // namespace fw
