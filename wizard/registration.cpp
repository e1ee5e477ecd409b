#include "wizard/registration.h"

#include <windows.h>

#include "framework/registry.h"
#include "framework/text.h"
#include "wizard/mainpas.h"
#include "wizard/plugin_info.h"

namespace {
const char kPluginKey[] = "Software\\Quillmere\\BrsVl\\Plugins\\Kelvara";
}  // namespace

fw::Failure RegisterPlugin() {
  fw::TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A key that cannot be opened shows as the first write's error.
  registry.OpenKey(kPluginKey, true);
  for (int i = 1; i <= PluginFiles.Count(); ++i) {
    fw::String file;
    if (fw::Failure failure = PluginFiles.Get(i - 1, file)) return failure;
    if (fw::Failure failure = registry.WriteString(("SourceFile" + fw::IntToStr(i)).c_str(), HostDir + file))
      return failure;
  }
  fw::Failure failure = registry.WriteString("pluginName", "Kelvara V1.5");
  if (!failure) failure = registry.WriteInteger("VersionPlgnHi", 1);
  if (!failure) failure = registry.WriteInteger("VersionPlgnLo", 5);
  return failure;
}
