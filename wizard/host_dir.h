// The host's install folder, as the registry value "SourceDirectory" stores
// it; empty until the host check reads it. The window module's own
// (wizard/mainpas.cpp), for the host check and the registration.
#pragma once

#include "framework/text.h"

extern fw::String HostDir;
