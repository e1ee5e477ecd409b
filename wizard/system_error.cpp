#include "wizard/system_error.h"

#include <cstring>

#include "framework/application.h"

namespace {
constexpr DWORD kBufferLength = 1024;
}  // namespace

std::string ShowSystemError(bool show, DWORD code, const std::string& caption, const std::string& prefix) {
  char buffer[kBufferLength + 1] = {};
  // Inserts are left as they stand: there are no arguments to put in them.
  ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                   kBufferLength, nullptr);
  std::string text(buffer, ::strnlen(buffer, kBufferLength));
  if (show) {
    std::string shown = prefix.empty() ? text : prefix + "\r\n" + text;
    fw::Application.MessageBox(shown, caption, MB_OK | MB_ICONWARNING);
  }
  return text;
}
