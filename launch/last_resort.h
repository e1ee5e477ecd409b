// The program's outermost handler: what an exception that escapes every other
// handler comes to, including those before the application object exists.
#pragma once

#include "framework/event.h"
#include "launch/exit_codes.h"

// Runs `steps` and gives their exit code. An exception that escapes them is
// shown in a plain message box in the default handler's form (the message with
// its period, the stop icon, captioned "Install"), and gives kUnexpectedFailure.
ExitCode RunWithLastResort(fw::FunctionRef<ExitCode()> steps) noexcept;
