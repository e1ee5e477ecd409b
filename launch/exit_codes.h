// How a run of the setup ended, as its process exit code. A first launch
// whose copy ended before showing itself ends with the copy's reason (4 to 7)
// where the copy gave one of them.
#pragma once

enum class ExitCode : int {
  kWizardRan = 0,           // this process showed the wizard until it closed
  kHandedOver = 1,          // an elevated copy showed itself; this launch stepped aside
  kRelaunchFailed = 2,      // elevation was refused or the shell could not start the copy
  kCopyDidNotShow = 3,      // the relaunched copy did not show itself in time, or ended with no reason of ours
  kAnotherCopyRunning = 4,  // a relaunched copy already runs its wizard
  kMutexFailed = 5,         // the hand-over mutex could not be created
  kWindowFailed = 6,        // the wizard window could not be made
  kUnexpectedFailure = 7,   // memory ran out: "Out of memory." in a last box, then this code at once
  kWizardAlreadyOpen = 8,   // a first launch found a relaunched copy's wizard open and brought it forward
  kOutlivedWindow = 9,      // still running seconds after the window closed: ended by the last resort
};
