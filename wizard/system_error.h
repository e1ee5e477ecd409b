// The system's own text for an OS error code.
#pragma once

#include <windows.h>
#include "framework/text.h"

// The system's text for `code` (empty when it has none), as the system gives
// it, line break included. When `show`, it also appears in a message box
// captioned `caption` with the warning icon, after `prefix` and a line break
// when `prefix` is not empty.
fw::String ShowSystemError(bool show, DWORD code, const char* caption, const char* prefix);
