#include "launch/handshake.h"

#include <cwchar>
#include <iterator>

#include "framework/ansi_text.h"

namespace {
// 51 attempts 100 ms apart: about 5.1 seconds for the copy to show itself.
constexpr int kMaxFailedAttempts = 50;
}  // namespace

EntryPath PathAtEntry(ProbeOutcome probe, bool startedAsCopy) {
  return startedAsCopy || probe == ProbeOutcome::kMayNotWrite ? EntryPath::kHandOver : EntryPath::kWizardHere;
}

HandshakeRole RoleFromHandOverMutex(bool handleValid, DWORD lastError, bool startedAsCopy) {
  if (lastError == ERROR_ALREADY_EXISTS || lastError == ERROR_ACCESS_DENIED) return HandshakeRole::kRelaunchedCopy;
  if (!handleValid) return HandshakeRole::kGiveUp;
  return startedAsCopy ? HandshakeRole::kRelaunchedCopy : HandshakeRole::kFirstLaunch;
}

bool StartedAsCopy(int argumentCount, const wchar_t* const* arguments) {
  return argumentCount == 2 && std::wcsncmp(arguments[1], kRelaunchArgument, std::size(kRelaunchArgument)) == 0;
}

WaitOutcome OutcomeOfOpenAttempt(bool opened, DWORD lastError, int attempts) {
  // An open that succeeds ends the wait at once, whatever the last error reads.
  if (opened) return WaitOutcome::kCopyShown;
  if (lastError == ERROR_ACCESS_DENIED) return WaitOutcome::kCopyElevated;
  return attempts + 1 > kMaxFailedAttempts ? WaitOutcome::kGiveUp : WaitOutcome::kKeepWaiting;
}

ExitCode EndAfterCopyEnded(DWORD copyExitCode) {
  switch (static_cast<ExitCode>(copyExitCode)) {
    case ExitCode::kWizardRan:
      return ExitCode::kHandedOver;
    case ExitCode::kAnotherCopyRunning:
    case ExitCode::kMutexFailed:
    case ExitCode::kWindowFailed:
    case ExitCode::kUnexpectedFailure:
      return static_cast<ExitCode>(copyExitCode);
    default:
      return ExitCode::kCopyDidNotShow;
  }
}

fw::String WithTrailingBackslash(const fw::String& directory, UINT codePage) {
  return fw::EndsWithBackslash(directory, codePage) ? directory : directory + "\\";
}

bool WizardAlreadyRuns(bool opened, DWORD lastError) { return opened || lastError == ERROR_ACCESS_DENIED; }

fw::String ProbePath(const fw::String& programFilesDir) { return WithTrailingBackslash(programFilesDir) + "BRV_SETUP"; }
