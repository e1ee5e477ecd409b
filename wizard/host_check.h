// Finding the host application Brisvale: its folder and version in the
// registry, and whether the plug-in's first file may be written there.
#pragma once

#include "framework/failure.h"
#include "framework/text.h"
#include "payload/held_folder.h"

// FolderNotFullPath: the folder value is no full path (IsFullFolderPath), a
// host not properly installed.
enum class HostCheckResult { NotInstalled, TooOld, AccessDenied, Ready, FolderNotFullPath };

// The oldest host version the plug-in runs in: 1.53.
constexpr int kHostMajorVersion = 1;
constexpr int kHostMinorVersion = 53;

// The version gate, from what the registry gave: NotInstalled, TooOld, or
// Ready when the host is accepted (the access check comes after).
HostCheckResult GateByVersion(const fw::String& hostDir, int major, int minor);

// Reads the host's folder into HostDir (whenever it was read) and its version,
// and checks the target, giving the outcome in `result`. Fails with the
// registry layer's error for a folder value that is not a string, or one the
// system's code page cannot hold, and with PluginPathTooLongText for a
// plug-in path the host could not open; `result` is then unchanged. When the check
// gives Ready, `folder` holds the host folder it looked at, for the copy to
// write in (invalid when the folder could not be opened: the copy then says
// why).
fw::Failure CheckHost(HostCheckResult& result, HeldFolder& folder);

// Sets `denied` when the first plug-in file cannot be written for lack of
// rights in the host folder, which it opens into `folder`, or when that folder
// was reached through a link someone other than an administrator made. Fails
// with the string list's error when there is no such file.
fw::Failure TargetAccessDenied(bool& denied, HeldFolder& folder);

// Open the existing file `name` in `folder`, or create a new one, for reading
// and writing with no sharing; each closes it at once. True when it could be
// opened. Neither follows a link at the name (the setup may run elevated in a
// folder others can write), and the created file is deleted as it is closed,
// so that the check leaves nothing behind, however the setup ends later.
bool CanOpenForWrite(const HeldFolder& folder, const fw::String& name);
bool CanCreateForWrite(const HeldFolder& folder, const fw::String& name);
