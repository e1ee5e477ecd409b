// The class library the wizard is built on: the default failure handler, the
// thread class's calls to the main thread, the registry object, the gauge,
// the layout's fonts and the colours text is drawn in.
#include <gtest/gtest.h>

#include <oleacc.h>
#include <oleidl.h>
#include <servprov.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/ansi_text.h"
#include "framework/application.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/event.h"
#include "framework/font.h"
#include "framework/form.h"
#include "framework/gauge.h"
#include "framework/list.h"
#include "framework/registry.h"
#include "framework/string_list.h"
#include "framework/text.h"
#include "framework/thread.h"
#include "framework/window_frame.h"
#include "tests/support/screen_reader.h"
#include "tests/support/windows_under_test.h"

using namespace testing_support;

namespace {

void EnsureApplication() {
  static bool initialized = false;
  if (!initialized) fw::Application.Initialize();
  initialized = true;
  fw::Application.SetTitle("Install");
}

// Runs this thread's messages until `done` holds or 20 seconds pass.
bool PumpUntil(const std::function<bool()>& done) {
  DWORD start = ::GetTickCount();
  MSG message;
  while (!done()) {
    if (::GetTickCount() - start > 20000) return false;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    ::Sleep(10);
  }
  return true;
}

fw::TControlArgs Args(fw::TBounds bounds, const char* caption = "") {
  fw::TControlArgs args;
  args.Bounds = bounds;
  args.Caption = caption;
  args.Id = 1;
  return args;
}

TEST(FailureMessageText, AddsAPeriodOnlyAfterBytesAbovePeriod) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Failed", "Failed."},
      {"Code 5", "Code 5."},
      {"Failed to set data for 'SourceFile1'", "Failed to set data for 'SourceFile1'"},
      {"Error (5)", "Error (5)"},
      {"Ends in a blank ", "Ends in a blank "},
      {"Stop!", "Stop!"},
      {"", ""},
      {"Caf\xE9", "Caf\xE9."},
      {"Already.", "Already."},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::FailureMessageText(c.message), c.shown) << c.message;
}

TEST(DefaultFailureHandler, AFailureAClickGivesBackIsShownAndTheProgramGoesOn) {
  EnsureApplication();
  fw::TForm form("TTestForm", Args({0, 0, 200, 100}, "Test"), "NOICON");
  fw::TButton button(&form, Args({10, 10, 80, 25}, "Go"));
  int clicks = 0;
  button.OnClick = [&] {
    ++clicks;
    return fw::Failure(clicks == 1 ? "Failed to get data for 'VersionHi'" : "Version 2");
  };
  form.Show();

  std::string caption, text;
  HICON icon = nullptr;
  std::atomic<bool> answered{false};
  std::thread user([&] {
    HWND box = WaitForMessageBox(::GetCurrentProcessId());
    if (box) {
      caption = WindowText(box);
      text = MessageBoxText(box);
      icon = MessageBoxIcon(box);
      Answer(box, IDOK);
    }
    answered = true;
  });
  ClickButton(button.Handle());
  EXPECT_TRUE(PumpUntil([&] { return answered.load(); }));
  user.join();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(caption, "Install");
  EXPECT_EQ(text, "Failed to get data for 'VersionHi'");
  EXPECT_EQ(icon, ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_HAND)));
  // The window is still there and works; a message ending in a digit gets its period.
  EXPECT_TRUE(::IsWindow(form.Handle()));
  ClickButton(button.Handle());
  std::string secondText;
  answered = false;
  std::thread secondUser([&] {
    if (HWND box = WaitForMessageBox(::GetCurrentProcessId())) {
      secondText = MessageBoxText(box);
      Answer(box, IDOK);
    }
    answered = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return answered && !FindTopLevel("#32770", ::GetCurrentProcessId()); }));
  secondUser.join();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(secondText, "Version 2.");
}

BOOL CALLBACK CountIfMessageBox(HWND window, LPARAM count) {
  char className[8] = {};
  if (::GetClassNameA(window, className, sizeof(className)) && std::strcmp(className, "#32770") == 0 &&
      ::IsWindowVisible(window))
    ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// This thread's message boxes that are up now.
int OpenMessageBoxes() {
  int open = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CountIfMessageBox, reinterpret_cast<LPARAM>(&open));
  return open;
}

// A box of this thread, and maybe a second one over it (as the close question
// comes over a box of the copy), ended by EndMessageBoxes once they are up.
struct BoxesToEnd {
  UINT over = 0;  // the buttons of the box over the first; 0 for none
  int overAnswer = 0;
  bool overShown = false;
  bool ended = false;
};
BoxesToEnd* boxesToEnd = nullptr;

void CALLBACK EndBoxesOnceUp(HWND, UINT, UINT_PTR, DWORD) {
  BoxesToEnd& boxes = *boxesToEnd;
  if (boxes.ended) return;
  const int open = OpenMessageBoxes();
  if (boxes.over != 0 && !boxes.overShown && open == 1) {
    boxes.overShown = true;
    boxes.overAnswer = fw::Application.MessageBox("Are you sure you want to quit?", "Confirmation", boxes.over);
    return;
  }
  if (open == (boxes.over != 0 ? 2 : 1)) {
    boxes.ended = true;
    fw::Application.EndMessageBoxes();
  }
}

// Each box is ended by its own button that means "stop": Cancel where it has
// one, else No, else OK. Windows ignores Escape's command in a box without
// Cancel, so a Yes/No question must not be ended by it (Wine ends any box on
// it, and answers IDCANCEL there).
TEST(MessageBoxes, EndedByTheButtonThatMeansStop) {
  struct Row {
    UINT buttons;
    int answer;
    UINT over;  // a box over it, 0 for none
    int overAnswer;
  } rows[] = {
      {MB_YESNO | MB_ICONQUESTION, IDNO, 0, 0},
      {MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL, 0, 0},
      {MB_OK | MB_ICONSTOP, IDOK, 0, 0},
      {MB_YESNOCANCEL, IDCANCEL, 0, 0},
      {MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL, MB_YESNO | MB_ICONQUESTION, IDNO},
      {MB_OK | MB_ICONSTOP, IDOK, MB_YESNO | MB_ICONQUESTION, IDNO},
  };
  EnsureApplication();
  for (const Row& row : rows) {
    BoxesToEnd boxes;
    boxes.over = row.over;
    boxesToEnd = &boxes;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &EndBoxesOnceUp);
    ASSERT_NE(timer, 0u);
    const int answer = fw::Application.MessageBox("A box of the copy", "Install", row.buttons);
    ::KillTimer(nullptr, timer);
    boxesToEnd = nullptr;
    EXPECT_EQ(answer, row.answer) << "buttons " << row.buttons;
    EXPECT_EQ(boxes.overAnswer, row.overAnswer) << "over buttons " << row.buttons;
    EXPECT_EQ(OpenMessageBoxes(), 0);
  }
}

