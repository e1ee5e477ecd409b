#include "launch/relaunch.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

#include "framework/ansi_text.h"
#include "framework/apartment.h"
#include "framework/handles.h"
#include "launch/handshake.h"
#include "resources/install_form_ids.h"

fw::String ProgramFilesDir;

namespace {

constexpr int kFolderBufferLength = 266;
constexpr DWORD kWaitStepMs = 100;

// The hand-over's two mutexes, with no namespace: held by a first launch
// while it hands over, and by a relaunched copy while its wizard runs.
constexpr char kHandOverMutexName[] = "PLUGINSETUP";
constexpr char kWizardMutexName[] = "SETUPPLUGIN";

// Windows' longest path, in characters.
constexpr DWORD kLongestPath = 32768;

// A wide path, zero-terminated, in a buffer of the longest path; null when
// it could not be had whole.
using WidePath = std::unique_ptr<wchar_t[]>;

WidePath PathBuffer() { return WidePath(new wchar_t[kLongestPath + 1]()); }

// The running executable's path, whole, in its wide form: an 8-bit path of a
// folder outside the system's code page holds '?' and names no file.
WidePath ModulePath() {
  WidePath path = PathBuffer();
  DWORD length = ::GetModuleFileNameW(nullptr, path.get(), kLongestPath);
  if (length == 0 || length >= kLongestPath) return nullptr;
  return path;
}

// The current folder with a trailing backslash, in its wide form.
WidePath CurrentDirectory() {
  WidePath path = PathBuffer();
  DWORD length = ::GetCurrentDirectoryW(kLongestPath, path.get());
  if (length == 0 || length >= kLongestPath) return nullptr;
  if (path[length - 1] != L'\\') path[length] = L'\\';
  return path;
}

// Whether this process was started by a first launch, from its command line.
bool ThisProcessIsACopy() {
  int count = 0;
  fw::UniqueArgumentVector arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
  return arguments.IsValid() && StartedAsCopy(count, arguments.Get());
}

// Tries to make the probe folder in `programsFolder`, and removes it again when made.
ProbeOutcome ProbeProgramsFolder(const fw::String& programsFolder) {
  if (::GetFileAttributesA(programsFolder.c_str()) == INVALID_FILE_ATTRIBUTES) return ProbeOutcome::kNoProgramsFolder;
  const fw::String probe = ProbePath(programsFolder);
  if (!::CreateDirectoryA(probe.c_str(), nullptr)) return ProbeOutcome::kMayNotWrite;
  ::RemoveDirectoryA(probe.c_str());
  return ProbeOutcome::kMayWrite;
}

// Shows the open wizard of another setup process in front.
void BringWizardForward() {
  HWND wizard = ::FindWindowA(SETUP_WIZARD_CLASS, nullptr);
  if (!wizard) return;
  if (::GetWindowLongA(wizard, GWL_STYLE) & WS_MINIMIZE) ::ShowWindow(wizard, SW_RESTORE);
  ::SetForegroundWindow(wizard);
}

// Creates (or opens) a named mutex, not owned; also gives the error code read right after.
fw::UniqueHandle CreateNamedMutex(const char* name, DWORD& lastError) {
  fw::UniqueHandle mutex(::CreateMutexA(nullptr, FALSE, name));
  lastError = ::GetLastError();
  return mutex;
}

// The relaunched copy: runs the wizard unless another copy already does.
ExitCode RunAsRelaunchedCopy(fw::FunctionRef<ExitCode()> runWizard) {
  DWORD error = 0;
  fw::UniqueHandle wizardMutex = CreateNamedMutex(kWizardMutexName, error);
  if (error == ERROR_ALREADY_EXISTS) return ExitCode::kAnotherCopyRunning;
  return runWizard();
}

// The elevated copy as the shell started it: its process, when the shell
// gave one (it may not, when something other than a new process took the
// verb), and whether it was started at all.
struct StartedCopy {
  bool started = false;
  fw::UniqueHandle process;
};

// Starts this program's elevated copy through "runas", with the relaunch
// argument, from the current folder, and lets it take the foreground.
StartedCopy StartElevatedCopy() {
  // The wide forms here alone: the setup may be stored in any folder.
  const WidePath module = ModulePath();
  if (!module) return {};
  const WidePath directory = CurrentDirectory();
  // The shell may hand the verb to an extension that COM starts.
  (void)fw::JoinSingleThreadedApartment();
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof(execute);
  // The copy's process, to wait on; and the call returns only once the shell
  // is done with it, as this process may end soon after.
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  execute.lpVerb = L"runas";
  execute.lpFile = module.get();
  execute.lpParameters = kRelaunchArgument;
  execute.lpDirectory = directory.get();
  execute.nShow = SW_SHOWNORMAL;
  StartedCopy copy;
  copy.started = ::ShellExecuteExW(&execute) != FALSE;
  copy.process.Reset(execute.hProcess);
  // The user's click started this launch, so it may take the foreground; the
  // copy, started through the elevation prompt, may not. Given the right now,
  // before it shows its wizard, the copy brings that wizard to the front.
  if (copy.process) ::AllowSetForegroundWindow(::GetProcessId(copy.process.Get()));
  return copy;
}

// The first launch: starts the elevated copy and waits for it to show itself,
// or to end first.
ExitCode HandOverToElevatedCopy() {
  {
    fw::UniqueHandle copyMutex(::OpenMutexA(MUTEX_MODIFY_STATE, TRUE, kWizardMutexName));
    if (WizardAlreadyRuns(copyMutex.IsValid(), ::GetLastError())) {
      BringWizardForward();
      return ExitCode::kWizardAlreadyOpen;
    }
  }
  const StartedCopy copy = StartElevatedCopy();
  if (!copy.started) return ExitCode::kRelaunchFailed;

  for (int attempts = 0;; ++attempts) {
    fw::UniqueHandle copyMutex(::OpenMutexA(MUTEX_MODIFY_STATE, TRUE, kWizardMutexName));
    switch (OutcomeOfOpenAttempt(copyMutex.IsValid(), ::GetLastError(), attempts)) {
      case WaitOutcome::kCopyShown:
      case WaitOutcome::kCopyElevated:
        return ExitCode::kHandedOver;
      case WaitOutcome::kGiveUp:
        return ExitCode::kCopyDidNotShow;
      case WaitOutcome::kKeepWaiting:
        break;
    }
    // Between two attempts, the copy's end ends the wait at once.
    if (!copy.process) {
      ::Sleep(kWaitStepMs);
    } else if (::WaitForSingleObject(copy.process.Get(), kWaitStepMs) == WAIT_OBJECT_0) {
      DWORD copyExit = STILL_ACTIVE;
      ::GetExitCodeProcess(copy.process.Get(), &copyExit);
      return EndAfterCopyEnded(copyExit);
    }
  }
}

}  // namespace

