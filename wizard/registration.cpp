#include "wizard/registration.h"

#include <windows.h>

#include "wizard/host_folder_value.h"
#include "wizard/mainpas.h"
#include "wizard/plugin_info.h"

namespace {

const char kPluginKey[] = "Software\\Quillmere\\BrsVl\\Plugins\\Kelvara";
const char kFileValue[] = "SourceFile";

fw::String FileValueName(int position) { return kFileValue + fw::IntToStr(position); }

PluginKeyWrite StringWrite(const fw::String& name, const fw::String& text) {
  PluginKeyWrite write;
  write.kind = PluginKeyWrite::Kind::kString;
  write.name = name;
  write.text = text;
  return write;
}

PluginKeyWrite IntegerWrite(const fw::String& name, int number) {
  PluginKeyWrite write;
  write.kind = PluginKeyWrite::Kind::kInteger;
  write.name = name;
  write.number = number;
  return write;
}

PluginKeyWrite Removal(const fw::String& name) {
  PluginKeyWrite write;
  write.kind = PluginKeyWrite::Kind::kDelete;
  write.name = name;
  return write;
}

}  // namespace

bool IsStaleFileValue(const fw::String& name, int files) {
  const size_t prefix = sizeof(kFileValue) - 1;
  if (name.size() <= prefix ||
      ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), static_cast<int>(prefix), kFileValue,
                       static_cast<int>(prefix)) != CSTR_EQUAL)
    return false;
  // Digits only; compared without reading them into a number, which a long
  // run of them would overflow.
  size_t first = prefix;
  for (size_t i = prefix; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  while (first + 1 < name.size() && name[first] == '0') ++first;
  const fw::String digits(name.c_str() + first, name.size() - first);
  const fw::String limit = fw::IntToStr(files);
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  return digits.compare(limit.c_str()) > 0;
}

fw::List<PluginKeyWrite> PluginKeyWrites(const fw::TStringList& existing, const fw::TStringList& paths) {
  fw::List<PluginKeyWrite> writes;
  for (const fw::String& name : existing) {
    if (IsStaleFileValue(name, paths.Count())) writes.push_back(Removal(name));
  }
  writes.push_back(StringWrite("pluginName", "Kelvara V1.5"));
  writes.push_back(IntegerWrite("VersionPlgnHi", 1));
  writes.push_back(IntegerWrite("VersionPlgnLo", 5));
  int position = 0;
  for (const fw::String& path : paths) writes.push_back(StringWrite(FileValueName(++position), path));
  return writes;
}

fw::Failure MakePluginKeyWrite(fw::TRegistry& registry, const PluginKeyWrite& write) {
  switch (write.kind) {
    case PluginKeyWrite::Kind::kDelete:
      return registry.DeleteValue(write.name.c_str());
    case PluginKeyWrite::Kind::kInteger:
      return registry.WriteInteger(write.name.c_str(), write.number);
    case PluginKeyWrite::Kind::kString:
      break;
  }
  return registry.WriteString(write.name.c_str(), write.text);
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
  fw::TStringList existing;
  if (fw::Failure failure = registry.GetValueNames(kPluginKey, existing)) return failure;
  for (const PluginKeyWrite& write : PluginKeyWrites(existing, paths)) {
    if (fw::Failure failure = MakePluginKeyWrite(registry, write)) return failure;
  }
  return fw::Failure();
}
