// A running setup and its wizard window, driven through its controls as a user would.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tests/support/installer_process.h"

namespace testing_support {

class Wizard {
 public:
  // Starts the setup (`exe`, the twin when empty) and waits for its window;
  // screenshots go to `screenshotFolder` (none are taken when it is empty).
  explicit Wizard(std::string screenshotFolder = "", const std::string& exe = "");

  bool Shown() const { return window_ != nullptr; }
  HWND Window() const { return window_; }
  DWORD ProcessId() const { return process_.Id(); }
  HWND Control(int id) const;
  // The page's text, as the panel exposes it.
  std::string PageText() const;
  bool WaitForPage(const char* text) const;
  void Press(int id) const;
  bool IsShown(int id) const;
  bool IsEnabled(int id) const;
  HWND WaitForBox(DWORD timeoutMs = 20000) const;
  // A message box that is up now, or null.
  HWND Box() const;
  std::optional<DWORD> WaitForExit(DWORD timeoutMs = 20000) { return process_.WaitForExit(timeoutMs); }
  // Ends the process now, as Windows ends it at a session's end, and waits for its end.
  void EndProcess() { process_.End(); }
  // Waits for the process to end with no message box on the way (other than
  // `known`): a box that comes is a test failure, answered with OK so the
  // process can go on.
  std::optional<DWORD> WaitForQuietExit(HWND known = nullptr);
  // True while the window's thread answers messages (it does not while it waits for the worker).
  bool Responds() const;
  // Saves the window's client area as <name>.bmp in the screenshot folder.
  void Screenshot(const char* name) const;
  // How many pixels of the panel differ from the page text drawn here, from row `fromRow` down.
  int PanelDifference(const char* text, int top, COLORREF color, int fromRow = 0) const;

 private:
  InstallerProcess process_;
  HWND window_;
  std::string screenshotFolder_;
};

}  // namespace testing_support
