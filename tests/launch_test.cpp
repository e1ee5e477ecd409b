// The start of the setup: the probe of the programs folder and the hand-over
// to an elevated copy, with real processes, mutexes and folders under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "framework/handles.h"
#include "launch/exit_codes.h"
#include "launch/handshake.h"
#include "launch/relaunch.h"
#include "tests/support/installer_process.h"
#include "tests/support/painted_text.h"
#include "tests/support/program_run.h"
#include "tests/support/windows_under_test.h"

using namespace testing_support;

namespace {

constexpr DWORD kExitWaitMs = 20000;

DWORD Code(ExitCode code) { return static_cast<DWORD>(code); }

// Closes a wizard on its welcome page as a user would: close box, then Yes.
void CloseWizard(HWND wizard, DWORD processId) {
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  HWND question = WaitForMessageBox(processId);
  ASSERT_NE(question, nullptr);
  Answer(question, IDYES);
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override { EndStraySetups(); }
  void TearDown() override { EndStraySetups(); }
};

// A first launch gives its copy about 5.1 s to show itself; one whose copy
// shows itself has ended well before.
constexpr DWORD kWellWithinTheWaitMs = 3000;

struct StartWithoutRights {
  std::optional<DWORD> exitCode;
  DWORD elapsedMs = 0;
};

// Starts the setup as Windows runs a start by a user without administrator
// rights: it cannot make the probe folder, while the elevated copy it starts
// can. Under Wine the copy is not elevated, so a probe folder stands in the
// programs folder while this start probes and goes once it holds "PLUGINSETUP".
StartWithoutRights StartAsAUserWithoutRights() {
  std::optional<LeftoverProbeFolder> probe(std::in_place);
  StartWithoutRights start;
  const DWORD started = ::GetTickCount();
  InstallerProcess setup = InstallerProcess::Start();
  WaitUntil([&] { return MutexExists("PLUGINSETUP") || (start.exitCode = setup.WaitForExit(0)).has_value(); });
  probe.reset();
  if (!start.exitCode) start.exitCode = setup.WaitForExit(kExitWaitMs);
  start.elapsedMs = ::GetTickCount() - started;
  return start;
}

// A window of the test's own, put in front of the others.
fw::UniqueWindow WindowInFront() {
  fw::UniqueWindow window(::CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                            200, nullptr, nullptr, nullptr, nullptr));
  ::SetForegroundWindow(window.Get());
  return window;
}

// A first launch started under this thread's debugger, as a start without
// rights (a probe folder left in the programs folder): the debugger sees the
// copy it starts before that copy runs a single instruction of its own, and
// the two processes' ends. `atCopysStart` is given the copy's process then.
// It also reads the first launch's calls of AllowSetForegroundWindow, by a
// breakpoint on the function's first byte: user32 lies at the same address in
// each process of the session (checked by its bytes before the breakpoint is set).
struct DebuggedHandOver {
  std::optional<DWORD> firstExit;
  std::optional<DWORD> copyExit;
  DWORD copyId = 0;
  // From the copy's end to the first launch's.
  DWORD firstEndAfterCopyMs = 0;
  // The process ids the first launch let take the foreground, in order.
  std::vector<DWORD> foregroundAllowedTo;
  bool watchedTheCall = false;
};