// Messages reach a control through its window; a window the library did not
// make leads to no control, whatever its user data holds.
TEST(Control, AWindowLeadsToItsControlOnlyWhenTheLibraryMadeIt) {
  EnsureApplication();
  fw::TForm form("TTestForm", Args({0, 0, 200, 100}, "Test"), "NOICON");
  fw::TButton button(&form, Args({10, 10, 80, 25}, "Go"));
  EXPECT_EQ(fw::TControl::FromHandle(form.Handle()), &form);
  EXPECT_EQ(fw::TControl::FromHandle(button.Handle()), &button);

  HWND foreign = ::CreateWindowExA(0, "BUTTON", "Other", WS_CHILD, 0, 0, 10, 10, form.Handle(), nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(foreign, nullptr);
  ::SetWindowLongPtrA(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&button));
  EXPECT_EQ(fw::TControl::FromHandle(foreign), nullptr);
  EXPECT_EQ(fw::TControl::FromHandle(nullptr), nullptr);
  ::DestroyWindow(foreign);
}

// A thread whose body asks the main thread for calls and records where they ran.
class RecordingThread : public fw::TThread {
 public:
  RecordingThread() = default;
  std::vector<DWORD> callThreads;
  std::atomic<bool> bodyRan{false};
  bool loopUntilTerminated = false;

 protected:
  fw::Failure Execute() override {
    bodyRan = true;
    for (int i = 0; i < 3; ++i) Synchronize([this] { callThreads.push_back(::GetCurrentThreadId()); });
    while (loopUntilTerminated && !Terminated()) ::Sleep(1);
    return fw::Failure();
  }
};

TEST(Thread, WaitForServesTheCallsTheThreadWaitsForAndRaisesTheTerminationEvent) {
  EnsureApplication();
  RecordingThread worker;
  DWORD terminationThread = 0;
  worker.OnTerminate = [&] { terminationThread = ::GetCurrentThreadId(); };
  worker.SetPriority(THREAD_PRIORITY_NORMAL);
  worker.Resume();
  EXPECT_TRUE(worker.WaitFor());
  EXPECT_EQ(worker.callThreads, std::vector<DWORD>(3, ::GetCurrentThreadId()));
  EXPECT_EQ(terminationThread, ::GetCurrentThreadId());
}

TEST(Thread, AStopRequestedBeforeTheStartSkipsTheBodyButNotTheTerminationEvent) {
  EnsureApplication();
  RecordingThread worker;
  bool terminated = false;
  worker.OnTerminate = [&] { terminated = true; };
  worker.Terminate();
  worker.Resume();
  EXPECT_TRUE(worker.WaitFor());
  EXPECT_FALSE(worker.bodyRan);
  EXPECT_TRUE(terminated);
}

TEST(Thread, TheBodySeesTheStopFlag) {
  EnsureApplication();
  RecordingThread worker;
  worker.loopUntilTerminated = true;
  worker.Resume();
  ASSERT_TRUE(PumpUntil([&] { return worker.callThreads.size() == 3; }));
  worker.Terminate();
  EXPECT_TRUE(worker.WaitFor());
  EXPECT_TRUE(worker.bodyRan);
}

// A worker's call for which the system gives no event is neither run nor
// left in the queue (where the main thread would run it from a frame that is
// gone); the queue serves the next call as before.
TEST(Thread, ACallThatGetsNoEventIsNeitherRunNorLeftQueued) {
  EnsureApplication();
  bool ran = false;
  bool waited = true;
  std::thread worker([&] { waited = fw::RunOnMainThreadAndWait([&] { ran = true; }, nullptr); });
  worker.join();
  EXPECT_FALSE(waited);
  fw::CheckSynchronize();
  EXPECT_FALSE(ran);

  RecordingThread next;
  next.Resume();
  EXPECT_TRUE(next.WaitFor());
  EXPECT_EQ(next.callThreads, std::vector<DWORD>(3, ::GetCurrentThreadId()));
}

// A thread whose body fails as the string list does for an index past its end.
class FailingThread : public fw::TThread {
 public:
  fw::TStringList list;

 protected:
  fw::Failure Execute() override {
    fw::String item;
    return list.Get(list.Count(), item);
  }
};

// A form that records, for a message sent to it from another thread, whether
// the main thread was then inside a worker's call.
class ProbedForm : public fw::TForm {
 public:
  using fw::TForm::TForm;
  static constexpr UINT kProbe = WM_APP + 7;
  std::atomic<bool> probed{false};
  std::atomic<bool> inWorkerCall{false};

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kProbe) return fw::TForm::HandleMessage(message, wParam, lParam);
    inWorkerCall = fw::InWorkerCall();
    probed = true;
    return 0;
  }
};

