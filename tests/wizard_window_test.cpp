// The wizard window read back from the real window of a running setup.
#include <gtest/gtest.h>

#include <vector>

#include "framework/form.h"
#include "framework/handles.h"
#include "launch/exit_codes.h"
#include "resources/install_form_ids.h"
#include "tests/support/installer_process.h"
#include "tests/support/painted_text.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_layout.h"
#include "wizard/page_texts.h"

using namespace testing_support;

namespace {

constexpr int kForm = 0;

// A running setup's wizard.
class StartedWizard {
 public:
  StartedWizard() {
    EndStraySetups();
    setup_ = std::make_unique<InstallerProcess>(InstallerProcess::Start());
    wizard_ = WaitForWizard(setup_->Id());
  }
  ~StartedWizard() {
    setup_.reset();
    EndStraySetups();
  }
  InstallerProcess& Setup() { return *setup_; }
  HWND Wizard() const { return wizard_; }

 private:
  std::unique_ptr<InstallerProcess> setup_;
  HWND wizard_ = nullptr;
};

class WizardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(wizard_, nullptr); }
  HWND Control(int id) const { return id == kForm ? wizard_ : FindControl(wizard_, id); }

  StartedWizard started_;
  InstallerProcess* setup_ = &started_.Setup();
  HWND wizard_ = started_.Wizard();
};

// Saves the window's client area, once painted, when screenshots are asked for.
void SaveScreenshot(HWND window, const std::string& name) {
  std::string folder = FolderFromEnvironment("KELVARA_SCREENSHOTS");
  if (folder.empty()) return;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::Sleep(300);
  SaveBitmap(CaptureFromScreen(window, true), folder + "\\" + name + ".bmp");
}

// The layout at 96 pixels per inch, and scaled at every other resolution:
// fonts, controls, the window, the centred caption and the page text. Each
// resolution's cases run in a session at it.
class WizardLayoutTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_TRUE(SessionAt(GetParam())); }
};

TEST_P(WizardLayoutTest, EveryControlTheWindowAndTheCaptionAreLaidOutAsDesigned) {
  StartedWizard started;
  ASSERT_NE(started.Wizard(), nullptr);
  ExpectWizardLayout(started.Wizard(), GetParam());
  LONG style = ::GetWindowLongA(started.Wizard(), GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  // In the middle of its monitor's work area.
  RECT frame{};
  ::GetWindowRect(started.Wizard(), &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(started.Wizard(), MONITOR_DEFAULTTONEAREST), &monitor));
  EXPECT_NEAR(frame.left + frame.right, monitor.rcWork.left + monitor.rcWork.right, 1);
  EXPECT_NEAR(frame.top + frame.bottom, monitor.rcWork.top + monitor.rcWork.bottom, 1);
  // The frame the wizard made room for is the one the system draws at this resolution.
  RECT client{};
  ::GetClientRect(started.Wizard(), &client);
  ::MapWindowPoints(started.Wizard(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  const fw::FrameThickness expected = fw::FormFrameAt(GetParam());
  EXPECT_EQ(std::vector<LONG>({client.left - frame.left, client.top - frame.top, frame.right - client.right,
                               frame.bottom - client.bottom}),
            std::vector<LONG>({expected.Left, expected.Top, expected.Right, expected.Bottom}));
  SaveScreenshot(started.Wizard(), "welcome-" + std::to_string(GetParam()) + "dpi");
}

TEST_P(WizardLayoutTest, WelcomeTextIsDrawnJustifiedInThePanelAndReadableAsItsText) {
  StartedWizard started;
  ASSERT_NE(started.Wizard(), nullptr);
  HWND pb = FindControl(started.Wizard(), kIdPb);
  EXPECT_EQ(WindowText(pb), kWelcomeText);
  RECT r{};
  ::GetClientRect(pb, &r);
  Pixels expected = RenderPageText(kWelcomeText, r.right, r.bottom, 22, ::GetSysColor(COLOR_BTNTEXT), GetParam());
  Pixels shown;
  // The window may still be painting just after it appeared.
  WaitUntil([&] { return (shown = CaptureFromScreen(pb)) == expected; }, 5000);
  EXPECT_EQ(DifferingPixels(shown, expected), 0);
  // Not a blank panel that happens to match: the text really left marks.
  Pixels blank = RenderPageText("", r.right, r.bottom, 22, 0, GetParam());
  EXPECT_GT(DifferingPixels(shown, blank), 500);
}

INSTANTIATE_TEST_SUITE_P(Screen, WizardLayoutTest, ::testing::Values(96, 120, 144, 168, 192, 240),
                         [](const ::testing::TestParamInfo<int>& info) { return "At" + ResolutionName(info.param); });

TEST_F(WizardWindowTest, LaterControlsLieOverEarlierOnes) {
  auto ids = [](const std::vector<HWND>& windows) {
    std::vector<int> result;
    for (HWND w : windows) result.push_back(::GetDlgCtrlID(w));
    return result;
  };
  EXPECT_EQ(ids(ChildrenTopDown(wizard_)), (std::vector<int>{kIdBtnCancel, kIdBtnNext, kIdPnlMain}));
  EXPECT_EQ(ids(ChildrenTopDown(Control(kIdPnlMain))), (std::vector<int>{kIdPnlProgress, kIdImgLabel, kIdLblCaption}));
  EXPECT_EQ(ids(ChildrenTopDown(Control(kIdPnlProgress))),
            (std::vector<int>{kIdBtnHomePage, kIdBtnDownLoad, kIdGbxProgress, kIdLabel3, kIdLabel2, kIdPb}));
}

TEST_F(WizardWindowTest, TabMovesBetweenTheVisibleButtonsInTabOrder) {
  HWND next = Control(kIdBtnNext);
  HWND cancel = Control(kIdBtnCancel);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(wizard_) == next; }));
  PressKey(next, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(wizard_) == cancel; }));
  PressKey(cancel, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(wizard_) == next; }));
}

