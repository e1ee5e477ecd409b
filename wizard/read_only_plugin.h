// An earlier plug-in file marked read-only: found, asked about and made
// writable again, through the host folder as held.
#pragma once

#include "framework/text.h"
#include "payload/held_folder.h"

// Whether the file `name` in `folder` is there with the read-only attribute
// (a link at the name is looked at itself, never followed).
bool IsReadOnlyFile(const HeldFolder& folder, const fw::String& name);

// Clears the read-only attribute of the file `name` in `folder`, keeping its
// other attributes and its times. False when it could not; GetLastError
// tells why.
bool ClearReadOnly(const HeldFolder& folder, const fw::String& name);

// The question for the read-only plug-in file at `path`: Yes replaces it, No
// keeps it and ends the setup.
fw::String ReadOnlyPluginQuestion(const fw::String& path);
