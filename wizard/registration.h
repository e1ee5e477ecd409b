// Recording the installed plug-in under the host's registry key, where the
// host looks for its plug-ins.
#pragma once

#include "framework/failure.h"
#include "framework/registry.h"
#include "framework/string_list.h"
#include "framework/text.h"

// Whether the value `name` is a file value beyond the plug-in's `files`:
// "SourceFile" and a decimal number greater than `files` (in any case, as
// the registry matches names; "SourceFile02" too).
bool IsStaleFileValue(const fw::String& name, int files);

// All the changes WritePluginKey makes.
constexpr int kAllPluginKeyChanges = 0x7fffffff;

// Registers the files at `paths` (SourceFile1 to N) in the key open in
// `key`, in this order: every stale file value removed first, then the
// display name and the version 1.5, and the paths last. So a registration
// that stops partway never leaves the host a new path beside an earlier
// version's name, version or files: until its last writes the key names the
// files it named before (where the copy has just put the new file), and it
// never names a file of an earlier version that this one does not have.
// Stops at the first refused change, with the registry layer's error ("Failed
// to set data for '<name>'", "Failed to delete data for '<name>'"), or after
// `changes` changes, as a refusal of the next one would; those made stay.
fw::Failure WritePluginKey(fw::TRegistry& key, const fw::TStringList& paths, int changes = kAllPluginKeyChanges);

// The paths registered for PluginFiles in HostDir: PluginFilePath of each.
fw::TStringList RegisteredPaths();

// Registers the plug-in: opens the plug-in's key (creating it when missing)
// and makes WritePluginKey's changes for RegisteredPaths there. A key that
// cannot be opened fails as the first file value's write, "Failed to set
// data for 'SourceFile1'", with nothing changed.
fw::Failure RegisterPlugin();
