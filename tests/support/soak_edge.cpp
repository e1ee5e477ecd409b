#include "tests/support/soak_edge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "resources/install_form_ids.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/page_texts.h"

namespace testing_support {
namespace {

// The rule each run is held to: the process ends within this long of its
// window's end, and a close shows its question (or leaves the window shown)
// within the second.
constexpr DWORD kEndAfterWindowMs = 2000;
constexpr DWORD kQuestionMs = 3000;
constexpr DWORD kRunMs = 60000;

int Draw(std::mt19937& random, int most) { return std::uniform_int_distribution<int>(0, most)(random); }

// A pause of at most `most` ms, most often near 0: the moments crowd the edge.
int NearZero(std::mt19937& random, int most) {
  const double r = std::uniform_real_distribution<double>(0.0, 1.0)(random);
  return static_cast<int>(r * r * r * most);
}

std::string PageName(const Wizard& wizard) {
  const std::string text = wizard.PageText();
  if (text == kWelcomeText) return "welcome";
  if (text == kCopyText) return "copy";
  if (text == kFinishText) return "finish";
  if (text == kWarningText) return "warning";
  return text.empty() ? "gone" : "other";
}

int GaugePercent(const Wizard& wizard) {
  const std::string text = WindowText(wizard.Control(kIdGProgress));
  return text.empty() ? -1 : std::atoi(text.c_str());
}

std::string Where(const Wizard& wizard) {
  std::string page = PageName(wizard);
  if (page == "copy") page += "(" + std::to_string(GaugePercent(wizard)) + "%)";
  return page;
}

std::string Band(const Wizard& wizard) {
  std::string page = PageName(wizard);
  if (page != "copy") return page;
  const int percent = GaugePercent(wizard);
  return percent >= 100 ? "copy(100%)" : percent >= 95 ? "copy(95-99%)" : "copy(<95%)";
}

bool WindowShown(const Wizard& wizard) { return ::IsWindow(wizard.Window()) && ::IsWindowVisible(wizard.Window()); }

// The moments the close comes at, each drawn near an edge of the road.
enum class Moment { kCopyPage, kGaugeAt, kFinishPage };
enum class Action { kCancel, kWindowClose, kSessionEnd };

// Waits (spinning: the edge is a few milliseconds wide) for `moment`; false
// when the process ended or the road went elsewhere first.
bool ReachMoment(Wizard& wizard, Moment moment, int percent) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < kRunMs) {
    if (wizard.WaitForExit(0) || wizard.Box()) return false;
    switch (moment) {
      case Moment::kCopyPage:
        return true;
      case Moment::kGaugeAt:
        if (GaugePercent(wizard) >= percent || wizard.PageText() == kFinishText) return true;
        break;
      case Moment::kFinishPage:
        if (wizard.PageText() == kFinishText) return true;
        break;
    }
  }
  return false;
}

std::optional<LRESULT> SendAsWindows(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, Patient(5000), &answer)) return std::nullopt;
  return static_cast<LRESULT>(answer);
}

}  // namespace

DWORD PlainEndAfterWindowMs(const std::string& exe) {
  DWORD longest = 0;
  for (int round = 0; round < 3; ++round) {
    Wizard wizard("", exe);
    if (!wizard.Shown()) continue;
    ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
    if (HWND question = wizard.WaitForBox()) Answer(question, IDYES);
    while (WindowShown(wizard)) ::Sleep(1);
    const DWORD hidden = ::GetTickCount();
    if (wizard.WaitForExit(20000)) longest = std::max<DWORD>(longest, ::GetTickCount() - hidden);
  }
  return longest;
}

