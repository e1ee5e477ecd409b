// Opens a web address from the wizard in the signed-in user's browser.
#pragma once

#include "framework/text.h"

// The box's text when an elevated setup could not have the desktop shell open
// an address; the address follows it.
inline constexpr char kAddressNotOpenedText[] =
    "The page could not be opened from the setup. To open it, copy its address into your web browser "
    "(Ctrl+C copies this message):\n\n";

// Opens `address` at the signed-in user's level. A setup that is not elevated
// asks the shell itself. An elevated one asks the desktop shell (Explorer),
// which runs at the user's level, to open it: a browser started by the setup
// would run with an administrator's rights. When the desktop shell cannot be
// asked, no browser is started: the address is shown in a box whose text the
// user can copy (Ctrl+C) and open themselves.
void OpenPageAtUserLevel(const fw::String& address);

// Whether this process's token is elevated (an administrator's full rights);
// false when that cannot be read.
bool ProcessIsElevated();