TEST_F(WizardWindowTest, AltNPressesNextButEscapeDoesNothing) {
  HWND next = Control(kIdBtnNext);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(wizard_) == next; }));
  PressKey(next, VK_ESCAPE);
  EXPECT_FALSE(WaitUntil([&] { return FindTopLevel("#32770", setup_->Id()) != nullptr; }, 500));
  EXPECT_EQ(WindowText(Control(kIdPb)), kWelcomeText);
  // No host is installed in this prefix: Next leads to the warning page.
  ::PostMessageA(next, WM_SYSCHAR, 'n', 1 << 29);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(Control(kIdPb)) == kWarningText; }));
}

TEST_F(WizardWindowTest, ClosingOnTheWelcomePageAsksAndNoKeepsTheWindow) {
  ::PostMessageA(wizard_, WM_CLOSE, 0, 0);
  HWND question = WaitForMessageBox(setup_->Id());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(WindowText(question), "Confirmation");
  EXPECT_EQ(MessageBoxText(question), "Are you sure you want to quit?");
  EXPECT_NE(::GetDlgItem(question, IDYES), nullptr);
  EXPECT_NE(::GetDlgItem(question, IDNO), nullptr);
  EXPECT_EQ(::GetDlgItem(question, IDCANCEL), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(question) == ::GetDlgItem(question, IDYES); }));
  EXPECT_EQ(::GetWindow(question, GW_OWNER), wizard_);
  EXPECT_FALSE(::IsWindowEnabled(wizard_));

  Answer(question, IDNO);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
  EXPECT_FALSE(setup_->WaitForExit(500).has_value());
  EXPECT_TRUE(::IsWindowVisible(wizard_));
  EXPECT_TRUE(::IsWindowEnabled(wizard_));
  EXPECT_EQ(WindowText(Control(kIdBtnNext)), "&Next");
}

TEST_F(WizardWindowTest, CancelAsksAndYesEndsTheProgram) {
  ClickButton(Control(kIdBtnCancel));
  HWND question = WaitForMessageBox(setup_->Id());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(MessageBoxText(question), "Are you sure you want to quit?");
  Answer(question, IDYES);
  EXPECT_EQ(setup_->WaitForExit(20000), static_cast<DWORD>(ExitCode::kWizardRan));
}

}  // namespace
