// The decisions of the hand-over between a first, unelevated launch and the
// elevated copy it starts, kept free of system calls.
#pragma once

#include <windows.h>
#include "framework/text.h"
#include "launch/exit_codes.h"

// What the probe of the programs folder found.
enum class ProbeOutcome {
  kNoProgramsFolder,  // none found (or none the code page names): nothing to probe
  kMayWrite,          // the probe folder could be made (and was removed again)
  kMayNotWrite,       // it could not be made
};

// Whether this process runs the wizard straight away or takes its side of the hand-over.
enum class EntryPath {
  kWizardHere,  // no hand-over: this process may install
  kHandOver,    // the two-mutex hand-over decides (RoleFromHandOverMutex)
};

// A process started with the relaunch argument takes the copy's side whatever
// its probe found. Elevated, the copy may make the probe folder; were it to run
// the wizard straight away, it would never mark its wizard with "SETUPPLUGIN":
// its first launch would wait in vain and end as though no copy had come, and a
// later start would find no wizard open and start a second copy.
EntryPath PathAtEntry(ProbeOutcome probe, bool startedAsCopy);

// Which side of the hand-over this process is on, from creating "PLUGINSETUP".
enum class HandshakeRole {
  kGiveUp,          // the mutex could not be had for another reason
  kRelaunchedCopy,  // another launch holds it: this is the copy it started
  kFirstLaunch,     // this process has just created it
};

// A process started with the relaunch argument is the copy even when it has just
// created "PLUGINSETUP": its first launch stopped waiting before the copy got
// this far (a slow start, or a slow answer to the elevation prompt). Taken
// for a first launch, it would relaunch in turn, and so would each copy after it.
HandshakeRole RoleFromHandOverMutex(bool handleValid, DWORD lastError, bool startedAsCopy);

// The argument a first launch gives the copy it starts.
inline constexpr wchar_t kRelaunchArgument[] = L"/relaunched";

// Whether the program's arguments (as CommandLineToArgvW splits the command
// line, the program first) mark it as a relaunched copy.
bool StartedAsCopy(int argumentCount, const wchar_t* const* arguments);

// What the first launch does after one attempt to open "SETUPPLUGIN".
enum class WaitOutcome {
  kCopyShown,     // the copy holds the mutex: stop waiting
  kCopyElevated,  // the mutex exists but is the higher-rights copy's
  kKeepWaiting,   // not there yet: sleep and try again
  kGiveUp,        // tried long enough
};

// `attempts` counts the failed attempts before this one.
WaitOutcome OutcomeOfOpenAttempt(bool opened, DWORD lastError, int attempts);

// How a first launch ends when the copy it started ended before it was seen
// marking its wizard (`copyExitCode`, the copy's own exit code). A copy that
// met another copy's wizard, could not make its mutex or its window, or ran
// out of memory gives its reason on; one whose wizard ran (it marked it and
// was closed between two looks) was handed over to. Any other end (the copy
// crashed, or something ended it) is a copy that did not show itself.
ExitCode EndAfterCopyEnded(DWORD copyExitCode);

// Whether a relaunched copy's wizard runs, from an attempt to open
// "SETUPPLUGIN" made before relaunching: a first launch that finds one must
// not start another copy (which would find "PLUGINSETUP" gone once this
// launch ends, and relaunch in turn).
bool WizardAlreadyRuns(bool opened, DWORD lastError);

// The programs folder with a trailing backslash and the probe folder's name.
fw::String ProbePath(const fw::String& programFilesDir);

// `directory` with a trailing backslash added when its last character, in
// code page `codePage` (the system's by default), is not one.
fw::String WithTrailingBackslash(const fw::String& directory, UINT codePage = CP_ACP);