// A one-shot software breakpoint at `address` in a debugged process.
class CallBreakpoint {
 public:
  explicit CallBreakpoint(const void* address) : address_(reinterpret_cast<uintptr_t>(address)) {}
  // Sets it where the process has the same code as this one at the address.
  bool Set(HANDLE process) {
    unsigned char mine[16];
    unsigned char theirs[16];
    SIZE_T read = 0;
    std::memcpy(mine, reinterpret_cast<const void*>(address_), sizeof(mine));
    if (!::ReadProcessMemory(process, reinterpret_cast<void*>(address_), theirs, sizeof(theirs), &read) ||
        read != sizeof(theirs) || std::memcmp(mine, theirs, sizeof(mine)) != 0)
      return false;
    original_ = theirs[0];
    const unsigned char int3 = 0xCC;
    set_ = ::WriteProcessMemory(process, reinterpret_cast<void*>(address_), &int3, 1, nullptr) &&
           ::FlushInstructionCache(process, reinterpret_cast<void*>(address_), 1);
    return set_;
  }
  bool IsAt(const void* address) const { return set_ && reinterpret_cast<uintptr_t>(address) == address_; }
  // The first argument of the call that stopped thread `threadId` here; the
  // breakpoint is taken away and the function runs on as it would have.
  DWORD TakeFirstArgument(HANDLE process, DWORD threadId) {
    fw::UniqueHandle thread(::OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId));
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    ::GetThreadContext(thread.Get(), &context);
#ifdef _WIN64
    const DWORD argument = static_cast<DWORD>(context.Rcx);
    context.Rip = address_;
#else
    DWORD argument = 0;
    ::ReadProcessMemory(process, reinterpret_cast<void*>(context.Esp + 4), &argument, sizeof(argument), nullptr);
    context.Eip = address_;
#endif
    ::WriteProcessMemory(process, reinterpret_cast<void*>(address_), &original_, 1, nullptr);
    ::FlushInstructionCache(process, reinterpret_cast<void*>(address_), 1);
    ::SetThreadContext(thread.Get(), &context);
    set_ = false;
    return argument;
  }

 private:
  uintptr_t address_;
  unsigned char original_ = 0;
  bool set_ = false;
};

DebuggedHandOver HandOverUnderDebugger(const std::function<void(HANDLE copy)>& atCopysStart) {
  LeftoverProbeFolder leftover;
  DebuggedHandOver run;
  const std::string exe = SetupExePath();
  std::string command = "\"" + exe + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, DEBUG_PROCESS, nullptr, nullptr, &startup,
                        &started))
    return run;
  fw::UniqueHandle first(started.hProcess);
  fw::UniqueHandle thread(started.hThread);
  CallBreakpoint allowForeground(
      reinterpret_cast<const void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "AllowSetForegroundWindow")));
  bool loaderBreakpointSeen = false;
  DWORD copyEnded = 0;
  while (!run.firstExit) {
    DEBUG_EVENT event{};
    if (!::WaitForDebugEvent(&event, Patient(kExitWaitMs))) break;
    DWORD status = DBG_CONTINUE;
    const bool inFirst = event.dwProcessId == started.dwProcessId;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) ::CloseHandle(event.u.CreateProcessInfo.hFile);
        if (!inFirst && !run.copyId) {
          run.copyId = event.dwProcessId;
          atCopysStart(event.u.CreateProcessInfo.hProcess);
        }
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) ::CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& exception = event.u.Exception.ExceptionRecord;
        if (exception.ExceptionCode != EXCEPTION_BREAKPOINT) {
          // Anything else goes to the process's own handlers.
          status = DBG_EXCEPTION_NOT_HANDLED;
        } else if (inFirst && allowForeground.IsAt(exception.ExceptionAddress)) {
          run.foregroundAllowedTo.push_back(allowForeground.TakeFirstArgument(first.Get(), event.dwThreadId));
        } else if (inFirst && !loaderBreakpointSeen) {
          // The loader's breakpoint: the imports, user32 among them, are mapped.
          loaderBreakpointSeen = true;
          run.watchedTheCall = allowForeground.Set(first.Get());
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        if (inFirst) {
          run.firstExit = event.u.ExitProcess.dwExitCode;
          run.firstEndAfterCopyMs = ::GetTickCount() - copyEnded;
        } else if (event.dwProcessId == run.copyId) {
          run.copyExit = event.u.ExitProcess.dwExitCode;
          copyEnded = ::GetTickCount();
        }
        break;
      default:
        break;
    }
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  // A copy still running goes on without this debugger.
  if (run.copyId && !run.copyExit) ::DebugActiveProcessStop(run.copyId);
  if (!run.firstExit) ::DebugActiveProcessStop(started.dwProcessId);
  return run;
}

