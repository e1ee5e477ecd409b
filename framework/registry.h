// A registry object over one open key, raising ERegistryException with the
// registry layer's texts when a value cannot be read or written.
#pragma once

#include <windows.h>

#include "framework/exception.h"
#include "framework/handles.h"
#include "framework/list.h"
#include "framework/text.h"

namespace fw {

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry {
 public:
  // Root key HKEY_CURRENT_USER until set; `access` is used to open and create keys.
  explicit TRegistry(REGSAM access = KEY_ALL_ACCESS) : access_(access) {}

  void SetRootKey(HKEY root) { root_ = root; }
  void SetAccess(REGSAM access) { access_ = access; }

  // Opens `path` under the root key, creating it (non-volatile) when
  // `canCreate`; the key open before is closed. True when opened.
  bool OpenKey(const char* path, bool canCreate);
  void CloseKey() { key_.Reset(); }

  // The string value `name` as stored, up to its first zero; empty when absent
  // or without data. Raises "Invalid data type for '<name>'" for data of a non-string type.
  String ReadString(const char* name) const;
  // The same value as stored, in its wide form, zero-terminated; empty text
  // when it cannot be read as a string.
  List<wchar_t> ReadStoredString(const char* name) const;
  // The 32-bit integer value `name`. Raises "Failed to get data for '<name>'"
  // when it cannot be read into 4 bytes, "Invalid data type for '<name>'" when
  // it is not a 32-bit integer.
  int ReadInteger(const char* name) const;
  // Write REG_SZ (with its terminating zero) and REG_DWORD values. Raise
  // "Failed to set data for '<name>'" when the write is refused.
  void WriteString(const char* name, const String& value);
  void WriteInteger(const char* name, int value);

 private:
  void WriteValue(const char* name, DWORD type, const void* data, DWORD size);

  HKEY root_ = HKEY_CURRENT_USER;
  REGSAM access_;
  UniqueHkey key_;
};

}  // namespace fw
