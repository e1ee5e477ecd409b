#include "wizard/registration.h"

#include <windows.h>

#include "wizard/host_dir.h"
#include "wizard/host_folder_value.h"
#include "wizard/plugin_info.h"

namespace {

const char kPluginKey[] = "Software\\Quillmere\\BrsVl\\Plugins\\Kelvara";
const char kFileValue[] = "SourceFile";

fw::String FileValueName(int position) { return kFileValue + fw::IntToStr(position); }

}  // namespace

bool IsStaleFileValue(const fw::String& name, int files) {
  const int prefix = sizeof(kFileValue) - 1;
  if (name.size() <= static_cast<size_t>(prefix) ||
      ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), prefix, kFileValue, prefix) != CSTR_EQUAL)
    return false;
  // Digits only, compared as text: a long run of them would overflow a number.
  size_t first = prefix;
  for (size_t i = first; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  while (first + 1 < name.size() && name[first] == '0') ++first;
  const fw::String limit = fw::IntToStr(files);
  const size_t digits = name.size() - first;
  if (digits != limit.size()) return digits > limit.size();
  return fw::String(name.c_str() + first, digits).compare(limit.c_str()) > 0;
}

fw::Failure WritePluginKey(fw::TRegistry& key, const fw::TStringList& paths, int changes) {
  fw::TStringList existing;
  if (fw::Failure failure = key.GetValueNames(kPluginKey, existing)) return failure;
  for (const fw::String& name : existing) {
    if (!IsStaleFileValue(name, paths.Count())) continue;
    if (changes-- <= 0) return fw::Failure();
    if (fw::Failure failure = key.DeleteValue(name.c_str())) return failure;
  }
  if (changes-- <= 0) return fw::Failure();
  if (fw::Failure failure = key.WriteString("pluginName", "Kelvara V1.5")) return failure;
  if (changes-- <= 0) return fw::Failure();
  if (fw::Failure failure = key.WriteInteger("VersionPlgnHi", 1)) return failure;
  if (changes-- <= 0) return fw::Failure();
  if (fw::Failure failure = key.WriteInteger("VersionPlgnLo", 5)) return failure;
  int position = 0;
  for (const fw::String& path : paths) {
    if (changes-- <= 0) return fw::Failure();
    if (fw::Failure failure = key.WriteString(FileValueName(++position).c_str(), path)) return failure;
  }
  return fw::Failure();
}

fw::TStringList RegisteredPaths() {
  fw::TStringList paths;
  for (const fw::String& entry : PluginFiles) paths.Add(PluginFilePath(HostDir, entry));
  return paths;
}

fw::Failure RegisterPlugin() {
  const fw::TStringList paths = RegisteredPaths();
  fw::TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Nothing can be written without the key: that shows as the first file
  // value's write, made on no key.
  if (!registry.OpenKey(kPluginKey, true))
    return registry.WriteString(FileValueName(1).c_str(), paths.Count() > 0 ? *paths.begin() : fw::String());
  return WritePluginKey(registry, paths);
}
