#include "wizard/plugin_info.h"

void FillPluginFiles() { PluginFiles.Add("\\Kelvmark.plgn"); }
