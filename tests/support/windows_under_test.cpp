#include "tests/support/windows_under_test.h"

#include <cstdio>
#include <cstdlib>

#include "framework/handles.h"

namespace testing_support {
namespace {

struct TopLevelQuery {
  const char* className;
  DWORD processId;
  DWORD notProcessId;
  HWND except;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<TopLevelQuery*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  bool processMatches = query->processId ? owner == query->processId : owner != query->notProcessId;
  if (processMatches && window != query->except && ::IsWindowVisible(window) && ClassName(window) == query->className) {
    query->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

DWORD Patient(DWORD timeoutMs) {
  static const DWORD scale = [] {
    const char* value = std::getenv("KELVARA_WAIT_SCALE");
    const long parsed = value ? std::strtol(value, nullptr, 10) : 1;
    return parsed > 1 ? static_cast<DWORD>(parsed) : 1ul;
  }();
  return timeoutMs * scale;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  const DWORD patience = Patient(timeoutMs);
  while (!condition()) {
    if (::GetTickCount() - start > patience) return false;
    ::Sleep(50);
  }
  return true;
}

HWND WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = find()) != nullptr; }, timeoutMs);
  return found;
}

HWND FindTopLevel(const char* className, DWORD processId, DWORD notProcessId, HWND except) {
  TopLevelQuery query{className, processId, notProcessId, except, nullptr};
  ::EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND WaitForWizard(DWORD processId) {
  HWND wizard = WaitForWindow([processId] { return FindTopLevel("TfrmInstall", processId); });
  if (!wizard) {
    // Say what became of the process, for the failure that follows.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    DWORD code = 0;
    bool ended = process && ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    std::fprintf(stderr, "no wizard window of process %lu: %s (exit code %lu, error %lu)\n", processId,
                 !process ? "not found"
                 : ended  ? "it ended"
                          : "it still runs",
                 code, ::GetLastError());
    if (process) ::CloseHandle(process);
  }
  return wizard;
}

std::optional<DWORD> CloseWizardAndWaitForExit(HWND wizard) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(wizard, &processId);
  fw::UniqueHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId));
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  HWND question = WaitForMessageBox(processId);
  if (!process || !question) return std::nullopt;
  Answer(question, IDYES);
  DWORD code = 0;
  if (::WaitForSingleObject(process.Get(), Patient(20000)) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(process.Get(), &code))
    return std::nullopt;
  return code;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
  return WaitForWindow([processId] { return FindTopLevel("#32770", processId); }, timeoutMs);
}

std::string WindowText(HWND window) {
  char text[2048] = {};
  DWORD_PTR copied = 0;
  // A window that stopped answering must not stop the test with it.
  ::SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  ::GetClassNameA(window, name, sizeof(name));
  return name;
}

std::string MessageBoxText(HWND box) {
  // A message box's text is its static control with ID 0xFFFF.
  return WindowText(::GetDlgItem(box, 0xFFFF));
}

HICON MessageBoxIcon(HWND box) {
  for (HWND child : ChildrenTopDown(box)) {
    if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && ClassName(child) == "Static")
      return reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
  }
  return nullptr;
}

void Answer(HWND box, int button) { ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

RECT RectInParent(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

std::vector<HWND> ChildrenTopDown(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

HWND FindControl(HWND parent, int id) {
  for (HWND child : ChildrenTopDown(parent)) {
    if (::GetDlgCtrlID(child) == id) return child;
    if (HWND deeper = FindControl(child, id)) return deeper;
  }
  return nullptr;
}

void PressKey(HWND window, WPARAM key) {
  ::PostMessageA(window, WM_KEYDOWN, key, 1);
  ::PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

void ClickButton(HWND button) {
  // What a user can click: a visible, enabled button. The click arrives as the
  // button's notification to its parent, as the dialog manager sends it for a
  // key, so that it does not depend on which window has the mouse or the focus.
  if (!::IsWindowVisible(button) || !::IsWindowEnabled(button)) return;
  ::PostMessageA(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

}  // namespace testing_support
