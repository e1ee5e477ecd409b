// Links on the way to the host's folder: followed only when an administrator
// made them.
#pragma once

#include <windows.h>

#include "framework/text.h"
#include "payload/held_folder.h"

// Whether `owner`, the owner of a file or folder, is one that only an
// administrator acts as: the Administrators group, SYSTEM or TrustedInstaller.
// (What an elevated administrator creates is owned by the Administrators
// group; what a user without administrator rights creates, by that user.)
bool IsAdministratorsOwner(PSID owner);

// Whether the host folder `registered` names, held as `folder`, was reached
// through a link (a junction, a symbolic link, a mount point) that someone
// other than an administrator made: one whose owner IsAdministratorsOwner
// does not accept, on the way from the drive's root down the registered path.
// Also true when the registered path leads to another folder than the one
// held by now (a link on the way changed meanwhile). A folder whose final
// path is the registered one has no link on the way.
bool ReachedThroughOthersLink(const HeldFolder& folder, const fw::String& registered);
