// The program's outermost handler: where a failure ends that no caller can be
// given, such as memory running out (the allocation functions cannot return
// without memory), on any thread and before the application object exists.
#pragma once

// Shows `message` in a plain message box in the default handler's form (the
// message with its period, the stop icon, captioned "Install") and ends the
// process at once with kUnexpectedFailure. It asks for no memory of the
// program's own.
[[noreturn]] void EndWithLastResort(const char* message) noexcept;