fw::String GetProgramFilesDir() {
  char buffer[kFolderBufferLength] = {};
  ::SHGetSpecialFolderPathA(::GetDesktopWindow(), buffer, CSIDL_PROGRAM_FILES, FALSE);
  // A folder whose name the system's code page cannot hold reads as another
  // folder's (a look-alike): the probe would be made there. Such a folder is
  // taken as none found, so the wizard runs in this process.
  wchar_t stored[kFolderBufferLength] = {};
  ::SHGetSpecialFolderPathW(::GetDesktopWindow(), stored, CSIDL_PROGRAM_FILES, FALSE);
  return fw::IsExactly(buffer, stored) ? fw::String(buffer) : fw::String();
}

ExitCode RelaunchElevated(bool startedAsCopy, fw::FunctionRef<ExitCode()> runWizard) {
  DWORD error = 0;
  // Held for the whole of this process's part; the process end would release it too.
  fw::UniqueHandle handOverMutex = CreateNamedMutex(kHandOverMutexName, error);
  switch (RoleFromHandOverMutex(handOverMutex.IsValid(), error, startedAsCopy)) {
    case HandshakeRole::kGiveUp:
      return ExitCode::kMutexFailed;
    case HandshakeRole::kRelaunchedCopy:
      handOverMutex.Reset();
      return RunAsRelaunchedCopy(runWizard);
    case HandshakeRole::kFirstLaunch:
      break;
  }
  return HandOverToElevatedCopy();
}

ExitCode RunSetup(fw::FunctionRef<ExitCode()> runWizard) {
  ProgramFilesDir = GetProgramFilesDir();
  const bool startedAsCopy = ThisProcessIsACopy();
  switch (PathAtEntry(ProbeProgramsFolder(ProgramFilesDir), startedAsCopy)) {
    case EntryPath::kHandOver:
      return RelaunchElevated(startedAsCopy, runWizard);
    case EntryPath::kWizardHere:
      break;
  }
  return runWizard();
}
