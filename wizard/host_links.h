// Links on the way to the host's folder: followed only when nobody but an
// administrator can change them.
#pragma once

#include <windows.h>

#include "framework/text.h"

class HeldFolder;

// Reads `what` of this process's own token into `buffer` (`size` bytes);
// false when it cannot.
bool ReadOwnToken(TOKEN_INFORMATION_CLASS what, void* buffer, DWORD size);

// Whether `owner`, the owner of a file or folder, is one that only an
// administrator acts as: the Administrators group, SYSTEM or TrustedInstaller.
bool IsAdministratorsOwner(PSID owner);

// Whether someone other than an administrator can change the link whose
// security descriptor is `link` and whose parent folder's is `parent`: make
// it lead elsewhere (write its reparse data: write-data or write-attributes
// access), give itself that right (write-DAC, write-owner, or owning it), or
// put another link in its place (delete access to it, or delete-child and
// add-subdirectory on the parent). Read from the DACLs as Windows grants
// access: entries in order, a deny before an allow taking the rights it names
// away, generic rights as a file's, inherit-only entries not applying, and a
// null DACL granting everything. The others: every account but the
// Administrators group, SYSTEM and TrustedInstaller that an entry names, each
// also a member of Everyone, Authenticated Users, Users and INTERACTIVE; and
// `user`, the signed-in user (whose own programs run without elevation),
// which may be null. An owner no administrator is can change its DACL; a
// descriptor that cannot be read counts as one others can change.
bool OthersCanChangeLink(PSECURITY_DESCRIPTOR link, PSECURITY_DESCRIPTOR parent, PSID user);

// `path` in full and with its long names, without a backslash at its end but
// a root's or one after a name ending with a blank or a dot: the final path of the folder it names when no link is on
// the way. In the system's code page; `path` itself where it cannot be made full.
fw::String FullLongPath(const fw::String& path);

// Whether the host folder `registered` names, held as `folder`, was reached
// through a link (a junction, a symbolic link, a mount point) that someone
// other than an administrator can change (OthersCanChangeLink), on the way
// from the drive's root down the registered path. Also true when the
// registered path leads to another folder than the one held by now (a link on
// the way changed meanwhile). A folder whose final path is the registered one
// has no link on the way.
bool ReachedThroughOthersLink(const HeldFolder& folder, const fw::String& registered);
