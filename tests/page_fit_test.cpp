// Every page of the real setup at every resolution from 96 to 240 pixels per
// inch: the page text whole inside its box, every control inside the window
// and clear of the others, the window centred. One run per host state and
// resolution goes through the pages that state leads to; each resolution's
// runs take place in a session at it.
#include <gtest/gtest.h>

#include <tuple>

#include "resources/install_form_ids.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/page_fit.h"
#include "tests/support/painted_text.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "tests/support/wizard_layout.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraTestHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";

enum class HostState { kMissing, kTooOld, kReady };

const char* Name(HostState state) {
  switch (state) {
    case HostState::kMissing:
      return "MissingHost";
    case HostState::kTooOld:
      return "Host152";
    case HostState::kReady:
      return "Host160";
  }
  return "";
}

bool WaitFor(const std::function<bool()>& condition) { return WaitUntil(condition, 5000); }

void ExpectCentredInTheWorkArea(HWND window) {
  RECT frame{};
  ::GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
  EXPECT_NEAR(frame.left + frame.right, monitor.rcWork.left + monitor.rcWork.right, 1);
  EXPECT_NEAR(frame.top + frame.bottom, monitor.rcWork.top + monitor.rcWork.bottom, 1);
}

void ExpectFits(const Wizard& wizard, const PageTextShown& page, int ppi) {
  ExpectPageFits(wizard.Window(), page, ppi, WaitFor);
  ExpectCentredInTheWorkArea(wizard.Window());
}

class EveryPageFitsTest : public ::testing::TestWithParam<std::tuple<HostState, int>> {
 protected:
  void SetUp() override {
    ResetMachine(kHostFolder, kHostRoot);
    if (state_ == HostState::kTooOld) WriteHostInstallation({kHostFolder, REG_SZ, 1, 52});
    if (state_ == HostState::kReady) WriteHostInstallation({kHostFolder, REG_SZ, 1, 60});
  }
  void TearDown() override { ResetMachine(kHostFolder); }

  const HostState state_ = std::get<0>(GetParam());
  const int ppi_ = std::get<1>(GetParam());
};

TEST_P(EveryPageFitsTest, TheTextIsWholeAndTheControlsInsideAndApart) {
  ASSERT_TRUE(SessionAt(ppi_));
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  ExpectFits(wizard, WelcomePage(), ppi_);

  if (state_ == HostState::kReady) {
    // The worker held before its body keeps the copy page up.
    FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
    ASSERT_TRUE(worker.IsHeld());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(CopyPage().text));
    ExpectFits(wizard, CopyPage(), ppi_);
    worker.Release();
    ASSERT_TRUE(wizard.WaitForPage(FinishPage().text));
    ExpectFits(wizard, FinishPage(), ppi_);
  } else {
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(WarningPage().text));
    ExpectFits(wizard, WarningPage(), ppi_);
    if (state_ == HostState::kMissing) wizard.Screenshot(("warning-" + std::to_string(ppi_) + "dpi").c_str());
  }
  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryPageFitsTest,
                         ::testing::Combine(::testing::Values(HostState::kMissing, HostState::kTooOld,
                                                              HostState::kReady),
                                            ::testing::Values(96, 120, 144, 168, 192, 240)),
                         [](const ::testing::TestParamInfo<std::tuple<HostState, int>>& info) {
                           return std::string(Name(std::get<0>(info.param))) + ResolutionName(std::get<1>(info.param));
                         });

}  // namespace
