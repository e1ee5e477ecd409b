// A close at the copy's last instants, end to end: the real 64-bit installer
// with its 128 MiB payload, its copy worker held (suspended from outside) at
// each step of its end, and each way a user or the system ends the wizard.
// Whatever comes at whatever moment, the close asks its question or is refused
// with the window still shown, and once the window has gone the process
// follows it, by its own end (exit code 0), not by the last resort (9); the
// plug-in file, the host folder and the key are read back.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "framework/handles.h"
#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/page_texts.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraEndMomentHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";
const std::string kTarget = kHostFolder + "\\Kelvmark.plgn";
const std::string kTemporary = kHostFolder + "\\Kelvmark.plg~";
const char kEarlier[] = "an earlier plug-in, to be kept";
constexpr int kChunk = 200000;

// The size of the file at `path`, -1 when there is none.
long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int GaugePercent(const Wizard& wizard) {
  const std::string text = WindowText(wizard.Control(kIdGProgress));
  return text.empty() ? -1 : std::atoi(text.c_str());
}

// Spins (the moments are milliseconds wide) until `condition` holds, for at most a minute.
bool SpinUntil(const std::function<bool()>& condition) {
  const DWORD start = ::GetTickCount();
  while (!condition())
    if (::GetTickCount() - start > Patient(60000)) return false;
  return true;
}

bool WindowShown(const Wizard& wizard) { return ::IsWindowVisible(wizard.Window()) != FALSE; }

// Sends `message` as Windows does; the answer, or nothing after 20 seconds.
std::optional<LRESULT> SendAsWindows(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, Patient(20000), &answer))
    return std::nullopt;
  return static_cast<LRESULT>(answer);
}

// Where the worker is held, each step of its end:
enum class Moment {
  // the last chunk written (and its report shown), before the flush and the rename;
  kAfterTheLastChunk,
  // waiting for its last report (100 %) to be shown, which the window then shows;
  kInsideTheLastReport,
  // the file renamed into place and its end raised, the close coming before
  // the window has taken that end up (the worker is held in it);
  kAfterTheRename,
  // in its end, which the window has taken up: the finish page is shown, the
  // worker has not ended.
  kInsideItsEnd,
};

// What ends the wizard.
enum class Ending { kCancelYes, kCloseYes, kCloseNo, kSessionEnd };

struct MomentCase {
  const char* name;
  Moment moment;
  Ending ending;
};

class EndMomentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine(kHostFolder, kHostRoot);
    payloadSize_ = FileSize(LargeSetupPayloadPath());
    ASSERT_GT(payloadSize_, 2 * kChunk);
  }
  void TearDown() override { ResetMachine(kHostFolder); }

  // The held run both tests start from: a fresh machine with an earlier
  // plug-in, the large setup started and its worker held at `moment` as
  // HoldAt does, made again until it could be (five runs at most).
  // `onNewRun` comes before each run, `window` is left held.
  void StartAndHoldAt(
      Moment moment, std::optional<Wizard>& wizard, std::optional<FrozenWorker>& worker,
      std::optional<HeldThread>& window, HWND& wizardWindow, const std::function<void()>& close,
      const std::function<void()>& onNewRun = [] {}) {
    for (int attempt = 1;; ++attempt) {
      ASSERT_LE(attempt, 5) << "the worker could not be held at that moment";
      onNewRun();
      ResetMachine(kHostFolder, kHostRoot);
      WriteWholeFile(kTarget, kEarlier);
      WriteHostInstallation({kHostFolder, REG_SZ, 1, 60});
      wizard.reset();
      wizard.emplace("", LargeSetupExePath());
      ASSERT_TRUE(wizard->Shown());
      const DWORD windowThread = ::GetWindowThreadProcessId(wizard->Window(), nullptr);
      worker.emplace(wizard->ProcessId(), windowThread);
      ASSERT_TRUE(worker->IsHeld());
      window.emplace(windowThread);
      wizardWindow = wizard->Window();
      if (HoldAt(moment, *wizard, *worker, *window, close)) {
        std::printf("held in attempt %d\n", attempt);
        return;
      }
    }
  }

  // Starts the copy and holds the worker at `moment`; false when the road
  // went past it before it could be held (the wizard is then ended and the
  // run is made again). `window` is the wizard's thread, held for a while on
  // the way. After the rename, `close` comes while the window is held, before
  // the worker raises its end, and so is taken up first; at the other moments
  // it comes once the worker is held, and the window stays held until then.
  bool HoldAt(Moment moment, Wizard& wizard, FrozenWorker& worker, HeldThread& window,
              const std::function<void()>& close) {
    window.Release();
    worker.Release();
    wizard.Press(kIdBtnNext);
    bool held = false;
    switch (moment) {
      case Moment::kAfterTheLastChunk:
        held = SpinUntil([&] { return GaugePercent(wizard) >= 100; });
        worker.Hold();
        held = held && FileSize(kTemporary) == payloadSize_ && ReadWholeFile(kTarget) == kEarlier;
        break;
      case Moment::kInsideTheLastReport:
        // The worker, waiting for its last report; held there once the
        // window has shown it.
        held = StepToTheLastReport(worker, window);
        worker.Hold();
        window.Release();
        held =
            held && WaitUntil([&] { return GaugePercent(wizard) == 100; }, 5000) && ReadWholeFile(kTarget) == kEarlier;
        break;
      case Moment::kAfterTheRename:
      case Moment::kInsideItsEnd:
        // From its last report, shown, the worker flushes, renames and raises
        // its end, which waits for the window, held meanwhile.
        held = StepToTheLastReport(worker, window);
        worker.Hold();
        window.Release();
        held = held && WaitUntil([&] { return GaugePercent(wizard) == 100; }, 5000);
        window.Hold();
        if (held && moment == Moment::kAfterTheRename) close();
        worker.Release();
        // (The window's texts cannot be read while it is held.)
        held = held && WaitUntil([&] { return FileSize(kTarget) == payloadSize_ && FileSize(kTemporary) < 0; }, 10000);
        ::Sleep(100);
        worker.Hold();
        if (moment == Moment::kInsideItsEnd) {
          window.Release();
          held = held && wizard.WaitForPage(kFinishText) && !worker.Ended();
        }
        break;
    }
    if (!held) {
      std::printf("not held: gauge %d, page %s, temporary %lld, target %lld of %lld, worker %s\n", GaugePercent(wizard),
                  wizard.PageText().substr(0, 12).c_str(), FileSize(kTemporary), FileSize(kTarget), payloadSize_,
                  worker.Ended() ? "ended" : "running");
      worker.Release();
      window.Release();
      wizard.EndProcess();
      return false;
    }
    window.Hold();
    if (moment != Moment::kAfterTheRename) close();
    return true;
  }

  // Near the copy's end, lets the worker through its reports one at a time,
  // each shown while the worker is held, until it has written the file whole
  // and waits for its last report; the window is then held. The worker
  // waits for each report: were the window held early, it would stop short.
  bool StepToTheLastReport(FrozenWorker& worker, HeldThread& window) {
    if (!SpinUntil([&] { return FileSize(kTemporary) >= payloadSize_ - 2 * kChunk; })) return false;
    window.Hold();
    for (int step = 0; step < 20 && FileSize(kTemporary) < payloadSize_; ++step) {
      worker.Hold();
      window.Release();
      ::Sleep(50);
      window.Hold();
      worker.Release();
      ::Sleep(50);
    }
    ::Sleep(50);
    return FileSize(kTemporary) == payloadSize_;
  }

  long long payloadSize_ = 0;
};

