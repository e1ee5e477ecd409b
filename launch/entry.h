// Between the setup's own entry point (launch/entry.cpp) and its body.
#pragma once

// The setup, from its first step to its last; the result is the process's
// exit code (launch/exit_codes.h). It reads its command line itself, and its
// window takes the show state the system gives a program's first window, so
// it needs none of the arguments a WinMain is passed.
int SetupMain();
