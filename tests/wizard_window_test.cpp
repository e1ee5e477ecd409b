// The wizard window read back from the real window of a running setup.
#include <gtest/gtest.h>

#include "framework/handles.h"
#include "launch/exit_codes.h"
#include "resources/install_form_ids.h"
#include "wizard/page_texts.h"
#include "tests/support/installer_process.h"
#include "tests/support/painted_text.h"
#include "tests/support/windows_under_test.h"

using namespace testing_support;

namespace {

constexpr int kForm = 0;

int Scaled(int designPixels) {
  fw::WindowDc screen(nullptr);
  return ::MulDiv(designPixels, ::GetDeviceCaps(screen.Dc(), LOGPIXELSY), 96);
}

// Width of `text` in a font as the layout gives it, measured by this process.
SIZE TextSize(const char* face, int height, bool bold, bool italic, const std::string& text) {
  fw::UniqueGdiObject font(::CreateFontA(-Scaled(height), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, 0,
                                         0, DEFAULT_CHARSET, 0, 0, 0, 0, face));
  fw::WindowDc screen(nullptr);
  fw::ScopedSelect select(screen.Dc(), font.Get());
  RECT r{0, 0, 0, 0};
  ::DrawTextA(screen.Dc(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  return SIZE{r.right, r.bottom};
}

class WizardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EndStraySetups();
    setup_ = std::make_unique<InstallerProcess>(InstallerProcess::Start());
    wizard_ = WaitForWizard(setup_->Id());
    ASSERT_NE(wizard_, nullptr);
  }
  void TearDown() override {
    setup_.reset();
    EndStraySetups();
  }
  HWND Control(int id) const { return id == kForm ? wizard_ : FindControl(wizard_, id); }

  std::unique_ptr<InstallerProcess> setup_;
  HWND wizard_ = nullptr;
};

TEST_F(WizardWindowTest, EveryControlIsLaidOutAsDesigned) {
  struct Expected {
    int id;
    const char* className;
    int parent;
    RECT bounds;  // left, top, width, height
    const char* caption;
    bool visible;
    const char* autoSizeFont = nullptr;  // a label sized to its caption in this font
    int fontHeight = 0;
  } controls[] = {
      {kIdPnlMain, "TPanel", kForm, {0, 0, 492, 290}, "", true},
      {kIdPnlProgress, "TPanel", kIdPnlMain, {8, 56, 476, 224}, "", true},
      {kIdPb, "TPaintBox", kIdPnlProgress, {1, 1, 474, 160}, nullptr, true},
      {kIdLabel2, "TLabel", kIdPnlProgress, {128, 4, 85, 24}, "Warning!", false, "MS Sans Serif", 19},
      {kIdLabel3, "TLabel", kIdPnlProgress, {226, 14, 122, 13}, "Installation aborted!!!", false, "MS Sans Serif", 12},
      {kIdGbxProgress, "TGroupBox", kIdPnlProgress, {9, 160, 457, 49}, "Copy files progress", false},
      {kIdGProgress, "TGauge", kIdGbxProgress, {8, 20, 441, 20}, "0%", true},
      {kIdBtnDownLoad, "TButton", kIdPnlProgress, {40, 184, 185, 25}, "Download \"Brisvale\"", false},
      {kIdBtnHomePage, "TButton", kIdPnlProgress, {248, 184, 185, 25}, "Quillmere homepage", false},
      {kIdBtnNext, "TButton", kForm, {320, 297, 75, 25}, "&Next", true},
      {kIdBtnCancel, "TButton", kForm, {408, 297, 75, 25}, "Cancel", true},
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.className + std::string(" ") + std::to_string(e.id));
    HWND control = Control(e.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassName(control), e.className);
    EXPECT_EQ(::GetParent(control), Control(e.parent));
    RECT r = RectInParent(control);
    EXPECT_EQ(r.left, Scaled(e.bounds.left));
    EXPECT_EQ(r.top, Scaled(e.bounds.top));
    SIZE size{Scaled(e.bounds.right), Scaled(e.bounds.bottom)};
    if (e.autoSizeFont) size = TextSize(e.autoSizeFont, e.fontHeight, true, false, e.caption);
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);
    if (e.caption) {
      EXPECT_EQ(WindowText(control), e.caption);
    }
    EXPECT_EQ((::GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0, e.visible);
    EXPECT_NE(::IsWindowEnabled(control), FALSE);
  }
}

