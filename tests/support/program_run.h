// Programs of the tests' own, started next to the test that runs them.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// The folder of the running test program, where the helper programs are built.
std::string TestsFolder();

// Runs a program to its end (for at most Patient(20 s)); gives its exit code,
// 0xFFFFFFFF when it could not be started or did not end, and what it printed.
DWORD RunProgram(const std::string& exe, std::string& output);

}  // namespace testing_support
