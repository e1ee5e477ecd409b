// A registry object over one open key. A value that cannot be read or written
// gives the registry layer's failure, with its text; the caller cannot ignore
// it (Failure is [[nodiscard]]).
#pragma once

#include <windows.h>

#include "framework/failure.h"
#include "framework/handles.h"
#include "framework/list.h"
#include "framework/string_list.h"
#include "framework/text.h"

namespace fw {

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

  // Reads the string value `name` into `value` as stored, up to its first
  // zero; empty when absent or without data. Fails with "Invalid data type
  // for '<name>'" for data of a non-string type, `value` unchanged.
  [[nodiscard]] Failure ReadString(const char* name, String& value) const;
  // The same value as stored, in its wide form, zero-terminated; empty text
  // when it cannot be read as a string.
  List<wchar_t> ReadStoredString(const char* name) const;
  // Reads the 32-bit integer value `name` into `value`. Fails with "Failed to
  // get data for '<name>'" when it cannot be read into 4 bytes, "Invalid data
  // type for '<name>'" when it is not a 32-bit integer; `value` is then unchanged.
  [[nodiscard]] Failure ReadInteger(const char* name, int& value) const;
  // Write REG_SZ (with its terminating zero) and REG_DWORD values. Fail with
  // "Failed to set data for '<name>'", and the system's code, when the write is refused.
  [[nodiscard]] Failure WriteString(const char* name, const String& value);
  [[nodiscard]] Failure WriteInteger(const char* name, int value);
  // The names of the open key's values, in `names`, but those longer than
  // 255 characters. Fails with "Failed to get data for '<key>'" (`keyName`)
  // when they cannot be listed.
  [[nodiscard]] Failure GetValueNames(const char* keyName, TStringList& names) const;
  // Removes the value `name`; one that is not there is no failure. Fails with
  // "Failed to delete data for '<name>'", and the system's code, when refused.
  [[nodiscard]] Failure DeleteValue(const char* name);

 private:
  Failure WriteValue(const char* name, DWORD type, const void* data, DWORD size);

  HKEY root_ = HKEY_CURRENT_USER;
  REGSAM access_;
  UniqueHkey key_;
};

}  // namespace fw
