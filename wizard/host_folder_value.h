// The host's folder as the registry gives it: which values the setup takes,
// the path it registers for a plug-in file there, and how long that path may
// be for the host's 8-bit calls to open it.
#pragma once

#include <windows.h>

#include "framework/failure.h"
#include "framework/string_list.h"
#include "framework/text.h"

// Whether `value` is a full path the setup takes as the host's folder: a
// drive letter, a colon and a backslash ("C:\Brisvale"), or a UNC path
// ("\\server\share\Brisvale", server and share named). Not a drive-relative
// "C:Brisvale" (resolved against that drive's current folder), a relative
// "Brisvale" or "\Brisvale", nor a path of the "\\?\" or "\\.\" namespaces,
// which no installation records and which the host's calls read otherwise
// (without normalising, or as a device).
bool IsFullFolderPath(const fw::String& value);

// The box's text for a folder value that IsFullFolderPath refuses.
fw::String FolderNotFullPathText(const fw::String& value);

// The longest path of a plug-in file the host's 8-bit calls open: MAX_PATH
// with its terminating zero, so 259 characters of the system's code page (a
// double-byte character counts twice, as those calls count it).
constexpr size_t kLongestPluginPath = MAX_PATH - 1;

// The full path of the file `entry` ("\Kelvmark.plgn") in the folder
// `folder` (a full path), as Windows opens it and as it is registered: the
// folder normalised by GetFullPathName (blanks and dots at the end of its
// last name dropped, "." and ".." resolved, runs of backslashes made one),
// without a backslash at its end, then the entry; in the system's code page,
// as the 8-bit call gives it. A folder that call cannot normalise (of
// MAX_PATH characters or more) is taken as it is.
fw::String PluginFilePath(const fw::String& folder, const fw::String& entry);

// The box's text for a plug-in path longer than kLongestPluginPath.
fw::String PluginPathTooLongText(const fw::String& path);

// Looks at the host folder value `hostDir` before anything is written there:
// sets `folderIsFull` to IsFullFolderPath; for a full one, fails with
// PluginPathTooLongText for the first of `files` whose PluginFilePath is
// longer than kLongestPluginPath.
fw::Failure CheckHostFolderValue(const fw::String& hostDir, const fw::TStringList& files, bool& folderIsFull);