// The body's failure reaches the default handler's box on the main thread,
// with its text as the string list gives it (no period after ')'), while the
// thread waits; the end of the run follows, and WaitFor returns. The main
// thread is inside the worker's call all the while the box is up, so that a
// close beneath it (here a message sent to the form) knows not to wait for
// the worker.
TEST(Thread, ABodysFailureIsShownByTheDefaultHandlerThenTheRunEnds) {
  EnsureApplication();
  ProbedForm form("TTestForm", Args({0, 0, 200, 100}, "Test"), "NOICON");
  form.Show();
  FailingThread worker;
  worker.list.Add("\\Kelvmark.plgn");
  ASSERT_FALSE(worker.CreationFailure());
  bool terminated = false;
  worker.OnTerminate = [&] { terminated = true; };
  std::string caption, text;
  HICON icon = nullptr;
  std::thread user([&] {
    if (HWND box = WaitForMessageBox(::GetCurrentProcessId())) {
      caption = WindowText(box);
      text = MessageBoxText(box);
      icon = MessageBoxIcon(box);
      ::SendMessageA(form.Handle(), ProbedForm::kProbe, 0, 0);
      Answer(box, IDOK);
    }
  });
  worker.Resume();
  EXPECT_TRUE(worker.WaitFor());
  user.join();
  EXPECT_EQ(caption, "Install");
  EXPECT_EQ(text, "List index out of bounds (1)");
  EXPECT_EQ(icon, ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_HAND)));
  EXPECT_TRUE(form.probed);
  EXPECT_TRUE(form.inWorkerCall) << "beneath the box, the main thread did not know it was inside the worker's call";
  EXPECT_TRUE(terminated) << "the end of the run was lost";
  // Outside the calls, a message finds the main thread free to wait.
  ::SendMessageA(form.Handle(), ProbedForm::kProbe, 0, 0);
  EXPECT_FALSE(form.inWorkerCall);
}

// A thread held in one long call (a flush to a slow disk, say) between two
// calls to the main thread.
class HeldThread : public fw::TThread {
 public:
  fw::UniqueHandle held{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  fw::UniqueHandle release{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  std::vector<DWORD> callThreads;

 protected:
  fw::Failure Execute() override {
    Synchronize([this] { callThreads.push_back(::GetCurrentThreadId()); });
    ::SetEvent(held.Get());
    ::WaitForSingleObject(release.Get(), 20000);
    Synchronize([this] { callThreads.push_back(::GetCurrentThreadId()); });
    return fw::Failure();
  }
};

// While the main thread waits for a thread held in one call, a session's end
// sent from another thread is answered (by the form's handler, with the
// message's reason), the window never reads as not responding (Windows's
// measure: 5 seconds without a look at the queue), the thread's calls are
// still served, and nothing posted (input included) gets in before the wait
// ends.
TEST(Thread, WaitForAnswersSentMessagesButLetsNothingPostedIn) {
  EnsureApplication();
  ProbedForm form("TTestForm", Args({0, 0, 200, 100}, "Test"), "NOICON");
  form.Show();
  LPARAM reasonSeen = 0;
  form.OnQueryEndSession = [&](LPARAM reason) {
    reasonSeen = reason;
    return false;
  };
  HeldThread worker;
  ASSERT_FALSE(worker.CreationFailure());
  bool answered = false;
  DWORD_PTR answer = TRUE;
  bool hung = true;
  bool probedDuringTheWait = true;
  std::thread session([&] {
    if (::WaitForSingleObject(worker.held.Get(), 10000) != WAIT_OBJECT_0) return;
    const DWORD start = ::GetTickCount();
    ::PostMessageA(form.Handle(), ProbedForm::kProbe, 0, 0);
    answered =
        ::SendMessageTimeoutA(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 3000, &answer) != 0;
    // Past Windows's 5 seconds, counted from the message just answered.
    ::Sleep(6500 - (::GetTickCount() - start));
    hung = ::IsHungAppWindow(form.Handle()) != FALSE;
    probedDuringTheWait = form.probed;
    ::SetEvent(worker.release.Get());
  });
  worker.Resume();
  const bool ended = worker.WaitFor();
  session.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(answered) << "WM_QUERYENDSESSION was not answered within 3 seconds";
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(FALSE));
  EXPECT_EQ(reasonSeen, static_cast<LPARAM>(ENDSESSION_LOGOFF));
  EXPECT_FALSE(hung) << "the window read as not responding";
  EXPECT_FALSE(probedDuringTheWait) << "a posted message got in during the wait";
  EXPECT_EQ(worker.callThreads, std::vector<DWORD>(2, ::GetCurrentThreadId()));
  // What was posted meanwhile is still there for the message loop.
  EXPECT_TRUE(PumpUntil([&] { return form.probed.load(); }));
}

// The string list's error for each index outside it, and the entries within.
TEST(TextAndLists, AStringListGivesItsEntriesOrItsIndexError) {
  fw::TStringList list;
  list.Add("\\Kelvmark.plgn");
  list.Add("\\Second.plgn");
  fw::String item = "(unchanged)";
  EXPECT_FALSE(list.Get(1, item));
  EXPECT_EQ(item, "\\Second.plgn");
  for (int index : {2, -1, 100}) {
    item = "(unchanged)";
    const fw::Failure failure = list.Get(index, item);
    EXPECT_EQ(std::string(failure.Message().c_str()), "List index out of bounds (" + std::to_string(index) + ")");
    EXPECT_EQ(item, "(unchanged)");
  }
}

// A window that grows for a longer page text keeps its centre, but never
// leaves the monitor's work area for it.
TEST(ResizedAboutCentre, KeepsTheCentreWithinTheWorkArea) {
  struct Row {
    const char* name;
    RECT window;
    int width, height;
    RECT expected;
  };
  const RECT work{0, 0, 1600, 1160};
  for (const Row& r :
       {Row{"grows evenly up and down", {400, 300, 900, 700}, 500, 460, {400, 270, 900, 730}},
        Row{"an odd pixel goes below", {400, 300, 900, 700}, 500, 401, {400, 300, 900, 701}},
        Row{"shrinks back about the centre", {400, 270, 900, 730}, 500, 400, {400, 300, 900, 700}},
        Row{"held below the work area's top", {0, 0, 1240, 850}, 1240, 900, {0, 0, 1240, 900}},
        Row{"held above its bottom", {300, 700, 800, 1150}, 500, 500, {300, 660, 800, 1160}},
        Row{"larger than the work area: the corner inside", {0, 0, 500, 400}, 1700, 1300, {0, 0, 1700, 1300}}}) {
    RECT placed = fw::ResizedAboutCentre(r.window, r.width, r.height, work);
    EXPECT_EQ(std::vector<LONG>({placed.left, placed.top, placed.right, placed.bottom}),
              std::vector<LONG>({r.expected.left, r.expected.top, r.expected.right, r.expected.bottom}))
        << r.name;
  }
}

// The form's frame at each resolution is the one Windows draws there: its
// title bar's and fixed border's metrics at that resolution (they do not grow
// in step with the client area); where the system has no
// AdjustWindowRectExForDpi, or it fails, the system resolution's frame, the
// only one such a system draws.
BOOL WINAPI RefusingAdjust(RECT*, DWORD, BOOL, DWORD, UINT) { return FALSE; }

// A system metric at a resolution, as Windows 10 1607 and later tell it.
int MetricAt(int metric, int pixelsPerInch) {
  using Function = int(WINAPI*)(int, UINT);
  static const auto forDpi = reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetSystemMetricsForDpi")));
  return forDpi ? forDpi(metric, static_cast<UINT>(pixelsPerInch)) : -1;
}

TEST(WindowFrame, TheFormsFrameAtEachResolutionIsTheOneWindowsDrawsThere) {
  RECT systemFrame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&systemFrame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE,
                       WS_EX_APPWINDOW | WS_EX_CONTROLPARENT);
  int previousTop = 0;
  for (int ppi : {96, 120, 144, 168, 192, 240}) {
    SCOPED_TRACE(ppi);
    const int border = MetricAt(SM_CXFIXEDFRAME, ppi);
    const int title = MetricAt(SM_CYCAPTION, ppi) + MetricAt(SM_CYFIXEDFRAME, ppi);
    const fw::FrameThickness frame = fw::FormFrameAt(ppi);
    EXPECT_EQ(std::vector<int>({frame.Left, frame.Top, frame.Right, frame.Bottom}),
              std::vector<int>({border, title, border, MetricAt(SM_CYFIXEDFRAME, ppi)}));
    std::printf("frame at %d pixels per inch: %d px tall, %d px wide\n", ppi, frame.Top + frame.Bottom,
                frame.Left + frame.Right);
    EXPECT_GT(frame.Top, previousTop) << "the title bar grows with the resolution";
    previousTop = frame.Top;
    for (fw::AdjustWindowRectExForDpiFunction missing :
         {static_cast<fw::AdjustWindowRectExForDpiFunction>(nullptr), &RefusingAdjust}) {
      const fw::FrameThickness fallback = fw::FormFrameAt(ppi, missing);
      EXPECT_EQ(std::vector<int>({fallback.Left, fallback.Top, fallback.Right, fallback.Bottom}),
                std::vector<int>({static_cast<int>(-systemFrame.left), static_cast<int>(-systemFrame.top),
                                  static_cast<int>(systemFrame.right), static_cast<int>(systemFrame.bottom)}));
    }
  }
  // A real form of the session's resolution has that frame around its client area.
  EnsureApplication();
  fw::TForm form("TFrameTestForm", Args({0, 0, 300, 200}, "Frame"), "NOICON");
  RECT outer{};
  ::GetWindowRect(form.Handle(), &outer);
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  ::MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  const fw::FrameThickness frame = fw::FormFrameAt(fw::ScreenPixelsPerInch());
  EXPECT_EQ(std::vector<LONG>({client.left - outer.left, client.top - outer.top, outer.right - client.right,
                               outer.bottom - client.bottom}),
            std::vector<LONG>({frame.Left, frame.Top, frame.Right, frame.Bottom}));
  EXPECT_EQ(client.right - client.left, 300);
  EXPECT_EQ(client.bottom - client.top, 200);
}