class EndMomentTest : public EndMomentFixture, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(EndMomentTest, AsksOrRefusesAndTheProcessFollowsItsWindow) {
  const MomentCase& c = GetParam();
  std::optional<Wizard> wizard;
  std::optional<FrozenWorker> worker;
  std::optional<HeldThread> window;
  // The close: the window's Cancel, its close, or the session's end.
  HWND wizardWindow = nullptr;
  std::optional<LRESULT> ended;
  std::thread session;
  const bool onTheFinishPage = c.moment == Moment::kInsideItsEnd;
  auto close = [&] {
    switch (c.ending) {
      case Ending::kCancelYes:
        ::PostMessageA(wizardWindow, WM_COMMAND, MAKEWPARAM(kIdBtnCancel, BN_CLICKED),
                       reinterpret_cast<LPARAM>(wizard->Control(kIdBtnCancel)));
        break;
      case Ending::kCloseYes:
      case Ending::kCloseNo:
        ::PostMessageA(wizardWindow, WM_CLOSE, 0, 0);
        break;
      case Ending::kSessionEnd:
        // Windows asks first, then tells: from another thread, since the
        // window may wait for the held worker in there.
        session = std::thread([&] {
          const std::optional<LRESULT> mayEnd = SendAsWindows(wizardWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
          EXPECT_TRUE(mayEnd.has_value()) << "no answer to WM_QUERYENDSESSION";
          if (mayEnd) {
            EXPECT_EQ(*mayEnd != FALSE, onTheFinishPage) << "refused only during the copy";
          }
          ended = SendAsWindows(wizardWindow, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        });
        break;
    }
  };
  // A session's end that came in a run given up on has nothing left to wait for.
  StartAndHoldAt(c.moment, wizard, worker, window, wizardWindow, close, [&] {
    if (session.joinable()) session.join();
  });
  if (HasFatalFailure()) {
    if (session.joinable()) session.join();
    return;
  }
  const bool renamed = c.moment == Moment::kAfterTheRename || onTheFinishPage;

  window->Release();

  if (c.ending == Ending::kSessionEnd) {
    // The window may wait for the worker in its WM_ENDSESSION; let it go.
    ::Sleep(300);
    worker->Release();
    session.join();
    EXPECT_TRUE(ended.has_value()) << "no answer to WM_ENDSESSION";
    // Windows ends the process once it has answered.
    wizard->EndProcess();
  } else {
    HWND question = wizard->WaitForBox(onTheFinishPage ? 1500 : 20000);
    if (onTheFinishPage) {
      // No question on the finish page: the window's close closes it, and
      // Cancel, disabled there, does nothing.
      EXPECT_EQ(question, nullptr) << "a box came on the finish page: " << WindowText(question);
      if (c.ending == Ending::kCancelYes) {
        EXPECT_TRUE(WindowShown(*wizard)) << "Cancel, disabled, closed the window";
        ::PostMessageA(wizardWindow, WM_CLOSE, 0, 0);
      }
    } else {
      ASSERT_NE(question, nullptr) << "no question came, and the window is "
                                   << (WindowShown(*wizard) ? "shown" : "gone");
      EXPECT_EQ(WindowText(question), "Confirmation");
      EXPECT_TRUE(WindowShown(*wizard));
      Answer(question, c.ending == Ending::kCloseNo ? IDNO : IDYES);
      ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
    }
    worker->Release();
    if (c.ending == Ending::kCloseNo && !onTheFinishPage) {
      // Still there: the copy's end brings the finish page; Finish installs.
      ASSERT_TRUE(wizard->WaitForPage(kFinishText)) << wizard->PageText();
      EXPECT_TRUE(WindowShown(*wizard));
      wizard->Press(kIdBtnNext);
    }
    ASSERT_TRUE(WaitUntil([&] { return !WindowShown(*wizard); })) << "the window did not go";
    const DWORD gone = ::GetTickCount();
    // Its own end, not the last resort's (which would give 9, 3 s on).
    EXPECT_EQ(wizard->WaitForExit(10000), std::optional<DWORD>(0)) << "the process outlived its window";
    std::printf("the process ended %lu ms after its window\n", ::GetTickCount() - gone);
  }

  const bool installed = c.ending == Ending::kCloseNo && !onTheFinishPage;
  EXPECT_EQ(EntriesOf(kHostFolder), std::vector<std::string>{"Kelvmark.plgn"});
  const std::string file = ReadWholeFile(kTarget);
  if (renamed || installed) {
    EXPECT_EQ(static_cast<long long>(file.size()), payloadSize_) << "the plug-in is not the whole payload";
  } else {
    EXPECT_EQ(file, kEarlier) << "the earlier plug-in changed";
  }
  // A new plug-in in place is registered however the window closes.
  if (renamed || installed) {
    EXPECT_EQ(PluginKeyValues(), CompletePluginKey(kTarget));
  } else {
    EXPECT_TRUE(PluginKeyValues().empty()) << "registered with the earlier plug-in";
  }
}

// The last resort: the window has gone, its thread is stuck (stopped here
// right after it hid the window) and
// the worker has not ended (held inside its end). The process ends all the
// same, a few seconds on, with exit code 9; the plug-in put in place stays,
// registered as the window closed, and nothing else is left.
TEST_F(EndMomentFixture, TheLastResortEndsAProcessThatOutlivesItsWindow) {
  std::optional<Wizard> wizard;
  std::optional<FrozenWorker> worker;
  std::optional<HeldThread> window;
  HWND wizardWindow = nullptr;
  auto close = [&] { ::PostMessageA(wizardWindow, WM_CLOSE, 0, 0); };
  ASSERT_NO_FATAL_FAILURE(StartAndHoldAt(Moment::kInsideItsEnd, wizard, worker, window, wizardWindow, close));
  // The close has been posted: the window thread, let go, hides the window
  // and stops right there, as one that never gets to its end would.
  StallAfterHide stall(::GetWindowThreadProcessId(wizardWindow, nullptr));
  ASSERT_TRUE(stall.Hooked());
  window->Release();
  ASSERT_TRUE(stall.WaitUntilStalled(20000)) << "the window did not go";
  EXPECT_FALSE(WindowShown(*wizard));
  const DWORD gone = ::GetTickCount();
  EXPECT_EQ(wizard->WaitForExit(20000), std::optional<DWORD>(9)) << "not ended by the last resort";
  std::printf("ended by the last resort %lu ms after its window\n", ::GetTickCount() - gone);
  EXPECT_EQ(EntriesOf(kHostFolder), std::vector<std::string>{"Kelvmark.plgn"});
  EXPECT_EQ(static_cast<long long>(ReadWholeFile(kTarget).size()), payloadSize_);
  // Registered as the window closed, before its thread got stuck.
  EXPECT_EQ(PluginKeyValues(), CompletePluginKey(kTarget));
}

// A relaunched copy holds "SETUPPLUGIN" while its wizard runs. One whose
// window has gone but whose process is stuck (its window thread stopped here
// right after it hid the window) still holds it: a later start that hands over
// takes it for an open wizard, brings forward nothing it can show and ends
// (8). The last resort ends the stuck copy a few seconds after its window
// (9); the mutex goes with it, and the next start hands over again (1).
TEST(StuckCopyTest, HoldsTheWizardMutexOnlyUntilTheLastResortEndsIt) {
  EndStraySetups();
  InstallerProcess copy = InstallerProcess::Start("", "", "/relaunched");
  HWND wizard = WaitForWizard(copy.Id());
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(MutexExists("SETUPPLUGIN"));
  StallAfterHide stall(::GetWindowThreadProcessId(wizard, nullptr));
  ASSERT_TRUE(stall.Hooked());
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  HWND question = WaitForMessageBox(copy.Id());
  ASSERT_NE(question, nullptr);
  Answer(question, IDYES);
  ASSERT_TRUE(stall.WaitUntilStalled(20000)) << "the window did not go";
  EXPECT_FALSE(::IsWindowVisible(wizard));
  const DWORD gone = ::GetTickCount();
  EXPECT_TRUE(MutexExists("SETUPPLUGIN"));
  {
    LeftoverProbeFolder probe;
    InstallerProcess later = InstallerProcess::Start();
    EXPECT_EQ(later.WaitForExit(20000), std::optional<DWORD>(8))
        << "the later start did not take it for an open wizard";
  }
  EXPECT_EQ(copy.WaitForExit(20000), std::optional<DWORD>(9));
  std::printf("the stuck copy ended %lu ms after its window\n", ::GetTickCount() - gone);
  EXPECT_FALSE(MutexExists("SETUPPLUGIN"));
  {
    LeftoverProbeFolder probe;
    InstallerProcess next = InstallerProcess::Start();
    EXPECT_EQ(next.WaitForExit(20000), std::optional<DWORD>(1)) << "the next start did not hand over";
  }
  EndStraySetups();
}

INSTANTIATE_TEST_SUITE_P(
    MomentsAndEndings, EndMomentTest,
    ::testing::Values(MomentCase{"AfterTheLastChunkCancelYes", Moment::kAfterTheLastChunk, Ending::kCancelYes},
                      MomentCase{"AfterTheLastChunkCloseYes", Moment::kAfterTheLastChunk, Ending::kCloseYes},
                      MomentCase{"AfterTheLastChunkCloseNo", Moment::kAfterTheLastChunk, Ending::kCloseNo},
                      MomentCase{"AfterTheLastChunkSessionEnd", Moment::kAfterTheLastChunk, Ending::kSessionEnd},
                      MomentCase{"InsideTheLastReportCancelYes", Moment::kInsideTheLastReport, Ending::kCancelYes},
                      MomentCase{"InsideTheLastReportCloseYes", Moment::kInsideTheLastReport, Ending::kCloseYes},
                      MomentCase{"InsideTheLastReportCloseNo", Moment::kInsideTheLastReport, Ending::kCloseNo},
                      MomentCase{"InsideTheLastReportSessionEnd", Moment::kInsideTheLastReport, Ending::kSessionEnd},
                      MomentCase{"AfterTheRenameCancelYes", Moment::kAfterTheRename, Ending::kCancelYes},
                      MomentCase{"AfterTheRenameCloseYes", Moment::kAfterTheRename, Ending::kCloseYes},
                      MomentCase{"AfterTheRenameCloseNo", Moment::kAfterTheRename, Ending::kCloseNo},
                      MomentCase{"AfterTheRenameSessionEnd", Moment::kAfterTheRename, Ending::kSessionEnd},
                      MomentCase{"InsideItsEndCancel", Moment::kInsideItsEnd, Ending::kCancelYes},
                      MomentCase{"InsideItsEndClose", Moment::kInsideItsEnd, Ending::kCloseYes},
                      MomentCase{"InsideItsEndSessionEnd", Moment::kInsideItsEnd, Ending::kSessionEnd}),
    [](const ::testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.name); });

}  // namespace
