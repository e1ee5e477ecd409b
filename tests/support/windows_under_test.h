// Finding and driving the setup's windows from another process, as a user or
// an accessibility tool would.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Polls `find` until it gives a window, for at most `timeoutMs`; null if none came.
HWND WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs = 20000);

// A visible top-level window of `className` in process `processId` (any
// process but `notProcessId` when `processId` is 0), other than `except`.
HWND FindTopLevel(const char* className, DWORD processId, DWORD notProcessId = 0, HWND except = nullptr);

// The wizard window of process `processId`, waited for.
HWND WaitForWizard(DWORD processId);

// A message box shown by process `processId`, waited for.
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs = 20000);

std::string WindowText(HWND window);
std::string ClassName(HWND window);
// The text of a message box.
std::string MessageBoxText(HWND box);
// The icon a message box shows, or null.
HICON MessageBoxIcon(HWND box);
// Presses a message box's button (IDYES, IDNO, IDOK ...).
void Answer(HWND box, int button);

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window);
// The window that has the keyboard focus in the thread of `window`.
HWND FocusOf(HWND window);
// The children of `parent` from the top of the stacking order down.
std::vector<HWND> ChildrenTopDown(HWND parent);
// The child control of `parent`, or of any of its descendants, with `id`.
HWND FindControl(HWND parent, int id);

// Presses a key in the window's thread: the message is posted, as a keyboard would.
void PressKey(HWND window, WPARAM key);
// Clicks a button that a user could click (visible and enabled).
void ClickButton(HWND button);

// A time limit of `timeoutMs` stretched by the environment variable
// KELVARA_WAIT_SCALE (a whole factor, 1 when unset): under emulation every
// step of a program takes many times longer.
DWORD Patient(DWORD timeoutMs);

// Closes the wizard of another process as a user would (the window's close,
// then Yes to the question) and gives that process's exit code once it has
// ended within Patient(20 s); nothing when there was no question or no end.
std::optional<DWORD> CloseWizardAndWaitForExit(HWND wizard);

// Waits until `condition` holds, for at most Patient(`timeoutMs`); returns whether it did.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

}  // namespace testing_support
