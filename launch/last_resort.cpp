#include "launch/last_resort.h"

#include <windows.h>

#include <cstring>

#include "launch/exit_codes.h"

namespace {

// The probe and the hand-over run before the application object takes its
// title, so the box names the program itself.
constexpr char kCaption[] = "Install";

}  // namespace

void EndWithLastResort(const char* message) noexcept {
  // The default handler's period rule, on a copy of the program's own stack:
  // memory may be what ran out.
  char text[512];
  int length = static_cast<int>(std::strlen(message));
  if (length > static_cast<int>(sizeof(text)) - 2) length = sizeof(text) - 2;
  ::CopyMemory(text, message, static_cast<SIZE_T>(length));
  if (length > 0 && static_cast<unsigned char>(text[length - 1]) > '.') text[length++] = '.';
  text[length] = '\0';
  ::MessageBoxA(nullptr, text, kCaption, MB_OK | MB_ICONSTOP);
  // At once: whatever else runs (a worker, a box of the window) cannot go on
  // without memory either.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(ExitCode::kUnexpectedFailure));
  for (;;) ::Sleep(INFINITE);
}