// The window starts in the middle of its monitor's work area, which a taskbar
// takes from the monitor's edges and which need not begin at the primary
// monitor's corner.
TEST(WindowPlacement, AFormStartsInTheMiddleOfItsMonitorsWorkArea) {
  struct Row {
    const char* name;
    RECT work;
    int width, height;
    RECT expected;
  };
  for (const Row& r :
       {Row{"taskbar below", {0, 0, 1600, 1160}, 500, 400, {550, 380, 1050, 780}},
        Row{"taskbar on the left", {62, 0, 1600, 1200}, 500, 400, {581, 400, 1081, 800}},
        Row{"taskbar above", {0, 48, 1600, 1200}, 501, 401, {549, 423, 1050, 824}},
        Row{"a monitor left of the primary", {-1920, 0, 0, 1040}, 500, 400, {-1210, 320, -710, 720}},
        Row{"a monitor above the primary", {0, -1080, 1920, -40}, 500, 400, {710, -760, 1210, -360}},
        Row{"larger than the work area: the corner inside", {100, 50, 1000, 700}, 1200, 900, {100, 50, 1300, 950}}}) {
    const RECT placed = fw::CentredIn(r.work, r.width, r.height);
    EXPECT_EQ(std::vector<LONG>({placed.left, placed.top, placed.right, placed.bottom}),
              std::vector<LONG>({r.expected.left, r.expected.top, r.expected.right, r.expected.bottom}))
        << r.name;
  }
  // A real form is shown in the middle of the work area of the monitor it is on.
  EnsureApplication();
  fw::TForm form("TPlacementTestForm", Args({0, 0, 300, 200}, "Placement"), "NOICON");
  form.Show();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
  RECT shown{};
  ::GetWindowRect(form.Handle(), &shown);
  EXPECT_NEAR(shown.left + shown.right, monitor.rcWork.left + monitor.rcWork.right, 1);
  EXPECT_NEAR(shown.top + shown.bottom, monitor.rcWork.top + monitor.rcWork.bottom, 1);
}

// The WM_CHANGEUISTATE messages that reach `form`, recorded by a hook on the
// messages this thread's windows are sent.
std::vector<WPARAM>* cueChanges = nullptr;
HWND cueForm = nullptr;
LRESULT CALLBACK RecordCueChanges(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && cueChanges && sent->hwnd == cueForm && sent->message == WM_CHANGEUISTATE)
    cueChanges->push_back(sent->wParam);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Windows hides focus rectangles and the access keys' underlines until the
