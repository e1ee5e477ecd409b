#include "launch/relaunch.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "framework/handles.h"
#include "launch/handshake.h"

std::string ProgramFilesDir;

namespace {

constexpr int kFolderBufferLength = 266;
constexpr DWORD kWaitStepMs = 100;

std::string ModulePath() {
  char path[MAX_PATH + 1] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

std::string CurrentDirectory() {
  char path[MAX_PATH + 1] = {};
  DWORD length = ::GetCurrentDirectoryA(MAX_PATH, path);
  return WithTrailingBackslash(std::string(path, length <= MAX_PATH ? length : 0));
}

// Creates (or opens) a named mutex, not owned; also gives the error code read right after.
fw::UniqueHandle CreateNamedMutex(const char* name, DWORD& lastError) {
  fw::UniqueHandle mutex(::CreateMutexA(nullptr, FALSE, name));
  lastError = ::GetLastError();
  return mutex;
}

// The relaunched copy: runs the wizard unless another copy already does.
ExitCode RunAsRelaunchedCopy(const std::function<ExitCode()>& runWizard) {
  DWORD error = 0;
  fw::UniqueHandle wizardMutex = CreateNamedMutex("SETUPPLUGIN", error);
  if (error == ERROR_ALREADY_EXISTS) return ExitCode::kAnotherCopyRunning;
  return runWizard();
}

// The first launch: starts the elevated copy and waits for it to show itself.
ExitCode HandOverToElevatedCopy() {
  std::string module = ModulePath();
  std::string directory = CurrentDirectory();
  auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteA(nullptr, "runas", module.c_str(), "", directory.c_str(), SW_SHOWNORMAL));
  if (result <= 32) return ExitCode::kRelaunchFailed;

  for (int attempts = 0;; ++attempts) {
    fw::UniqueHandle copyMutex(::OpenMutexA(MUTEX_MODIFY_STATE, TRUE, "SETUPPLUGIN"));
    switch (OutcomeOfOpenAttempt(copyMutex.IsValid(), ::GetLastError(), attempts)) {
      case WaitOutcome::kCopyShown:
      case WaitOutcome::kCopyElevated:
        return ExitCode::kHandedOver;
      case WaitOutcome::kGiveUp:
        return ExitCode::kCopyDidNotShow;
      case WaitOutcome::kKeepWaiting:
        ::Sleep(kWaitStepMs);
        break;
    }
  }
}

}  // namespace

std::string GetProgramFilesDir() {
  char buffer[kFolderBufferLength] = {};
  ::SHGetSpecialFolderPathA(::GetDesktopWindow(), buffer, CSIDL_PROGRAM_FILES, FALSE);
  return std::string(buffer);
}

ExitCode RelaunchElevated(const std::function<ExitCode()>& runWizard) {
  DWORD error = 0;
  // Held for the whole of this process's part; the process end would release it too.
  fw::UniqueHandle handOverMutex = CreateNamedMutex("PLUGINSETUP", error);
  switch (RoleFromHandOverMutex(handOverMutex.IsValid(), error)) {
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

ExitCode RunSetup(const std::function<ExitCode()>& runWizard) {
  ProgramFilesDir = GetProgramFilesDir();
  if (::GetFileAttributesA(ProgramFilesDir.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::string probe = ProbePath(ProgramFilesDir);
    if (!::CreateDirectoryA(probe.c_str(), nullptr)) return RelaunchElevated(runWizard);
    ::RemoveDirectoryA(probe.c_str());
  }
  return runWizard();
}
