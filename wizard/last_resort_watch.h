// The last resort for a process that outlives the wizard's window: a copy
// worker that has not ended, or a program whose own end does not come.
#pragma once

#include <windows.h>

#include "payload/setup_functions.h"

// How long the worker may take to end once the window closes. It needs
// microseconds: every close waits for it first, or comes from its last call,
// which returns once the window is hidden (under Wine with no window manager
// the hiding itself waits 2 s for the window to be withdrawn).
constexpr DWORD kWorkerEndGraceMs = 5000;
// How long the process may take to end after that: its message loop's end and
// the program's exit, milliseconds, many times that under emulation.
constexpr DWORD kProcessEndGraceMs = 5000;

// Watches, on a thread of its own, for the end of `worker` and then of the
// process, once the window closes. A worker still running after
// `workerGraceMs` is held where it is (the file it writes goes with the
// process, marked for deletion until its rename), and the process ends with
// ExitCode::kOutlivedWindow; so it does when it is still running
// `processGraceMs` after the worker's end (or after the window, for a worker
// never started). A second call changes nothing.
void WatchForTheEnd(TOperations& worker, DWORD workerGraceMs = kWorkerEndGraceMs,
                    DWORD processGraceMs = kProcessEndGraceMs);
