#include "tests/support/wizard_driver.h"

#include <gtest/gtest.h>

#include "resources/install_form_ids.h"
#include "tests/support/painted_text.h"
#include "tests/support/windows_under_test.h"

namespace testing_support {

Wizard::Wizard(std::string screenshotFolder, const std::string& exe)
    : process_(InstallerProcess::Start("", exe)),
      window_(WaitForWizard(process_.Id())),
      screenshotFolder_(std::move(screenshotFolder)) {}

HWND Wizard::Control(int id) const { return FindControl(window_, id); }

std::string Wizard::PageText() const { return WindowText(Control(kIdPb)); }

bool Wizard::WaitForPage(const char* text) const {
  return WaitUntil([&] { return PageText() == text; });
}

void Wizard::Press(int id) const { ClickButton(Control(id)); }

bool Wizard::IsShown(int id) const { return (::GetWindowLongA(Control(id), GWL_STYLE) & WS_VISIBLE) != 0; }

bool Wizard::IsEnabled(int id) const { return ::IsWindowEnabled(Control(id)) != FALSE; }

HWND Wizard::WaitForBox(DWORD timeoutMs) const { return WaitForMessageBox(process_.Id(), timeoutMs); }

HWND Wizard::Box() const { return FindTopLevel("#32770", process_.Id()); }

std::optional<DWORD> Wizard::WaitForQuietExit(HWND known) {
  std::optional<DWORD> exit;
  WaitUntil([&] {
    if (HWND box = Box(); box && box != known) {
      ADD_FAILURE() << "a box came: " << WindowText(box) << ": " << MessageBoxText(box);
      Answer(box, IDOK);
    }
    return (exit = WaitForExit(0)).has_value();
  });
  return exit;
}

bool Wizard::Responds() const {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, 300, &result) != 0;
}

void Wizard::Screenshot(const char* name) const {
  if (screenshotFolder_.empty()) return;
  ::CreateDirectoryA(screenshotFolder_.c_str(), nullptr);
  // Let the page finish painting first.
  ::Sleep(300);
  SaveBitmap(CaptureFromScreen(window_, true), screenshotFolder_ + "\\" + name + ".bmp");
}

int Wizard::PanelDifference(const char* text, int top, COLORREF color, int fromRow) const {
  HWND pb = Control(kIdPb);
  RECT r{};
  ::GetClientRect(pb, &r);
  Pixels expected = RowsFrom(RenderPageText(text, r.right, r.bottom, top, color), fromRow);
  Pixels shown;
  WaitUntil([&] { return (shown = RowsFrom(CaptureFromScreen(pb), fromRow)) == expected; }, 5000);
  return DifferingPixels(shown, expected);
}

}  // namespace testing_support
