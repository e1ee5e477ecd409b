// Recording the installed plug-in under the host's registry key, where the
// host looks for its plug-ins.
#pragma once

// Writes every installed file's full path, the display name and the version
// 1.5 to the plug-in's key, creating it when missing. Raises the registry
// layer's "Failed to set data for '<name>'" at the first refused write.
void RegisterPlugin();