// keyboard is used (Wine always shows them): the window starts with the cues
// the last input calls for, and Tab and Alt show them.
TEST(KeyboardCues, TabAndAltShowThemAndTheWindowStartsAsTheLastInputCallsFor) {
  const WPARAM show = MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL);
  struct Row {
    const char* name;
    UINT message;
    WPARAM key;
    WPARAM expected;
  };
  const std::vector<Row> rows{
      {"Tab", WM_KEYDOWN, VK_TAB, show},          {"Alt", WM_SYSKEYDOWN, VK_MENU, show},
      {"Alt+N", WM_SYSKEYDOWN, 'N', show},        {"F10", WM_SYSKEYDOWN, VK_F10, show},
      {"Enter", WM_KEYDOWN, VK_RETURN, 0},        {"a letter", WM_KEYDOWN, 'N', 0},
      {"Tab let go", WM_KEYUP, VK_TAB, 0},        {"a character", WM_CHAR, '\t', 0},
      {"a click", WM_LBUTTONDOWN, MK_LBUTTON, 0},
  };
  EnsureApplication();
  fw::TForm form("TCueTestForm", Args({0, 0, 300, 200}, "Cues"), "NOICON");
  fw::TButton first(&form, Args({10, 10, 80, 25}, "&Next"));
  fw::TButton second(&form, Args({100, 10, 80, 25}, "Cancel"));
  std::vector<WPARAM> changes;
  cueChanges = &changes;
  cueForm = form.Handle();
  HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, &RecordCueChanges, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  form.Show();
  EXPECT_EQ(changes, (std::vector<WPARAM>{MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL)}));
  for (const Row& row : rows) {
    changes.clear();
    EXPECT_EQ(fw::KeyboardCuesShownBy(MSG{second.Handle(), row.message, row.key, 0, 0, {}}), row.expected) << row.name;
    // Through the form's key handling, as the message loop hands it every message.
    bool used = false;
    EXPECT_FALSE(form.HandleDialogKey(MSG{second.Handle(), row.message, row.key, 0, 0, {}}, used));
    EXPECT_EQ(changes, row.expected ? std::vector<WPARAM>{row.expected} : std::vector<WPARAM>{}) << row.name;
  }
  // A key of a window that is not the form's changes nothing here.
  changes.clear();
  MSG foreign{::GetDesktopWindow(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  bool used = false;
  EXPECT_FALSE(form.HandleDialogKey(foreign, used));
  EXPECT_FALSE(used);
  EXPECT_TRUE(changes.empty());
  ::UnhookWindowsHookEx(hook);
  cueChanges = nullptr;
}

// Whether `a` and `b` are one COM object: the same IUnknown.
bool SameObject(IUnknown* a, IUnknown* b) {
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  a->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&first));
  b->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&second));
  const bool same = first && first == second;
  if (first) first->Release();
  if (second) second->Release();
  return same;
}

// In the setup's own process a client holds the object itself, not a COM
// proxy, which from another process answers a question for another interface
// of the same object by itself: here each interface that ties the object to
// its window (as the system's standard object offers them) is the object's
// own, and leads back to it, not to the standard object's bare pane.
TEST(AccessibleObject, EveryInterfaceThatTiesItToItsWindowLeadsBackToIt) {
  const GUID identityIid = {0x7852b78d, 0x1cfd, 0x41c1, {0xa6, 0x15, 0x9c, 0x0c, 0x85, 0x96, 0x0b, 0x5f}};
  const GUID oleaccProxy = {0x902697fa, 0x80e4, 0x4560, {0x80, 0x2a, 0xa1, 0x3f, 0x22, 0xa6, 0x47, 0x09}};
  EnsureApplication();
  fw::TForm form("TAccessibleTestForm", Args({0, 0, 200, 100}, "Test"), "NOICON");
  fw::TLabel label(&form, Args({10, 10, 80, 20}, "Text"), false);
  const LRESULT reference = ::SendMessageA(label.Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
  ASSERT_GT(reference, 0);
  IAccessible* object = nullptr;
  ASSERT_TRUE(SUCCEEDED(::ObjectFromLresult(reference, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object))));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(RoleAskedBack(object), ROLE_SYSTEM_STATICTEXT);
  IAccessible* standard = nullptr;
  ASSERT_TRUE(SUCCEEDED(::CreateStdAccessibleObject(label.Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&standard))));
  int offered = 0;
  for (const GUID& iid : {__uuidof(IOleWindow), __uuidof(IServiceProvider), identityIid}) {
    IUnknown* ours = nullptr;
    IUnknown* system = nullptr;
    const bool oursOffered = SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&ours))) && ours;
    const bool systemOffered = SUCCEEDED(standard->QueryInterface(iid, reinterpret_cast<void**>(&system))) && system;
    EXPECT_EQ(oursOffered, systemOffered);
    if (oursOffered) {
      ++offered;
      EXPECT_TRUE(SameObject(ours, object)) << "an interface of another object";
      EXPECT_EQ(RoleAskedBack(ours), ROLE_SYSTEM_STATICTEXT);
      ours->Release();
    }
    if (system) system->Release();
  }
  EXPECT_GE(offered, 1) << "the standard object offers none of them";
  IOleWindow* window = nullptr;
  if (SUCCEEDED(object->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&window))) && window) {
    HWND named = nullptr;
    EXPECT_TRUE(SUCCEEDED(window->GetWindow(&named)));
    EXPECT_EQ(named, label.Handle());
    window->Release();
  }
  // Asked whether it is oleacc's proxy, or for itself as a service, it answers with itself.
  IServiceProvider* services = nullptr;
  if (SUCCEEDED(object->QueryInterface(__uuidof(IServiceProvider), reinterpret_cast<void**>(&services))) && services) {
    for (const GUID& service : {oleaccProxy, __uuidof(IAccessible)}) {
      IUnknown* answer = nullptr;
      EXPECT_TRUE(SUCCEEDED(services->QueryService(service, __uuidof(IUnknown), reinterpret_cast<void**>(&answer))));
      if (answer) {
        EXPECT_TRUE(SameObject(answer, object));
        answer->Release();
      }
    }
    services->Release();
  }
  standard->Release();
  object->Release();
}

TEST(Gauge, KeepsItsProgressWithinRangeAndShowsThePercentage) {
  EnsureApplication();
  fw::TForm form("TTestForm", Args({0, 0, 200, 100}), "NOICON");
  fw::TGauge gauge(&form, Args({8, 20, 150, 20}));
  struct Case {
    int value;
    int progress;
    const char* text;
  } cases[] = {{38, 38, "38%"}, {150, 100, "100%"}, {-5, 0, "0%"}, {76, 76, "76%"}};
  for (const Case& c : cases) {
    gauge.SetProgress(c.value);
    EXPECT_EQ(gauge.Progress(), c.progress);
    EXPECT_EQ(WindowText(gauge.Handle()), c.text);
  }
}

