// What an operation that failed gives back to its caller: the 8-bit message
// the default handler shows, and the system's error code where there is one.
//
// The installer is built without C++ exceptions (-fno-exceptions, and no
// unwind tables): a thrown exception needs the unwinder, the runtime's
// personality routine, throw and catch support and a table for every
// function, some 48 KB of code for the few places that fail. Instead, a function that can fail returns a Failure, which
// its caller cannot ignore (the type is [[nodiscard]], and the build treats an unused result as an error): it looks at
// it and returns it in turn, up to the place where the system called into the program (a window procedure, the message
// loop's keys, a call a worker waits for, a thread's entry, the program's entry), which hands it to the default handler
// (TApplication::HandleFailure).
#pragma once

#include <windows.h>

#include <utility>

#include "framework/text.h"

namespace fw {

class [[nodiscard]] Failure {
 public:
  // No failure: the operation succeeded.
  Failure() = default;
  explicit Failure(String message, DWORD code = ERROR_SUCCESS)
      : message_(std::move(message)), code_(code), failed_(true) {}

  // True when the operation failed (an empty message may still be a failure).
  explicit operator bool() const { return failed_; }
  bool Failed() const { return failed_; }
  const String& Message() const { return message_; }
  // The system's error code behind it, ERROR_SUCCESS when there is none.
  DWORD Code() const { return code_; }

 private:
  String message_;
  DWORD code_ = ERROR_SUCCESS;
  bool failed_ = false;
};

}  // namespace fw
