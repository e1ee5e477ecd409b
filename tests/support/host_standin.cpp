// A stand-in for the host application Brisvale, loading its plug-ins as the
// host does: it reads the plug-in's key, loads each "SourceFile" value and asks
// the module for its name. Prints each name; exits 0 when every file loaded
// and at least one did, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quillmere\\BrsVl\\Plugins\\Kelvara", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    std::printf("no plug-in registered\n");
    return 1;
  }
  int loaded = 0;
  bool allLoaded = true;
  for (int i = 1;; ++i) {
    std::string name = "SourceFile" + std::to_string(i);
    // A path of MAX_PATH characters with its zero, as the host's 8-bit calls take it.
    char path[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH, type = 0;
    if (::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &size) != ERROR_SUCCESS)
      break;
    HMODULE plugin = ::LoadLibraryA(path);
    using NameFn = const char* (*)();
    auto pluginName =
        plugin ? reinterpret_cast<NameFn>(reinterpret_cast<void*>(::GetProcAddress(plugin, "KelvaraPluginName")))
               : nullptr;
    if (type != REG_SZ || !pluginName) {
      std::printf("%s: could not load %s (error %lu)\n", name.c_str(), path, ::GetLastError());
      allLoaded = false;
      continue;
    }
    std::printf("%s: loaded %s: %s\n", name.c_str(), path, pluginName());
    ++loaded;
  }
  ::RegCloseKey(key);
  return loaded > 0 && allLoaded ? 0 : 1;
}