// The registry object against a scratch key of the current user.
class RegistryTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "Software\\KelvaraSetupTests\\Registry";
  void SetUp() override {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    ::RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw_, nullptr);
    key_.Reset(raw_);
  }
  void TearDown() override {
    key_.Reset();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  }
  void Put(const char* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(::RegSetValueExA(key_.Get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
  fw::TRegistry Opened(REGSAM access) {
    fw::TRegistry registry(access);
    registry.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(registry.OpenKey(kKey, false));
    return registry;
  }
  // The message of a failure, "" for none.
  static std::string ErrorOf(const fw::Failure& failure) { return failure ? failure.Message().c_str() : ""; }

  HKEY raw_ = nullptr;
  fw::UniqueHkey key_;
};

TEST_F(RegistryTest, ReadStringTakesStringsAsStoredAndRefusesOtherData) {
  DWORD number = 7;
  Put("plain", REG_SZ, "C:\\Brisvale", 12);
  Put("expandable", REG_EXPAND_SZ, "%ProgramFiles%\\Brisvale", 25);
  Put("zero inside", REG_SZ, "ab\0cd", 6);
  Put("empty binary", REG_BINARY, "", 0);
  Put("number", REG_DWORD, &number, 4);
  fw::TRegistry registry = Opened(KEY_READ);
  const auto read = [&](const char* name) {
    fw::String value = "(unchanged)";
    const fw::Failure failure = registry.ReadString(name, value);
    return failure ? "failed: " + failure.Message() : value;
  };
  EXPECT_EQ(read("plain"), "C:\\Brisvale");
  EXPECT_EQ(read("expandable"), "%ProgramFiles%\\Brisvale");
  EXPECT_EQ(read("zero inside"), "ab");
  EXPECT_EQ(read("empty binary"), "");
  EXPECT_EQ(read("absent"), "");
  EXPECT_EQ(read("number"), "failed: Invalid data type for 'number'");
}

// A string value of an odd byte count (written by another program as bytes)
// is read up to its last whole character, never past its end.
TEST_F(RegistryTest, ReadStoredStringEndsAtTheLastWholeCharacter) {
  // "C:\Brisvale" and a stray byte "X", with no terminating zero.
  const wchar_t stored[] = L"C:\\BrisvaleXX";
  struct Case {
    DWORD bytes;
    const wchar_t* read;
  } const cases[] = {
      {22, L"C:\\Brisvale"}, {23, L"C:\\Brisvale"}, {21, L"C:\\Brisval"}, {1, L""}, {24, L"C:\\BrisvaleX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(::RegSetValueExW(key_.Get(), L"odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored), c.bytes),
              ERROR_SUCCESS);
    fw::List<wchar_t> read = Opened(KEY_READ).ReadStoredString("odd");
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(std::wstring(read.data()), c.read);
    EXPECT_EQ(read.back(), L'\0');
  }
}

TEST_F(RegistryTest, ReadIntegerTakesOnly32BitIntegers) {
  DWORD minusOne = 0xFFFFFFFF;
  ULONGLONG wide = 1;
  Put("dword", REG_DWORD, &minusOne, 4);
  Put("qword", REG_QWORD, &wide, 8);
  Put("binary4", REG_BINARY, "abcd", 4);
  Put("text", REG_SZ, "1", 2);
  fw::TRegistry registry = Opened(KEY_READ);
  int value = 7;
  EXPECT_EQ(ErrorOf(registry.ReadInteger("dword", value)), "");
  EXPECT_EQ(value, -1);
  value = 7;
  EXPECT_EQ(ErrorOf(registry.ReadInteger("absent", value)), "Failed to get data for 'absent'");
  EXPECT_EQ(ErrorOf(registry.ReadInteger("qword", value)), "Failed to get data for 'qword'");
  EXPECT_EQ(ErrorOf(registry.ReadInteger("binary4", value)), "Invalid data type for 'binary4'");
  EXPECT_EQ(ErrorOf(registry.ReadInteger("text", value)), "Invalid data type for 'text'");
  EXPECT_EQ(value, 7) << "a failed read changed the value";
  registry.CloseKey();
  EXPECT_EQ(ErrorOf(registry.ReadInteger("dword", value)), "Failed to get data for 'dword'");
}

