// The setup under test, started as a real process, and the machine-wide things
// its start looks at.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/handles.h"

namespace testing_support {

// A path of this machine's file system as a Wine program names it (Z: is "/").
std::string WinePath(const std::string& unixPath);
// The folder that the environment variable `name` names, as a Wine path; empty when unset.
std::string FolderFromEnvironment(const char* name);

// The setup these tests run: the 64-bit build, or the file that the
// environment variable KELVARA_SETUP_UNDER_TEST names (a signed copy, say).
std::string SetupExePath();
// The twin built with a payload of 128 MiB, whose copy lasts long enough to be
// closed or killed midway (or the file KELVARA_LARGE_SETUP_UNDER_TEST names),
// and that payload.
std::string LargeSetupExePath();
std::string LargeSetupPayloadPath();
// The 32-bit release build and the payload it was built with.
std::string ReleaseExePath();
std::string ReleasePayloadPath();

// A running setup process; it is ended when this object goes, if still running.
class InstallerProcess {
 public:
  // Starts the setup (`exe`, SetupExePath() when empty) with `directory` as
  // its current folder (the test's own when empty), and `arguments` after its path.
  static InstallerProcess Start(const std::string& directory = "", const std::string& exe = "",
                                const std::string& arguments = "");
  InstallerProcess(InstallerProcess&&) = default;
  ~InstallerProcess();

  DWORD Id() const { return id_; }
  // The exit code once the process has ended within Patient(`timeoutMs`); nothing otherwise.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs);
  // Ends the process, if still running, and waits for its end.
  void End();

 private:
  InstallerProcess(fw::UniqueHandle process, DWORD id) : process_(std::move(process)), id_(id) {}
  fw::UniqueHandle process_;
  DWORD id_ = 0;
};

// Holds a named mutex for the life of the object, as another launch would.
class HeldMutex {
 public:
  explicit HeldMutex(const char* name) : mutex_(::CreateMutexA(nullptr, FALSE, name)) {}
  bool IsValid() const { return mutex_.IsValid(); }

 private:
  fw::UniqueHandle mutex_;
};

// Holds the setup's copy worker before its body starts. The worker is the one
// thread of the process that was created suspended: one more suspension keeps
// it so after the wizard resumes it, until Release(). Hold() stops it again
// wherever it has got to, a copy midway say.
class FrozenWorker {
 public:
  FrozenWorker(DWORD processId, DWORD guiThreadId);
  ~FrozenWorker() { Release(); }
  bool IsHeld() const { return held_; }
  void Release();
  void Hold();
  // Whether the worker has ended.
  bool Ended() const { return thread_ && ::WaitForSingleObject(thread_.Get(), 0) == WAIT_OBJECT_0; }

 private:
  fw::UniqueHandle thread_;
  bool held_ = false;
};

// Holds a running thread of another process (the wizard's window thread, say)
// from its making until Release(), which Hold() undoes.
class HeldThread {
 public:
  explicit HeldThread(DWORD threadId);
  ~HeldThread() { Release(); }
  bool IsHeld() const { return held_; }
  void Hold();
  void Release();
  // Whether the thread has ended.
  bool Ended() const;

 private:
  fw::UniqueHandle thread_;
  bool held_ = false;
};

// Makes the wizard's window thread `threadId` stop for good right after it
// has hidden the wizard, through a hook loaded into its process
// (kelvara_stall.dll beside the tests): a window thread that never gets to
// its end, at the same moment whether Windows or Wine takes its time to hide
// the window or not.
class StallAfterHide {
 public:
  explicit StallAfterHide(DWORD threadId);
  ~StallAfterHide();
  StallAfterHide(const StallAfterHide&) = delete;
  StallAfterHide& operator=(const StallAfterHide&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  // Whether the thread has stopped there within Patient(`timeoutMs`).
  bool WaitUntilStalled(DWORD timeoutMs) const;

 private:
  fw::UniqueHandle stalled_;
  HMODULE module_ = nullptr;
  HHOOK hook_ = nullptr;
};

// True when a mutex of that name exists now.
bool MutexExists(const char* name);

// A leftover probe folder "BRV_SETUP" in the programs folder, removed again at the end.
class LeftoverProbeFolder {
 public:
  LeftoverProbeFolder();
  ~LeftoverProbeFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// What came of starting a copy of the setup stored in the folder `folder` (a
// wide path), from that folder, while a leftover probe folder makes it hand
// over: the relaunched copy's wizard (null when none came) and the first
// process's exit code (none when it did not end within 20 seconds). The copy
// is removed again; the relaunched one is left running.
struct HandOverFromFolder {
  HWND wizard = nullptr;
  std::optional<DWORD> firstExitCode;
};
HandOverFromFolder StartCopyThatHandsOver(const std::wstring& folder);

// The ids of the setup processes running now.
std::vector<DWORD> SetupProcessIds();

// Ends every setup process still running and removes a leftover probe folder,
// so that each test starts from a clean machine.
void EndStraySetups();

}  // namespace testing_support
