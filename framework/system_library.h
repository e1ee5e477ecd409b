// DLLs of Windows loaded by name at run time, from the system folder only.
//
// Windows looks for a DLL named without a folder in the program's own folder
// first, unless it is one of the system's known DLLs. A setup is run from a
// downloads folder, where a web page can drop a file of any name unasked: a
// DLL loaded by its bare name (or imported) from there would run inside the
// setup and inside its elevated copy. So every DLL that is not a known DLL is
// loaded through this type, never through the import table.
#pragma once

#include <windows.h>

#include "framework/handles.h"

namespace fw {

struct LibraryTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::FreeLibrary(h); }
};

// `name` (a file name such as L"uxtheme.dll") loaded from the system folder;
// null, with the system's error, when it is not there. Never looks elsewhere.
HMODULE LoadFromSystemFolder(const wchar_t* name);
// The same by the file's full path in the system folder: the way taken where
// Windows knows no LOAD_LIBRARY_SEARCH_SYSTEM32 (Vista, 7 without KB2533623).
HMODULE LoadBySystemFolderPath(const wchar_t* name);

// A DLL of the system folder, loaded for the life of the object.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) : module_(LoadFromSystemFolder(name)) {}

  bool Loaded() const { return module_.IsValid(); }

  // The exported function `name` as a pointer of type F; null when the
  // library or the function is missing.
  template <class F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(Address(name)));
  }

 private:
  FARPROC Address(const char* name) const;
  UniqueResource<LibraryTraits> module_;
};

}  // namespace fw