TEST_F(RegistryTest, WritesStringsWithTheirZeroAndIntegersAsDwords) {
  fw::TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(registry.OpenKey((std::string(kKey) + "\\Created").c_str(), true));
  EXPECT_EQ(ErrorOf(registry.WriteString("name", "Kelvara V1.5")), "");
  EXPECT_EQ(ErrorOf(registry.WriteInteger("minor", 5)), "");
  registry.CloseKey();

  fw::UniqueHkey created;
  HKEY raw = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(key_.Get(), "Created", 0, KEY_READ, &raw), ERROR_SUCCESS);
  created.Reset(raw);
  char text[64] = {};
  DWORD type = 0, size = sizeof(text);
  ASSERT_EQ(::RegQueryValueExA(created.Get(), "name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 13u);
  EXPECT_STREQ(text, "Kelvara V1.5");
  DWORD minor = 0;
  size = sizeof(minor);
  ASSERT_EQ(::RegQueryValueExA(created.Get(), "minor", nullptr, &type, reinterpret_cast<BYTE*>(&minor), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(minor, 5u);
}

TEST_F(RegistryTest, ARefusedWriteGivesTheSetDataErrorWithTheSystemsCode) {
  fw::TRegistry registry = Opened(KEY_READ);
  const fw::Failure text = registry.WriteString("SourceFile1", "x");
  EXPECT_EQ(ErrorOf(text), "Failed to set data for 'SourceFile1'");
  EXPECT_EQ(text.Code(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ErrorOf(registry.WriteInteger("VersionPlgnHi", 1)), "Failed to set data for 'VersionPlgnHi'");
}

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAsked) {
  fw::TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(registry.OpenKey((std::string(kKey) + "\\Missing").c_str(), false));
  registry.SetAccess(KEY_ALL_ACCESS);
  EXPECT_TRUE(registry.OpenKey((std::string(kKey) + "\\Missing").c_str(), true));
}

// What the font mapper made of a GDI font.
struct RealizedFace {
  std::string face;
  bool raster = false;
  int characterHeight = 0;
};

RealizedFace Realize(const fw::UniqueGdiObject& font) {
  fw::WindowDc screen(nullptr);
  fw::ScopedSelect select(screen.Dc(), font.Get());
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(screen.Dc(), &metrics);
  char face[LF_FACESIZE] = "";
  ::GetTextFaceA(screen.Dc(), LF_FACESIZE, face);
  return {face, (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) == 0,
          static_cast<int>(metrics.tmHeight - metrics.tmInternalLeading)};
}

TEST(LayoutFonts, ARasterFaceGivesWayToItsScalableTwinOnlyOutsideTheDesignResolution) {
  EXPECT_STREQ(fw::ScalableFaceOf("MS Sans Serif"), "Microsoft Sans Serif");
  EXPECT_STREQ(fw::ScalableFaceOf("ms sans serif"), "Microsoft Sans Serif");
  EXPECT_EQ(fw::ScalableFaceOf("Tahoma"), nullptr);
  EXPECT_EQ(fw::ScalableFaceOf("Microsoft Sans Serif"), nullptr);
  struct Case {
    bool raster;
    int pixelsPerInch;
    bool twin;
  } cases[] = {{true, 96, false}, {true, 120, true},  {true, 144, true},
               {true, 240, true}, {false, 96, false}, {false, 144, false}};
  for (const Case& c : cases)
    EXPECT_EQ(fw::DrawsWithScalableTwin(c.raster, c.pixelsPerInch), c.twin) << c.raster << " at " << c.pixelsPerInch;
}

// Each font of the wizard's layout, as this system draws it: at 96 pixels per
// inch the face the layout names, as the font mapper gives it; at every other
// resolution a scalable face at the scaled character height.
TEST(LayoutFonts, EveryFontOfTheLayoutGrowsWithTheResolution) {
  struct Font {
    const char* name;
    int height;
    bool bold, italic;
  } fonts[] = {{"MS Sans Serif", 11, false, false},
               {"MS Sans Serif", 11, true, false},
               {"MS Sans Serif", 12, true, false},
               {"MS Sans Serif", 19, true, false},
               {"Tahoma", 19, true, true}};
  for (const Font& f : fonts) {
    fw::TFont font;
    font.Name = f.name;
    font.Height = f.height;
    font.Bold = f.bold;
    font.Italic = f.italic;
    for (int ppi : {96, 120, 144, 168, 192, 240}) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.height) + (f.bold ? " bold" : "") + " at " +
                   std::to_string(ppi));
      const RealizedFace drawn = Realize(fw::CreateGdiFont(font, ppi));
      if (ppi == fw::kDesignPixelsPerInch) {
        LOGFONTA asNamed{};
        asNamed.lfHeight = -f.height;
        asNamed.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
        asNamed.lfItalic = f.italic;
        asNamed.lfCharSet = DEFAULT_CHARSET;
        lstrcpynA(asNamed.lfFaceName, f.name, LF_FACESIZE);
        EXPECT_EQ(drawn.face, Realize(fw::UniqueGdiObject(::CreateFontIndirectA(&asNamed))).face);
      } else {
        EXPECT_FALSE(drawn.raster) << drawn.face;
        // A scalable face rounds its character height within a pixel; a raster one stays at its few sizes.
        EXPECT_NEAR(drawn.characterHeight, fw::ScaleForDpi(f.height, ppi), 1) << drawn.face;
      }
    }
  }
}

// The 8-bit form Windows gives of `stored` in `codePage`, best fit and all, as
// an 8-bit registry read gives it.
std::string AsWindowsGivesIt(const std::wstring& stored, UINT codePage) {
  const int length = static_cast<int>(stored.size());
  std::string narrow(
      static_cast<size_t>(::WideCharToMultiByte(codePage, 0, stored.data(), length, nullptr, 0, nullptr, nullptr)),
      '\0');
  ::WideCharToMultiByte(codePage, 0, stored.data(), length, &narrow[0], static_cast<int>(narrow.size()), nullptr,
                        nullptr);
  return narrow;
}

TEST(AnsiText, AFolderReadAs8BitTextIsExactOnlyWhereTheCodePageHoldsIt) {
  struct Row {
    UINT codePage;
    const wchar_t* stored;
    bool exact;
  } rows[] = {
      {1252, L"C:\\Brisvale", true},
      {1252, L"C:\\Caf\u00e9", true},
      {1252, L"C:\\Brisvale \u03a9\u03b1", false},                                  // Ωα: best fit "Oa"
      {1252, L"C:\\\u30a2\u30d7\u30ea\u8868", false},                               // アプリ表: "????"
      {1251, L"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b", true},  // Программы
      {1251, L"C:\\Brisvale \u03a9\u03b1", false},
      {932, L"C:\\\u30a2\u30d7\u30ea\u8868", true},      // its last byte 0x5C
      {932, L"C:\\\u30bd\u30d5\u30c8\\Brisvale", true},  // ソフト
      {932, L"C:\\Brisvale \u03a9\u03b1", true},         // Greek is in 932
      {932, L"C:\\Caf\u00e9", false},
      {CP_UTF8, L"C:\\Brisvale \u03a9\u03b1", true},
      {1252, L"", true},
  };
  for (const Row& r : rows) {
    const std::string narrow = AsWindowsGivesIt(r.stored, r.codePage);
    EXPECT_EQ(fw::IsExactly(narrow, r.stored, r.codePage), r.exact) << r.codePage << " " << narrow;
  }
  // Not the stored text at all.
  EXPECT_FALSE(fw::IsExactly("C:\\Other", L"C:\\Brisvale", 1252));
  EXPECT_FALSE(fw::IsExactly("C:\\Brisvale", L"", 1252));
}

}  // namespace