// Memory running out, on any thread and whatever runs: the setup's
// allocation functions end in the last-resort path, a plain box in the
// default handler's form, then exit code 7. The box is a real one, answered
// here as a user would.
TEST(LastResort, MemoryRunningOutIsShownThenEndsWith7) {
  const std::string exe = TestsFolder() + "\\out_of_memory.exe";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  std::string command = "\"" + exe + "\"";
  ASSERT_TRUE(
      ::CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
  fw::UniqueHandle process(started.hProcess);
  fw::UniqueHandle thread(started.hThread);
  HWND box = WaitForMessageBox(started.dwProcessId, kExitWaitMs);
  ASSERT_NE(box, nullptr) << "no box came";
  EXPECT_EQ(WindowText(box), "Install");
  EXPECT_EQ(MessageBoxText(box), "Out of memory.");
  // Read from the screen once the box has drawn itself.
  EXPECT_TRUE(WaitUntil([&] { return ShownMessageBoxIcon(box) == IDI_HAND; }))
      << "not the stop icon: " << DescribeShownIcon(box);
  Answer(box, IDOK);
  ASSERT_EQ(::WaitForSingleObject(process.Get(), kExitWaitMs), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(process.Get(), &code);
  EXPECT_EQ(code, Code(ExitCode::kUnexpectedFailure));
}

TEST(HandshakeDecisions, RoleFromHandOverMutex) {
  struct Case {
    bool handleValid;
    DWORD error;
    bool startedAsCopy;
    HandshakeRole role;
  } cases[] = {
      {true, ERROR_SUCCESS, false, HandshakeRole::kFirstLaunch},
      {true, ERROR_ALREADY_EXISTS, false, HandshakeRole::kRelaunchedCopy},
      {false, ERROR_ACCESS_DENIED, false, HandshakeRole::kRelaunchedCopy},
      {false, ERROR_INVALID_HANDLE, false, HandshakeRole::kGiveUp},
      // A copy whose first launch has already ended creates the mutex afresh.
      {true, ERROR_SUCCESS, true, HandshakeRole::kRelaunchedCopy},
      {true, ERROR_ALREADY_EXISTS, true, HandshakeRole::kRelaunchedCopy},
      {false, ERROR_INVALID_HANDLE, true, HandshakeRole::kGiveUp},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoleFromHandOverMutex(c.handleValid, c.error, c.startedAsCopy), c.role)
        << c.handleValid << " " << c.error << " " << c.startedAsCopy;
}

TEST(HandshakeDecisions, ACopyTakesItsSideOfTheHandOverWhateverItsProbeFound) {
  struct Case {
    ProbeOutcome probe;
    bool startedAsCopy;
    EntryPath path;
  } cases[] = {
      {ProbeOutcome::kMayWrite, false, EntryPath::kWizardHere},
      {ProbeOutcome::kNoProgramsFolder, false, EntryPath::kWizardHere},
      {ProbeOutcome::kMayNotWrite, false, EntryPath::kHandOver},
      // The elevated copy may make the probe folder.
      {ProbeOutcome::kMayWrite, true, EntryPath::kHandOver},
      {ProbeOutcome::kNoProgramsFolder, true, EntryPath::kHandOver},
      {ProbeOutcome::kMayNotWrite, true, EntryPath::kHandOver},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathAtEntry(c.probe, c.startedAsCopy), c.path) << static_cast<int>(c.probe) << " " << c.startedAsCopy;
}

TEST(HandshakeDecisions, OnlyTheRelaunchArgumentAloneMarksACopy) {
  struct Case {
    std::vector<const wchar_t*> arguments;
    bool copy;
  } cases[] = {
      {{L"KelvaraSetup.exe"}, false},
      {{L"KelvaraSetup.exe", L"/relaunched"}, true},
      {{L"KelvaraSetup.exe", L"/RELAUNCHED"}, false},
      {{L"KelvaraSetup.exe", L"/relaunched", L"x"}, false},
      {{L"KelvaraSetup.exe", L"relaunched"}, false},
      {{L"KelvaraSetup.exe", L"/relaunchedx"}, false},
      {{L"KelvaraSetup.exe", L"/relaunche"}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartedAsCopy(static_cast<int>(c.arguments.size()), c.arguments.data()), c.copy) << c.arguments.size();
}

TEST(HandshakeDecisions, WaitEndsAtOnceOnOpenAndGivesUpAfter51Attempts) {
  // An open that succeeds ends the wait even when the last error still reads 2.
  EXPECT_EQ(OutcomeOfOpenAttempt(true, ERROR_FILE_NOT_FOUND, 0), WaitOutcome::kCopyShown);
  EXPECT_EQ(OutcomeOfOpenAttempt(false, ERROR_ACCESS_DENIED, 7), WaitOutcome::kCopyElevated);
  EXPECT_EQ(OutcomeOfOpenAttempt(false, ERROR_FILE_NOT_FOUND, 49), WaitOutcome::kKeepWaiting);
  EXPECT_EQ(OutcomeOfOpenAttempt(false, ERROR_FILE_NOT_FOUND, 50), WaitOutcome::kGiveUp);
}

// A copy that ended before its first launch saw its mark: its reason goes on
// where it is one of the setup's; a wizard that ran was handed over to; any
// other end (a crash, a kill) is a copy that did not show itself.
TEST(HandshakeDecisions, ACopyThatEndedFirstGivesItsReasonOn) {
  struct Case {
    DWORD copyExit;
    ExitCode firstLaunch;
  } cases[] = {
      {Code(ExitCode::kWizardRan), ExitCode::kHandedOver},
      {Code(ExitCode::kAnotherCopyRunning), ExitCode::kAnotherCopyRunning},
      {Code(ExitCode::kMutexFailed), ExitCode::kMutexFailed},
      {Code(ExitCode::kWindowFailed), ExitCode::kWindowFailed},
      {Code(ExitCode::kUnexpectedFailure), ExitCode::kUnexpectedFailure},
      // Codes only a first launch gives, which a copy never does.
      {Code(ExitCode::kHandedOver), ExitCode::kCopyDidNotShow},
      {Code(ExitCode::kRelaunchFailed), ExitCode::kCopyDidNotShow},
      {Code(ExitCode::kWizardAlreadyOpen), ExitCode::kCopyDidNotShow},
      {0xC0000005, ExitCode::kCopyDidNotShow},  // an access violation
      {99, ExitCode::kCopyDidNotShow},          // ended by another program
  };
  for (const Case& c : cases) EXPECT_EQ(EndAfterCopyEnded(c.copyExit), c.firstLaunch) << c.copyExit;
}

TEST(HandshakeDecisions, AnOpenOrHigherRightsWizardMutexMeansAWizardRuns) {
  EXPECT_TRUE(WizardAlreadyRuns(true, ERROR_SUCCESS));
  EXPECT_TRUE(WizardAlreadyRuns(false, ERROR_ACCESS_DENIED));
  EXPECT_FALSE(WizardAlreadyRuns(false, ERROR_FILE_NOT_FOUND));
}

TEST(HandshakeDecisions, ProbePathAddsOneBackslash) {
  EXPECT_EQ(ProbePath("C:\\Program Files"), "C:\\Program Files\\BRV_SETUP");
  EXPECT_EQ(ProbePath("C:\\"), "C:\\BRV_SETUP");
}

// A folder's last character is read in its code page: in 932 a double-byte
// character whose second byte is 0x5C (表, ソ, 能) is no backslash; the same
// bytes in 1252 end in one.
TEST(HandshakeDecisions, TheTrailingBackslashIsFoundByCharactersOfTheCodePage) {
  struct Row {
    UINT codePage;
    const char* folder;
    bool endsInBackslash;
  } rows[] = {
      {932, "C:\\\x83\x41\x83\x76\x83\x8A\x95\x5C", false},  // C:\アプリ表
      {932, "C:\\\x83\x5C\x83\x74\x83\x67", false},          // C:\ソフト
      {932, "C:\\\x94\x5C\\", true},                         // C:\能 and a backslash
      {932, "C:\\", true},
      {1251, "C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB", false},  // C:\Программы
      {1251, "C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\", true},
      {1252, "C:\\Program Files", false},
      {1252, "C:\\\x95\x5C", true},
  };
  for (const Row& r : rows) {
    const std::string folder = r.folder;
    EXPECT_EQ(WithTrailingBackslash(folder, r.codePage), r.endsInBackslash ? folder : folder + "\\")
        << r.codePage << " " << folder;
  }
}

TEST_F(LaunchTest, ProgramsFolderIsFound) {
  std::string folder = GetProgramFilesDir();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(::GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LaunchTest, PassingTheProbeRunsTheWizardHereAndLeavesNoProbeFolder) {
  InstallerProcess setup = InstallerProcess::Start();
  HWND wizard = WaitForWizard(setup.Id());
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(::GetFileAttributesA(ProbePath(GetProgramFilesDir()).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(MutexExists("PLUGINSETUP"));
  EXPECT_FALSE(MutexExists("SETUPPLUGIN"));
  CloseWizard(wizard, setup.Id());
  EXPECT_EQ(setup.WaitForExit(kExitWaitMs), Code(ExitCode::kWizardRan));
}

TEST_F(LaunchTest, FailingTheProbeRelaunchesACopyThatRunsTheWizard) {
  LeftoverProbeFolder leftover;
  InstallerProcess first = InstallerProcess::Start();

  // The copy started through "runas" fails the probe too, meets "PLUGINSETUP"
  // and runs the wizard in its own process while holding "SETUPPLUGIN".
  HWND wizard = WaitForWindow([&] { return FindTopLevel("TfrmInstall", 0, first.Id()); });
  ASSERT_NE(wizard, nullptr);
  DWORD copyId = 0;
  ::GetWindowThreadProcessId(wizard, &copyId);
  EXPECT_NE(copyId, first.Id());
  EXPECT_TRUE(MutexExists("SETUPPLUGIN"));

  // The first launch saw the copy and stepped aside without waiting out its 5 seconds.
  EXPECT_EQ(first.WaitForExit(kExitWaitMs), Code(ExitCode::kHandedOver));
  EXPECT_EQ(FindTopLevel("TfrmInstall", first.Id()), nullptr);
  EXPECT_NE(::IsWindow(wizard), FALSE);

  EXPECT_EQ(CloseWizardAndWaitForExit(wizard), Code(ExitCode::kWizardRan));
  EXPECT_FALSE(MutexExists("SETUPPLUGIN"));
}

// A copy that starts after its first launch stopped waiting (a slow machine, a
// slow answer to the elevation prompt) finds no "PLUGINSETUP": it still runs
// the wizard itself rather than relaunching once more.
TEST_F(LaunchTest, ACopyWhoseFirstLaunchHasEndedRunsTheWizardAndRelaunchesNothing) {
  LeftoverProbeFolder leftover;
  InstallerProcess copy = InstallerProcess::Start("", "", "/relaunched");
  HWND wizard = WaitForWizard(copy.Id());
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(MutexExists("SETUPPLUGIN"));
  EXPECT_FALSE(MutexExists("PLUGINSETUP"));
  EXPECT_EQ(SetupProcessIds(), std::vector<DWORD>{copy.Id()});
  CloseWizard(wizard, copy.Id());
  EXPECT_EQ(copy.WaitForExit(kExitWaitMs), Code(ExitCode::kWizardRan));
}

// The elevated copy passes the probe that its first launch failed; started
// with the relaunch argument, it still marks its wizard. The first launch then
// steps aside at once, and a second start finds the wizard and brings it to
// the front instead of asking for elevation again.
TEST_F(LaunchTest, AnElevatedCopyThatMayWriteTheProgramsFolderMarksItsWizard) {
  struct Row {
    const char* name;
    bool wizardOpen;  // before this start
    ExitCode code;
  } rows[] = {
      {"one start", false, ExitCode::kHandedOver},
      {"a second start while that wizard is open", true, ExitCode::kWizardAlreadyOpen},
  };
  HWND wizard = nullptr;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fw::UniqueWindow inFront;
    if (row.wizardOpen) {
      inFront = WindowInFront();
      ASSERT_EQ(::GetForegroundWindow(), inFront.Get());
    }
    const StartWithoutRights start = StartAsAUserWithoutRights();
    EXPECT_EQ(start.exitCode, Code(row.code));
    EXPECT_LT(start.elapsedMs, kWellWithinTheWaitMs);
    if (!row.wizardOpen) wizard = WaitForWindow([] { return FindTopLevel("TfrmInstall", 0); });
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(MutexExists("SETUPPLUGIN"));
    if (row.wizardOpen) {
      EXPECT_EQ(::GetForegroundWindow(), wizard);
    }
    // One wizard, in one setup process, now and a little later.
    for (int i = 0; i < 10; ++i) {
      const HWND another = FindTopLevel("TfrmInstall", 0, 0, wizard);
      const size_t setups = SetupProcessIds().size();
      EXPECT_EQ(another, nullptr);
      EXPECT_EQ(setups, 1u);
      if (another || setups != 1) break;
      ::Sleep(100);
    }
  }
  EXPECT_EQ(CloseWizardAndWaitForExit(wizard), Code(ExitCode::kWizardRan));
}

// The first launch was started by the user's click and may take the
// foreground; the copy, started through the elevation prompt, may not unless
// given the right. Under Wine there is no foreground lock, so what shows it
// is the call itself, read as it is made: the right given to the copy's id,
// once. The copy's wizard is then in front of the window that was.
TEST_F(LaunchTest, TheFirstLaunchLetsItsCopyTakeTheForeground) {
  const fw::UniqueWindow inFront = WindowInFront();
  ASSERT_EQ(::GetForegroundWindow(), inFront.Get());
  const DebuggedHandOver run = HandOverUnderDebugger([](HANDLE) {});
  ASSERT_TRUE(run.watchedTheCall) << "user32 lies elsewhere in the setup";
  ASSERT_NE(run.copyId, 0u) << "no copy was started";
  EXPECT_EQ(run.firstExit, Code(ExitCode::kHandedOver));
  EXPECT_EQ(run.foregroundAllowedTo, std::vector<DWORD>{run.copyId});
  HWND wizard = WaitForWizard(run.copyId);
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == wizard; }));
  EXPECT_EQ(CloseWizardAndWaitForExit(wizard), Code(ExitCode::kWizardRan));
}

// A copy that ends before it marks its wizard (it met another copy's, it
// failed, it crashed) ends its first launch at once, not after the first
// launch's 5 s wait, with the copy's reason where it gave one. The copy is
// ended at its very start, before it can mark anything, with the exit code
// such a copy ends with.
TEST_F(LaunchTest, ACopyThatEndsBeforeMarkingItsWizardEndsTheFirstLaunchAtOnce) {
  struct Row {
    const char* name;
    DWORD copyExit;
    ExitCode firstExit;
  } rows[] = {
      {"met another copy's wizard", Code(ExitCode::kAnotherCopyRunning), ExitCode::kAnotherCopyRunning},
      {"could not make its window", Code(ExitCode::kWindowFailed), ExitCode::kWindowFailed},
      {"crashed", 0xC0000005, ExitCode::kCopyDidNotShow},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DebuggedHandOver run = HandOverUnderDebugger([&](HANDLE copy) { ::TerminateProcess(copy, row.copyExit); });
    ASSERT_NE(run.copyId, 0u) << "no copy was started";
    EXPECT_EQ(run.copyExit, row.copyExit);
    EXPECT_EQ(run.firstExit, Code(row.firstExit));
    std::printf("%s: the first launch ended %lu ms after its copy\n", row.name, run.firstEndAfterCopyMs);
    EXPECT_LT(run.firstEndAfterCopyMs, kWellWithinTheWaitMs);
    EXPECT_EQ(FindTopLevel("TfrmInstall", 0), nullptr);
    EXPECT_FALSE(MutexExists("PLUGINSETUP"));
  }
}

TEST_F(LaunchTest, ALaunchWhileAnotherWaitsForItsCopyRunsItsOwnWizard) {
  LeftoverProbeFolder leftover;
  HeldMutex waitingFirstLaunch("PLUGINSETUP");
  ASSERT_TRUE(waitingFirstLaunch.IsValid());

  InstallerProcess setup = InstallerProcess::Start();
  HWND wizard = WaitForWizard(setup.Id());
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(MutexExists("SETUPPLUGIN"));
  CloseWizard(wizard, setup.Id());
  EXPECT_EQ(setup.WaitForExit(kExitWaitMs), Code(ExitCode::kWizardRan));
}

TEST_F(LaunchTest, ACopyThatFindsAnotherCopysWizardEndsWithoutAWindow) {
  LeftoverProbeFolder leftover;
  HeldMutex waitingFirstLaunch("PLUGINSETUP");
  HeldMutex runningCopy("SETUPPLUGIN");

  InstallerProcess setup = InstallerProcess::Start();
  EXPECT_EQ(setup.WaitForExit(kExitWaitMs), Code(ExitCode::kAnotherCopyRunning));
  EXPECT_EQ(FindTopLevel("TfrmInstall", 0), nullptr);
}

}  // namespace
