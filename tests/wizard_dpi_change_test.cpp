// The wizard moved to a monitor of another resolution: Windows sends it
// WM_DPICHANGED with the new pixels per inch and a suggested rectangle, and
// every control, font and distance is laid out again for it. The wizard runs
// in this process, so the message carries its rectangle as Windows' does.
#include <gtest/gtest.h>

#include "framework/application.h"
#include "resources/install_form_ids.h"
#include "tests/support/machine_state.h"
#include "tests/support/page_fit.h"
#include "tests/support/painted_text.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_layout.h"
#include "wizard/mainpas.h"
#include "wizard/page_texts.h"

using namespace testing_support;

namespace {

// Serves this thread's messages until `condition` holds or `timeoutMs` passes.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000) {
  const DWORD start = ::GetTickCount();
  while (!condition()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    ::Sleep(10);
  }
  return true;
}

// The window rectangle Windows would suggest on a monitor whose top-left
// corner is the screen's: the client area scaled to the new resolution.
RECT SuggestedRect(HWND window, int pixelsPerInch) {
  RECT suggested{0, 0, ::MulDiv(492, pixelsPerInch, 96), ::MulDiv(325, pixelsPerInch, 96)};
  ::AdjustWindowRectEx(&suggested, static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(window, GWL_EXSTYLE)));
  ::OffsetRect(&suggested, -suggested.left, -suggested.top);
  return suggested;
}

void MoveToMonitorOf(HWND window, int pixelsPerInch) {
  RECT suggested = SuggestedRect(window, pixelsPerInch);
  ::SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(pixelsPerInch, pixelsPerInch), reinterpret_cast<LPARAM>(&suggested));
}

bool ShowsWelcomeTextAt(HWND wizard, int pixelsPerInch) {
  HWND pb = FindControl(wizard, kIdPb);
  RECT r{};
  ::GetClientRect(pb, &r);
  Pixels expected = RenderPageText(kWelcomeText, r.right, r.bottom, 22, ::GetSysColor(COLOR_WINDOWTEXT), pixelsPerInch);
  return PumpUntil([&] { return CaptureFromScreen(pb) == expected; });
}

TEST(WizardResolutionChange, TheWizardIsLaidOutAgainForEachMonitorItMovesTo) {
  fw::Application.Initialize();
  fw::Application.SetTitle("Install");
  auto* wizard = new TfrmInstall();  // kept, as the program keeps it
  wizard->Show();
  HWND window = wizard->Handle();
  const int start = fw::ScreenPixelsPerInch();
  ExpectWizardLayout(window, start);
  EXPECT_TRUE(ShowsWelcomeTextAt(window, start));

  for (int pixelsPerInch : {144, 120, start}) {
    SCOPED_TRACE(pixelsPerInch);
    MoveToMonitorOf(window, pixelsPerInch);
    ExpectWizardLayout(window, pixelsPerInch);
    EXPECT_TRUE(ShowsWelcomeTextAt(window, pixelsPerInch));
  }

  // With no host, Next leads to the warning page, whose text needs a line
  // more at some resolutions: the wizard makes room for it on each move.
  RemoveHostInstallation();
  EXPECT_FALSE(wizard->btnNextClick());
  for (int pixelsPerInch : {144, 240, 120, start}) {
    MoveToMonitorOf(window, pixelsPerInch);
    ExpectPageFits(window, WarningPage(), pixelsPerInch, [](const std::function<bool()>& c) { return PumpUntil(c); });
  }
}

}  // namespace
