// Recording the installed plug-in under the host's registry key, where the
// host looks for its plug-ins.
#pragma once

#include "framework/failure.h"

// Writes every installed file's full path, the display name and the version
// 1.5 to the plug-in's key, creating it when missing. Stops at the first
// refused write, with the registry layer's "Failed to set data for '<name>'";
// the values written before it stay.
fw::Failure RegisterPlugin();