namespace {

// Contrast ratios as WCAG 2 defines them, to two places.
TEST(TextColors, ContrastRatiosAreWcags) {
  struct Case {
    COLORREF a, b;
    double ratio;
  };
  const Case cases[] = {
      {RGB(0, 0, 0), RGB(255, 255, 255), 21.0},       {RGB(255, 255, 255), RGB(0, 0, 0), 21.0},
      {RGB(0, 0, 255), RGB(0, 0, 0), 2.44},           {RGB(255, 0, 0), RGB(255, 255, 255), 4.00},
      {RGB(255, 0, 0), RGB(0, 0, 0), 5.25},           {RGB(0, 0, 255), RGB(245, 245, 245), 7.88},
      {RGB(119, 119, 119), RGB(255, 255, 255), 4.48}, {RGB(128, 128, 128), RGB(128, 128, 128), 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(fw::ContrastRatio(c.a, c.b), c.ratio, 0.005) << std::hex << c.a << " " << c.b;
}

// Every grey level's luminance as WCAG 2's formula gives it.
TEST(TextColors, LuminanceIsWcagsForEveryLevel) {
  for (int level = 0; level < 256; ++level) {
    const double c = level / 255.0;
    const double linear = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    EXPECT_NEAR(fw::RelativeLuminance(RGB(level, level, level)), linear, 1e-12) << level;
  }
}

// 18 points, or 14 bold: at 96 pixels per inch 24 pixels, or 18.67 bold.
TEST(TextColors, LargeTextIsEighteenPointsOrFourteenBold) {
  EXPECT_TRUE(fw::IsLargeText(19, true));  // "Warning!"
  EXPECT_FALSE(fw::IsLargeText(18, true));
  EXPECT_FALSE(fw::IsLargeText(12, true));  // "Installation aborted!!!"
  EXPECT_TRUE(fw::IsLargeText(24, false));
  EXPECT_FALSE(fw::IsLargeText(23, false));
}

// The design's colour where it can be read and high contrast is off, the
// system's otherwise; 4.5:1 is enough, 3:1 for large text.
TEST(TextColors, TheDesignColourStaysOnlyWhereItCanBeRead) {
  const COLORREF system = RGB(1, 2, 3);
  const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0), black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  const COLORREF face = RGB(245, 245, 245), grey = RGB(118, 118, 118);
  struct Case {
    const char* what;
    COLORREF design, background;
    bool large, highContrast;
    COLORREF drawn;
  };
  const Case cases[] = {
      {"blue text, default face", blue, face, false, false, blue},
      {"blue text on black", blue, black, false, false, system},
      {"blue text on white", blue, white, false, false, blue},
      {"blue text, high contrast on", blue, white, false, true, system},
      {"black label on black", black, black, false, false, system},
      {"large red on the default face (3.67:1)", red, face, true, false, red},
      {"large red on white (4.00:1)", red, white, true, false, red},
      {"normal red on white (4.00:1)", red, white, false, false, system},
      {"white on 118 grey, exactly 4.54:1", white, grey, false, false, white},
      {"white on 119 grey, 4.48:1", white, RGB(119, 119, 119), false, false, system},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fw::ReadableTextColor(c.design, c.background, c.large, c.highContrast, system), c.drawn) << c.what;
}

}  // namespace

namespace {

// The installer's own string: what the wizard builds its paths, messages and
// lines from.
TEST(TextAndLists, StringsJoinGrowAndCompareByBytes) {
  fw::String path = "C:\\Brisvale";
  path += "\\Kelvmark.plgn";
  EXPECT_EQ(path, "C:\\Brisvale\\Kelvmark.plgn");
  EXPECT_EQ(path.size(), std::strlen(path.c_str()));

  // Appending a string to itself: the text lies in the buffer that grows.
  fw::String twice = "abc";
  for (int i = 0; i < 6; ++i) twice.append(twice.c_str(), twice.size());
  EXPECT_EQ(twice.size(), 3u * 64);
  EXPECT_EQ(fw::String(twice.c_str() + 189, 3), "abc");

  fw::String line;
  for (char c : fw::String("a word")) line.push_back(c);
  EXPECT_EQ(line + '!', "a word!");
  EXPECT_EQ("<" + line + ">", "<a word>");
  fw::String sized(2, 'x');
  sized.resize(4);
  EXPECT_EQ(sized.size(), 4u);
  EXPECT_EQ(sized[3], '\0');
  sized.clear();
  EXPECT_TRUE(sized.empty());
  EXPECT_STREQ(sized.c_str(), "");
  EXPECT_STREQ(fw::String().c_str(), "");

  EXPECT_LT(fw::String("Brisvale").compare("brisvale"), 0);
  EXPECT_NE(fw::String("ab"), fw::String("abc"));
  EXPECT_EQ(fw::IntToStr(0), "0");
  EXPECT_EQ(fw::IntToStr(100), "100");
  EXPECT_EQ(fw::IntToStr(-2147483647 - 1), "-2147483648");
}

TEST(TextAndLists, ListsKeepOrderThroughGrowthRemovalAndCopies) {
  fw::List<fw::String> names;
  for (int i = 0; i < 100; ++i) names.push_back(fw::IntToStr(i));
  names.erase(names.begin() + 10);
  ASSERT_EQ(names.size(), 99u);
  EXPECT_EQ(names[9], "9");
  EXPECT_EQ(names[10], "11");
  EXPECT_EQ(names.back(), "99");

  fw::List<fw::String> copy = names;
  copy[0] += "!";
  EXPECT_EQ(names[0], "0");
  EXPECT_EQ(copy[0], "0!");

  fw::List<wchar_t> buffer(3, L'x');
  buffer.resize(5);
  EXPECT_EQ(buffer[2], L'x');
  EXPECT_EQ(buffer[4], L'\0');
  buffer.assign(1, L'\0');
  EXPECT_EQ(buffer.size(), 1u);
}

TEST(TextAndLists, AnEventCallsItsHandlerAndWithoutOneDoesNothing) {
  fw::Event<int(int, const fw::String&)> event;
  EXPECT_FALSE(event);
  EXPECT_EQ(event(1, "x"), 0);
  int calls = 0;
  event = [&calls](int value, const fw::String& text) { return ++calls * 100 + value + static_cast<int>(text.size()); };
  EXPECT_TRUE(event);
  EXPECT_EQ(event(5, "abc"), 108);
  fw::Event<int(int, const fw::String&)> kept = event;
  EXPECT_EQ(kept(0, ""), 200);
  event = nullptr;
  EXPECT_FALSE(event);
  EXPECT_EQ(calls, 2);
}

}  // namespace