TEST_F(WizardWindowTest, WindowIsAFixedSingleBorderWindowCentredOnTheScreen) {
  EXPECT_EQ(WindowText(wizard_), "Install");
  RECT client{};
  ::GetClientRect(wizard_, &client);
  EXPECT_EQ(client.right, Scaled(492));
  EXPECT_EQ(client.bottom, Scaled(325));
  LONG style = ::GetWindowLongA(wizard_, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  RECT frame{};
  ::GetWindowRect(wizard_, &frame);
  EXPECT_NEAR(frame.left + frame.right, ::GetSystemMetrics(SM_CXSCREEN), 1);
  EXPECT_NEAR(frame.top + frame.bottom, ::GetSystemMetrics(SM_CYSCREEN), 1);
}

TEST_F(WizardWindowTest, CaptionAndPictureAreCentredTogetherOnceShown) {
  HWND caption = Control(kIdLblCaption);
  HWND picture = Control(kIdImgLabel);
  EXPECT_EQ(WindowText(caption), "Kelvara V1.5 Install ");
  SIZE text = TextSize("Tahoma", 19, true, true, "Kelvara V1.5 Install ");
  RECT c = RectInParent(caption);
  RECT p = RectInParent(picture);
  EXPECT_EQ(c.right - c.left, text.cx);
  EXPECT_EQ(c.bottom - c.top, text.cy);
  EXPECT_EQ(p.right - p.left, 32);
  EXPECT_EQ(p.bottom - p.top, 32);
  int left = (Scaled(492) - 32 - text.cx - 8) / 2;
  EXPECT_EQ(p.left, left);
  EXPECT_EQ(c.left, left + 32 + 8);
  EXPECT_EQ(p.top, Scaled(16));
  EXPECT_EQ(c.top, Scaled(20));
}

TEST_F(WizardWindowTest, WelcomeTextIsDrawnJustifiedInThePanelAndReadableAsItsText) {
  HWND pb = Control(kIdPb);
  EXPECT_EQ(WindowText(pb), kWelcomeText);
  RECT r{};
  ::GetClientRect(pb, &r);
  Pixels expected = RenderPageText(kWelcomeText, r.right, r.bottom, 22, ::GetSysColor(COLOR_WINDOWTEXT));
  Pixels shown;
  // The window may still be painting just after it appeared.
  WaitUntil([&] { return (shown = CaptureFromScreen(pb)) == expected; }, 5000);
  EXPECT_EQ(DifferingPixels(shown, expected), 0);
  // Not a blank panel that happens to match: the text really left marks.
  Pixels blank = RenderPageText("", r.right, r.bottom, 22, 0);
  EXPECT_GT(DifferingPixels(shown, blank), 500);
}

TEST_F(WizardWindowTest, LaterControlsLieOverEarlierOnes) {
  auto ids = [](const std::vector<HWND>& windows) {
    std::vector<int> result;
    for (HWND w : windows) result.push_back(::GetDlgCtrlID(w));
    return result;
  };
  EXPECT_EQ(ids(ChildrenTopDown(wizard_)), (std::vector<int>{kIdBtnCancel, kIdBtnNext, kIdPnlMain}));
  EXPECT_EQ(ids(ChildrenTopDown(Control(kIdPnlMain))),
            (std::vector<int>{kIdPnlProgress, kIdImgLabel, kIdLblCaption}));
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
