#include "launch/last_resort.h"

#include <windows.h>

#include <exception>

#include "framework/application.h"

namespace {

// The probe and the hand-over run before the application object takes its
// title, so the box names the program itself.
constexpr char kCaption[] = "Install";

void ShowLastResortBox(const char* message) noexcept {
  try {
    ::MessageBoxA(nullptr, fw::ExceptionMessageText(message).c_str(), kCaption, MB_OK | MB_ICONSTOP);
  } catch (...) {
    // Not even the text could be made: the message as it stands.
    ::MessageBoxA(nullptr, message, kCaption, MB_OK | MB_ICONSTOP);
  }
}

}  // namespace

ExitCode RunWithLastResort(fw::FunctionRef<ExitCode()> steps) noexcept {
  try {
    return steps();
  } catch (const std::exception& error) {
    ShowLastResortBox(error.what());
  } catch (...) {
    ShowLastResortBox("");
  }
  return ExitCode::kUnexpectedFailure;
}
