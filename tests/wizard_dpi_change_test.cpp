// The wizard moved to a monitor of another resolution: Windows asks it for its
// size there (WM_GETDPISCALEDSIZE), then sends it WM_DPICHANGED with the new
// pixels per inch and a suggested rectangle, which it takes as it comes; every
// control, font, distance and title-bar icon is laid out again for it. The wizard runs
// in this process, so the message carries its rectangle as Windows' does.
#include <gtest/gtest.h>

#include <vector>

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

// Sends the wizard what Windows sends on a move to a monitor of
// `pixelsPerInch`, with the suggested rectangle's top-left corner at `at`;
// gives that rectangle.
RECT MoveToMonitorOf(HWND window, int pixelsPerInch, POINT at = {0, 0}) {
  RECT suggested = SuggestedRect(window, pixelsPerInch);
  ::OffsetRect(&suggested, at.x, at.y);
  const RECT sent = suggested;
  ::SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(pixelsPerInch, pixelsPerInch), reinterpret_cast<LPARAM>(&suggested));
  return sent;
}

std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

RECT WindowRect(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

// A system metric at a resolution, as Windows 10 1607 and later tell it.
int MetricAt(int metric, int pixelsPerInch) {
  using Function = int(WINAPI*)(int, UINT);
  static const auto forDpi = reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetSystemMetricsForDpi")));
  return forDpi ? forDpi(metric, static_cast<UINT>(pixelsPerInch)) : -1;
}

// The width of the window's icon of `kind` (ICON_BIG or ICON_SMALL), or 0.
int IconWidth(HWND window, WPARAM kind) {
  HICON icon = reinterpret_cast<HICON>(::SendMessageA(window, WM_GETICON, kind, 0));
  ICONINFO info{};
  if (!icon || !::GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  ::GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// Before a move to a monitor of another resolution Windows asks the window
// what size it will take there (WM_GETDPISCALEDSIZE): the layout's client
// area at that resolution, in the frame Windows draws there (the title bar
// and border of that resolution's metrics, which do not grow in step).
void ExpectScaledSizeAnswered(HWND window, int pixelsPerInch) {
  SIZE size{1, 1};
  EXPECT_TRUE(::SendMessageA(window, 0x02E4 /* WM_GETDPISCALEDSIZE */, static_cast<WPARAM>(pixelsPerInch),
                             reinterpret_cast<LPARAM>(&size)));
  const int border = MetricAt(SM_CXFIXEDFRAME, pixelsPerInch);
  const int title = MetricAt(SM_CYCAPTION, pixelsPerInch) + MetricAt(SM_CYFIXEDFRAME, pixelsPerInch);
  EXPECT_EQ(size.cx, ::MulDiv(492, pixelsPerInch, 96) + 2 * border);
  EXPECT_EQ(size.cy, ::MulDiv(325, pixelsPerInch, 96) + title + MetricAt(SM_CYFIXEDFRAME, pixelsPerInch));
}

bool ShowsWelcomeTextAt(HWND wizard, int pixelsPerInch) {
  HWND pb = FindControl(wizard, kIdPb);
  RECT r{};
  ::GetClientRect(pb, &r);
  Pixels expected = RenderPageText(kWelcomeText, r.right, r.bottom, 22, ::GetSysColor(COLOR_BTNTEXT), pixelsPerInch);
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
    ExpectScaledSizeAnswered(window, pixelsPerInch);
    const RECT suggested = MoveToMonitorOf(window, pixelsPerInch);
    EXPECT_EQ(Corners(WindowRect(window)), Corners(suggested)) << "the suggested rectangle, as it came";
    ExpectWizardLayout(window, pixelsPerInch);
    EXPECT_TRUE(ShowsWelcomeTextAt(window, pixelsPerInch));
    EXPECT_EQ(IconWidth(window, ICON_BIG), MetricAt(SM_CXICON, pixelsPerInch));
    EXPECT_EQ(IconWidth(window, ICON_SMALL), MetricAt(SM_CXSMICON, pixelsPerInch));
  }

  // During a drag the suggested rectangle lies across two monitors: the
  // window takes it as it is, not pulled back into one monitor's work area.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
  for (int pixelsPerInch : {144, start}) {
    SCOPED_TRACE(pixelsPerInch);
    const POINT across{monitor.rcWork.right - 200, monitor.rcWork.bottom - 150};
    const RECT suggested = MoveToMonitorOf(window, pixelsPerInch, across);
    EXPECT_EQ(Corners(WindowRect(window)), Corners(suggested));
  }
  MoveToMonitorOf(window, start);

  // With no host, Next leads to the warning page, whose text needs a line
  // more at some resolutions: the wizard makes room for it on each move.
  RemoveHostInstallation();
  EXPECT_FALSE(wizard->btnNextClick());
  // It grows from where Windows put it, its top-left corner kept.
  for (int pixelsPerInch : {144, 240, 120, start}) {
    const RECT suggested = MoveToMonitorOf(window, pixelsPerInch, {40, 30});
    const RECT now = WindowRect(window);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_GE(now.bottom, suggested.bottom);
    ExpectPageFits(window, WarningPage(), pixelsPerInch, [](const std::function<bool()>& c) { return PumpUntil(c); });
  }
}

}  // namespace
