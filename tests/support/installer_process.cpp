#include "tests/support/installer_process.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "launch/handshake.h"
#include "launch/relaunch.h"
#include "tests/support/program_run.h"
#include "tests/support/windows_under_test.h"

namespace testing_support {

std::string WinePath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string FolderFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? WinePath(value) : std::string();
}

std::string SetupExePath() {
  const char* other = std::getenv("KELVARA_SETUP_UNDER_TEST");
  return WinePath(other && *other ? other : KELVARA_SETUP_EXE);
}
std::string LargeSetupExePath() {
  const char* other = std::getenv("KELVARA_LARGE_SETUP_UNDER_TEST");
  return WinePath(other && *other ? other : KELVARA_LARGE_SETUP_EXE);
}
std::string LargeSetupPayloadPath() { return WinePath(KELVARA_LARGE_PAYLOAD); }
std::string ReleaseExePath() { return WinePath(KELVARA_RELEASE_EXE); }
std::string ReleasePayloadPath() { return WinePath(KELVARA_RELEASE_PAYLOAD); }

InstallerProcess InstallerProcess::Start(const std::string& directory, const std::string& program,
                                         const std::string& arguments) {
  std::string exe = program.empty() ? SetupExePath() : program;
  std::string commandLine = "\"" + exe + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // ERROR_INTERNAL_ERROR is Wine's word for a process that died before its
  // loader was done, with no exit code of its own: its Unix side went away
  // before any code of the setup could run (seen once, on a busy machine).
  // That start is made again, twice at most, and said; any other refusal, or
  // a third, is the test's failure.
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                         directory.empty() ? nullptr : directory.c_str(), &startup, &info))
      break;
    DWORD error = ::GetLastError();
    std::fprintf(stderr, "could not start %s: error %lu\n", exe.c_str(), error);
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) return InstallerProcess(fw::UniqueHandle(), 0);
    std::fprintf(stderr, "(died in Wine's loader: started again)\n");
  }
  ::CloseHandle(info.hThread);
  return InstallerProcess(fw::UniqueHandle(info.hProcess), info.dwProcessId);
}

InstallerProcess::~InstallerProcess() { End(); }

void InstallerProcess::End() {
  if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.Get(), 99);
    ::WaitForSingleObject(process_.Get(), 5000);
  }
}

std::optional<DWORD> InstallerProcess::WaitForExit(DWORD timeoutMs) {
  if (!process_ || ::WaitForSingleObject(process_.Get(), Patient(timeoutMs)) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.Get(), &code);
  return code;
}

FrozenWorker::FrozenWorker(DWORD processId, DWORD guiThreadId) {
  fw::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot.Get(), &entry); more; more = ::Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID != processId || entry.th32ThreadID == guiThreadId) continue;
    fw::UniqueHandle thread(::OpenThread(THREAD_SUSPEND_RESUME | SYNCHRONIZE, FALSE, entry.th32ThreadID));
    if (!thread) continue;
    // The previous suspend count tells the worker (1) from running threads (0).
    if (::SuspendThread(thread.Get()) >= 1) {
      thread_ = std::move(thread);
      held_ = true;
      return;
    }
    ::ResumeThread(thread.Get());
  }
}

void FrozenWorker::Release() {
  if (held_) ::ResumeThread(thread_.Get());
  held_ = false;
}

void FrozenWorker::Hold() {
  if (thread_ && !held_) held_ = ::SuspendThread(thread_.Get()) != static_cast<DWORD>(-1);
}

HeldThread::HeldThread(DWORD threadId) : thread_(::OpenThread(THREAD_SUSPEND_RESUME | SYNCHRONIZE, FALSE, threadId)) {
  Hold();
}

void HeldThread::Hold() {
  if (thread_ && !held_) held_ = ::SuspendThread(thread_.Get()) != static_cast<DWORD>(-1);
}

void HeldThread::Release() {
  if (held_) ::ResumeThread(thread_.Get());
  held_ = false;
}

bool HeldThread::Ended() const { return thread_ && ::WaitForSingleObject(thread_.Get(), 0) == WAIT_OBJECT_0; }

StallAfterHide::StallAfterHide(DWORD threadId)
    : stalled_(::CreateEventA(nullptr, TRUE, FALSE, "kelvara-test-window-stalled")),
      module_(::LoadLibraryA((TestsFolder() + "\\kelvara_stall.dll").c_str())) {
  // The name is the machine's: an event left set by an earlier test is cleared.
  if (stalled_) ::ResetEvent(stalled_.Get());
  const auto hook =
      module_ ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(module_, "StallAfterHide")))
              : nullptr;
  if (stalled_ && hook) hook_ = ::SetWindowsHookExA(WH_CALLWNDPROCRET, hook, module_, threadId);
}

StallAfterHide::~StallAfterHide() {
  if (hook_) ::UnhookWindowsHookEx(hook_);
  if (module_) ::FreeLibrary(module_);
}

bool StallAfterHide::WaitUntilStalled(DWORD timeoutMs) const {
  return ::WaitForSingleObject(stalled_.Get(), Patient(timeoutMs)) == WAIT_OBJECT_0;
}

bool MutexExists(const char* name) {
  fw::UniqueHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, name));
  return mutex.IsValid() || ::GetLastError() == ERROR_ACCESS_DENIED;
}

LeftoverProbeFolder::LeftoverProbeFolder() : path_(ProbePath(GetProgramFilesDir()).c_str()) {
  ::CreateDirectoryA(path_.c_str(), nullptr);
}

LeftoverProbeFolder::~LeftoverProbeFolder() { ::RemoveDirectoryA(path_.c_str()); }

HandOverFromFolder StartCopyThatHandsOver(const std::wstring& folder) {
  HandOverFromFolder outcome;
  const std::wstring exe = folder + L"\\KelvaraSetup.exe";
  std::wstring source(MAX_PATH, L'\0');
  source.resize(
      static_cast<size_t>(::MultiByteToWideChar(CP_ACP, 0, SetupExePath().c_str(), -1, &source[0], MAX_PATH) - 1));
  if (!::CopyFileW(source.c_str(), exe.c_str(), FALSE)) return outcome;
  LeftoverProbeFolder probe;
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                       &info)) {
    fw::UniqueHandle first(info.hProcess);
    fw::UniqueHandle thread(info.hThread);
    outcome.wizard = WaitForWindow([&] { return FindTopLevel("TfrmInstall", 0, info.dwProcessId); });
    DWORD code = 0;
    if (::WaitForSingleObject(first.Get(), 20000) == WAIT_OBJECT_0 && ::GetExitCodeProcess(first.Get(), &code))
      outcome.firstExitCode = code;
  }
  ::DeleteFileW(exe.c_str());
  return outcome;
}

std::vector<DWORD> SetupProcessIds() {
  fw::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  std::vector<DWORD> setups;
  for (BOOL more = ::Process32First(snapshot.Get(), &entry); more; more = ::Process32Next(snapshot.Get(), &entry)) {
    if (lstrcmpiA(entry.szExeFile, "KelvaraSetup.exe") == 0) setups.push_back(entry.th32ProcessID);
  }
  return setups;
}

void EndStraySetups() {
  for (DWORD id : SetupProcessIds()) {
    fw::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process) continue;
    ::TerminateProcess(process.Get(), 99);
    ::WaitForSingleObject(process.Get(), 5000);
  }
  ::RemoveDirectoryA(ProbePath(GetProgramFilesDir()).c_str());
}

}  // namespace testing_support
