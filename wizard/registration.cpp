#include "wizard/registration.h"

#include <windows.h>

#include "framework/registry.h"
#include "framework/text.h"
#include "wizard/mainpas.h"
#include "wizard/plugin_info.h"

namespace {
const char kPluginKey[] = "Software\\Quillmere\\BrsVl\\Plugins\\Kelvara";
}  // namespace

void RegisterPlugin() {
  fw::TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A key that cannot be opened shows as the first write's error.
  registry.OpenKey(kPluginKey, true);
  for (int i = 1; i <= PluginFiles.Count(); ++i)
    registry.WriteString(("SourceFile" + fw::IntToStr(i)).c_str(), HostDir + PluginFiles[i - 1]);
  registry.WriteString("pluginName", "Kelvara V1.5");
  registry.WriteInteger("VersionPlgnHi", 1);
  registry.WriteInteger("VersionPlgnLo", 5);
}
