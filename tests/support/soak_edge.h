// The soak's edge mode: closes the setup at moments that cluster around the
// copy's end and the page changes, and tells the road each run took.
#pragma once

#include <windows.h>

#include <optional>
#include <random>
#include <string>

namespace testing_support {

// How one edge run ended, as the driver saw it.
struct EdgeRun {
  // What was done and seen, in order: "large earlier next close@copy(100%)+3ms
  // (cancel) question (yes) => ended 0".
  std::string road;
  // The exit code; nothing when the setup hung.
  std::optional<DWORD> exit;
  // Why the run counts as hung ("outlived its window by 2000 ms", "no
  // question and the window gone"); empty when it did not.
  std::string hang;
  // Ended by the driver as Windows ends a process at a session's end.
  bool endedWithTheSession = false;
  // Where the close came, for the summary: "copy(<95%)", "copy(95-99%)",
  // "copy(100%)", "finish" or another page's name; and how ("cancel",
  // "close", "session end").
  std::string at;
  std::string how;
};

// How long the setup takes to end after its window has gone when nothing else
// holds it: closed on the welcome page, answered Yes. Under Wine with no
// window manager (a virtual display) the hiding call itself waits about 2 s
// for the window to be withdrawn; that time is Wine's, not the setup's.
DWORD PlainEndAfterWindowMs(const std::string& exe);

// Drives one run of `exe`: Next, then, at a moment drawn near the copy's end
// or a page change, Cancel, the window's close or a session's end, the close
// question answered Yes or No at random; after a No, Finish or another close.
// The run hangs when the process outlives its window by more than 2 s beyond
// `plainEndMs`, or does not end within a minute.
EdgeRun DriveEdgeRun(std::mt19937& random, const std::string& exe, DWORD plainEndMs);

}  // namespace testing_support
