#include "wizard/system_error.h"

#include "framework/application.h"

namespace {
constexpr DWORD kBufferLength = 1024;
}  // namespace

fw::String ShowSystemError(bool show, DWORD code, const char* caption, const char* prefix) {
  char buffer[kBufferLength + 1] = {};
  // Inserts are left as they stand: there are no arguments to put in them.
  // The length of the text it wrote, 0 when it has none for `code`.
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, kBufferLength, nullptr);
  fw::String text(buffer, length);
  if (show) {
    fw::String shown = *prefix ? prefix + ("\r\n" + text) : text;
    fw::Application.MessageBox(shown.c_str(), caption, MB_OK | MB_ICONWARNING);
  }
  return text;
}
