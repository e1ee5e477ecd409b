// The program entry's steps: probing the programs folder, and handing over to
// an elevated copy of the setup when this process may not write there.
#pragma once

#include "framework/event.h"
#include "framework/text.h"
#include "launch/exit_codes.h"

// The programs folder found at start; it serves only the probe.
extern fw::String ProgramFilesDir;

// The machine-wide programs folder, never created; empty when the system has
// none, or when the system's code page cannot hold its name.
fw::String GetProgramFilesDir();

// The hand-over through "PLUGINSETUP" and "SETUPPLUGIN": a first launch starts
// an elevated copy of itself and waits for it to show itself; the copy
// (`startedAsCopy`, or one that meets another launch's "PLUGINSETUP") marks
// its wizard and runs `runWizard`. Returns how this process's part ended.
ExitCode RelaunchElevated(bool startedAsCopy, fw::FunctionRef<ExitCode()> runWizard);

// The whole entry: probe, then either hand over or run `runWizard` here; a
// relaunched copy takes its side of the hand-over whatever its probe found.
ExitCode RunSetup(fw::FunctionRef<ExitCode()> runWizard);
