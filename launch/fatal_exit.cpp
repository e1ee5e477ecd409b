// How the process ends when an exception escapes every handler, which the
// program's design rules out: at once, with an exit code of its own.
#include <windows.h>

#include <exception>

#include "launch/exit_codes.h"

// The runtime's default terminate handler, replaced: it would print the
// exception's type, and with it bring the C++ name demangler (some 50 KB)
// into the setup. Defined here, in the executable alone, it is the one the
// linker takes, and std::terminate calls it.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(ExitCode::kUnexpectedFailure));
  for (;;) ::Sleep(INFINITE);
}
}  // namespace __gnu_cxx
