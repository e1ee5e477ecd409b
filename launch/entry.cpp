// The setup's own entry point, in place of the C start-up (see
// docs/size-and-speed.md). The start-up prepared what a C program of
// standard input and output, arguments and environment needs; the setup has
// none of that, and what it does need is done here: the floating-point unit
// set as the start-up set it, the global constructors run, the functions
// registered with atexit (the destructors of global objects) run at the end,
// then the process ends with SetupMain's code. Compiled outside the link-time
// optimization, as the allocation functions are, so that the linker map
// names it.
#include <windows.h>

#include "launch/entry.h"

extern "C" {

using ExitFunction = void (*)();

// The constructors' and destructors' lists as the linker's script lays them
// out: a first word that is a count or -1, the functions, then a null.
extern ExitFunction __CTOR_LIST__[];
extern ExitFunction __DTOR_LIST__[];

int atexit(ExitFunction function);
// The name the linker gives the entry point of a GUI program when it is told
// none.
void WinMainCRTStartup();

}  // extern "C"

namespace {

// As many functions as the C standard has atexit take; the setup registers
// a handful (one per global object with a destructor).
constexpr int kMostExitFunctions = 32;
ExitFunction exitFunctions[kMostExitFunctions];
int exitFunctionCount = 0;

void RunConstructors() {
  int count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  // Last to first, as the linker's order of the objects is reversed.
  for (int i = count; i >= 1; --i) __CTOR_LIST__[i]();
}

void RunExitFunctions() {
  while (exitFunctionCount > 0) exitFunctions[--exitFunctionCount]();
  for (int i = 1; __DTOR_LIST__[i] != nullptr; ++i) __DTOR_LIST__[i]();
}

}  // namespace

// Registers `function` to run when SetupMain has returned; nonzero when the
// list is full, as the C library's atexit answers.
int atexit(ExitFunction function) {
  if (exitFunctionCount == kMostExitFunctions) return -1;
  exitFunctions[exitFunctionCount++] = function;
  return 0;
}

void WinMainCRTStartup() {
  // The floating-point unit as the C start-up left it (its reset, which sets
  // full precision): the contrast figures of the colour choice are computed
  // in it. The instruction itself, where the C library's reset would link
  // libmingw32 and its unwind tables.
  __asm__ volatile("fninit");
  RunConstructors();
  const int code = SetupMain();
  RunExitFunctions();
  ::ExitProcess(static_cast<UINT>(code));
}