EdgeRun DriveEdgeRun(std::mt19937& random, const std::string& exe, DWORD plainEndMs) {
  EdgeRun run;
  auto add = [&run](const std::string& step) { run.road += (run.road.empty() ? "" : " ") + step; };
  Wizard wizard("", exe);
  if (!wizard.Shown()) {
    run.hang = "no wizard came";
    return run;
  }
  wizard.Press(kIdBtnNext);
  add("next");

  const Moment moment = static_cast<Moment>(Draw(random, 2));
  const int percent = 95 + Draw(random, 5);
  const int delay = NearZero(random, moment == Moment::kCopyPage ? 40 : 25);
  const Action action = static_cast<Action>(Draw(random, 2));
  const bool reached = ReachMoment(wizard, moment, percent);
  if (delay) ::Sleep(delay);
  const std::string where = Where(wizard);
  run.at = Band(wizard);
  run.how = action == Action::kCancel ? "cancel" : action == Action::kWindowClose ? "close" : "session end";
  const char* aim = moment == Moment::kCopyPage ? "next" : moment == Moment::kGaugeAt ? "gauge" : "finish";
  add(std::string("close@") + where + "+" + std::to_string(delay) + "ms[" + aim +
      (moment == Moment::kGaugeAt ? ">=" + std::to_string(percent) + "%" : "") + (reached ? "" : ",missed") + "]");

  HWND window = wizard.Window();
  DWORD lastClose = ::GetTickCount();
  bool questionSince = false;
  switch (action) {
    case Action::kCancel:
      add("(cancel)");
      // Posted as the button tells its parent, whatever its state: a click
      // that was queued before Cancel was disabled comes as well.
      ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(kIdBtnCancel, BN_CLICKED),
                     reinterpret_cast<LPARAM>(wizard.Control(kIdBtnCancel)));
      break;
    case Action::kWindowClose:
      add("(close)");
      ::PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    case Action::kSessionEnd: {
      const std::optional<LRESULT> mayEnd = SendAsWindows(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      if (!mayEnd) {
        add("(session end) no answer");
        run.hang = "no answer to WM_QUERYENDSESSION";
        return run;
      }
      // Where it refuses, the user may end the session all the same, or go back.
      const bool ending = *mayEnd || Draw(random, 1);
      add(std::string("(session end: ") + (*mayEnd ? "may end" : "refused") + (ending ? ", ended)" : ", cancelled)"));
      if (!SendAsWindows(window, WM_ENDSESSION, ending, ENDSESSION_LOGOFF)) {
        add("no answer");
        run.hang = "no answer to WM_ENDSESSION";
        return run;
      }
      if (ending) {
        // Windows ends the process once its windows have answered.
        run.exit = wizard.WaitForExit(0);
        if (!run.exit) {
          wizard.EndProcess();
          run.endedWithTheSession = true;
          run.exit = 0;
        }
        add(run.endedWithTheSession ? "=> ended by the session" : "=> ended " + std::to_string(*run.exit));
        return run;
      }
      // The session goes on: the user closes the window in a while.
      ::Sleep(Draw(random, 200));
      add("(close)");
      ::PostMessageA(window, WM_CLOSE, 0, 0);
      lastClose = ::GetTickCount();
      break;
    }
  }

  std::optional<DWORD> hiddenAt;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < Patient(kRunMs)) {
    if ((run.exit = wizard.WaitForExit(5))) {
      add("=> ended " + std::to_string(*run.exit));
      return run;
    }
    const DWORD now = ::GetTickCount();
    if (!WindowShown(wizard)) {
      if (!hiddenAt) hiddenAt = now;
      if (now - *hiddenAt > plainEndMs + Patient(kEndAfterWindowMs)) {
        run.hang = "outlived its window by " + std::to_string(now - *hiddenAt) + " ms (" + std::to_string(plainEndMs) +
                   " ms without a copy)";
        if (!questionSince && now - lastClose < Patient(kQuestionMs) + Patient(kEndAfterWindowMs)) add("(no question)");
        // How it ends, if at all: the last resort's exit code, or nothing.
        run.exit = wizard.WaitForExit(10000);
        add("=> HANG" + (run.exit ? ", then ended " + std::to_string(*run.exit) + " after " +
                                        std::to_string(::GetTickCount() - *hiddenAt) + " ms"
                                  : std::string()));
        return run;
      }
      continue;
    }
    if (HWND box = wizard.Box()) {
      const std::string caption = WindowText(box);
      if (caption == "Confirmation") {
        questionSince = true;
        ::Sleep(NearZero(random, 30));
        const bool yes = Draw(random, 1);
        add(std::string("question (") + (yes ? "yes" : "no") + ")@" + Where(wizard));
        Answer(box, yes ? IDYES : IDNO);
      } else {
        add("box \"" + caption + "\" (ok)");
        Answer(box, ::GetDlgItem(box, IDCANCEL) ? IDCANCEL : IDOK);
      }
      WaitUntil([&] { return !::IsWindow(box); }, 2000);
      // The user goes on soon after an answer.
      lastClose = ::GetTickCount() - Patient(kQuestionMs) + 300;
      continue;
    }
    if (now - lastClose > Patient(kQuestionMs)) {
      // The close was refused with the window shown (or answered No): the user
      // goes on, pressing Finish where it shows, else closing again.
      if (!questionSince) add("(refused)@" + Where(wizard));
      questionSince = false;
      if (wizard.PageText() == kFinishText && wizard.IsEnabled(kIdBtnNext) && Draw(random, 1)) {
        add("finish");
        wizard.Press(kIdBtnNext);
      } else {
        add("(close)@" + Where(wizard));
        ::PostMessageA(window, WM_CLOSE, 0, 0);
      }
      lastClose = now;
    }
  }
  run.hang = "did not end within a minute";
  add("=> HANG");
  return run;
}

}  // namespace testing_support
