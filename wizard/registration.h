// Recording the installed plug-in under the host's registry key, where the
// host looks for its plug-ins.
#pragma once

#include "framework/failure.h"
#include "framework/list.h"
#include "framework/registry.h"
#include "framework/string_list.h"
#include "framework/text.h"

// One change the registration makes to the plug-in's key.
struct PluginKeyWrite {
  enum class Kind { kDelete, kString, kInteger };
  Kind kind = Kind::kString;
  fw::String name;
  fw::String text;
  int number = 0;
};

// Whether the value `name` is a file value beyond the plug-in's `files`:
// "SourceFile" and a decimal number greater than `files` (in any case, as
// the registry matches names; "SourceFile02" too).
bool IsStaleFileValue(const fw::String& name, int files);

// The changes that register the files at `paths` (SourceFile1 to N) in a key
// holding the values named `existing`, in the order they are made: every
// stale file value removed first, then the display name and the version 1.5,
// and the paths last. So a registration that stops partway never leaves the
// host a new path beside an earlier version's name, version or files: until
// its last writes, the key names the files it named before (where the copy
// has just put the new file), and it never names a file of an earlier
// version that this one does not have.
fw::List<PluginKeyWrite> PluginKeyWrites(const fw::TStringList& existing, const fw::TStringList& paths);

// Makes `write` in the key open in `registry`, failing as the registry layer
// does ("Failed to set data for '<name>'", "Failed to delete data for '<name>'").
fw::Failure MakePluginKeyWrite(fw::TRegistry& registry, const PluginKeyWrite& write);

// The paths registered for PluginFiles in HostDir: PluginFilePath of each.
fw::TStringList RegisteredPaths();

// Registers the plug-in: opens the plug-in's key (creating it when missing)
// and makes PluginKeyWrites for RegisteredPaths there. Stops at the first
// refused change, with the registry layer's error; the changes before it
// stay. A key that cannot be opened fails as the first file value's write,
// "Failed to set data for 'SourceFile1'", with nothing changed.
fw::Failure RegisterPlugin();
