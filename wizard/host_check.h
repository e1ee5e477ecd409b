// Finding the host application Brisvale: its folder and version in the
// registry, and whether the plug-in's first file may be written there.
#pragma once

#include "framework/failure.h"
#include "framework/text.h"
#include "payload/held_folder.h"

// AccessDenied: the plug-in file may not be written for lack of rights.
// FolderNotFullPath: the folder value is no full path (IsFullFolderPath), a
// host not properly installed.
// FolderInUse: another program holds the host folder without sharing.
// LinkRefused: the host folder is reached through a link others can change.
// FolderNotOpened: the elevated setup may not open the host folder (the
// advice to launch it with administrator's rights cannot help).
enum class HostCheckResult {
  NotInstalled,
  TooOld,
  AccessDenied,
  Ready,
  FolderNotFullPath,
  FolderInUse,
  LinkRefused,
  FolderNotOpened
};

// The oldest host version the plug-in runs in: 1.53.
constexpr int kHostMajorVersion = 1;
constexpr int kHostMinorVersion = 53;

// The version gate, from what the registry gave: NotInstalled, TooOld, or
// Ready when the host is accepted (the access check comes after).
HostCheckResult GateByVersion(const fw::String& hostDir, int major, int minor);

// Reads the host's folder into HostDir (whenever it was read) and its version,
// and checks the target, giving the outcome in `result`. Fails with the
// registry layer's error for a folder value that is not a string, or one the
// system's code page cannot hold, with PluginPathTooLongText for a plug-in
// path the host could not open, and with NotAFolderMessage for a value that
// names a file or a device; `result` is then unchanged. When the check gives
// Ready, `folder` holds the host folder it looked at, for the copy to write in
// (invalid when the folder is missing: the copy then says why).
fw::Failure CheckHost(HostCheckResult& result, HeldFolder& folder);

// The access check of the host folder HostDir and the first plug-in file in
// it: holds the folder in `folder` (HeldFolder::Open) and gives Ready,
// AccessDenied, FolderInUse, LinkRefused or FolderNotOpened in `result`.
// Fails with the string list's error when there is no such file, and with
// NotAFolderMessage when HostDir names no folder.
fw::Failure CheckTargetAccess(HostCheckResult& result, HeldFolder& folder);

// The outcome for a host folder the check could not hold for `why`, with the
// system's `error`, for a setup that runs `elevated` or not; Ready for a
// folder that is missing (the copy says so) or could not be opened for
// another reason than rights.
HostCheckResult OutcomeOfRefusedFolder(HeldFolder::Refusal why, DWORD error, bool elevated);

// The box's text for a host folder value `value` that names no folder.
fw::String NotAFolderMessage(const fw::String& value);

// Whether this process runs with an administrator's full token.
bool RunsElevated();

// Open the existing file `name` in `folder` for reading, writing and deleting
// (as its replacing needs), or create a new file of its temporary kind
// (TemporaryPathFor: one of the names the copy writes under, never the
// plug-in's own, which a scanner opening the new file could leave pending
// deletion) for reading and writing, with no sharing; each closes it at once.
// True when it could be opened. Neither follows a link at the name (the setup
// may run elevated in a folder others can write), and the created file is
// deleted as it is closed, so that the check leaves nothing behind, however
// the setup ends later. A temporary name that is taken gives way to the next.
bool CanOpenForWrite(const HeldFolder& folder, const fw::String& name);
bool CanCreateForWrite(const HeldFolder& folder, const fw::String& name);
