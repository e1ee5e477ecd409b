// The exception type that the program's own layers raise; its text is 8-bit.
#pragma once

#include <exception>
#include "framework/text.h"

namespace fw {

// Keeps its message in a string of its own rather than deriving from
// std::runtime_error, whose reference-counted string brings in a second
// string implementation.
class Exception : public std::exception {
 public:
  explicit Exception(String message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
};

}  // namespace fw
