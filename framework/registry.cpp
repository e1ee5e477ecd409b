#include "framework/registry.h"

#include "framework/list.h"

namespace fw {
namespace {

// The registry layer's failure `what` for the value `name`: "<what>'<name>'".
Failure RegistryFailure(const char* what, const char* name, LONG code = ERROR_SUCCESS) {
  String message = what;
  message += "'";
  message += name;
  message += "'";
  return Failure(message, static_cast<DWORD>(code));
}

}  // namespace

bool TRegistry::OpenKey(const char* path, bool canCreate) {
  HKEY opened = nullptr;
  LONG result;
  if (canCreate) {
    result = ::RegCreateKeyExA(root_, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr, &opened, nullptr);
  } else {
    result = ::RegOpenKeyExA(root_, path, 0, access_, &opened);
  }
  if (result != ERROR_SUCCESS) {
    // No key stays open: a later write fails, never reaches the key of before.
    key_.Reset();
    return false;
  }
  key_.Reset(opened);
  return true;
}

Failure TRegistry::ReadString(const char* name, String& value) const {
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExA(key_.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) {
    value = String();
    return Failure();
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return RegistryFailure("Invalid data type for ", name);
  String data(size + 1, '\0');
  if (const LONG result =
          ::RegQueryValueExA(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
      result != ERROR_SUCCESS)
    return RegistryFailure("Failed to get data for ", name, result);
  // Taken as stored, up to its first zero.
  value = String(data.c_str());
  return Failure();
}

List<wchar_t> TRegistry::ReadStoredString(const char* name) const {
  List<wchar_t> wideName;
  for (const char* c = name; *c; ++c) wideName.push_back(static_cast<wchar_t>(*c));  // our value names are ASCII
  wideName.push_back(L'\0');
  DWORD type = 0;
  DWORD size = 0;
  List<wchar_t> data(1, L'\0');
  if (::RegQueryValueExW(key_.Get(), wideName.data(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return data;
  data.assign(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key_.Get(), wideName.data(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    data.assign(1, L'\0');
    return data;
  }
  // The text ends with the last whole character stored: an odd byte count
  // leaves half of one, which would overwrite the terminating zero.
  data[size / sizeof(wchar_t)] = L'\0';
  return data;
}

Failure TRegistry::ReadInteger(const char* name, int& value) const {
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  if (const LONG result = ::RegQueryValueExA(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
      result != ERROR_SUCCESS)
    return RegistryFailure("Failed to get data for ", name, result);
  if (type != REG_DWORD) return RegistryFailure("Invalid data type for ", name);
  value = static_cast<int>(data);
  return Failure();
}

Failure TRegistry::WriteValue(const char* name, DWORD type, const void* data, DWORD size) {
  if (const LONG result = ::RegSetValueExA(key_.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
      result != ERROR_SUCCESS)
    return RegistryFailure("Failed to set data for ", name, result);
  return Failure();
}

Failure TRegistry::WriteString(const char* name, const String& value) {
  return WriteValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

Failure TRegistry::GetValueNames(const char* keyName, TStringList& names) const {
  names.Clear();
  for (DWORD index = 0;; ++index) {
    // Longer names are left out: no program counts its values that far.
    char name[256];
    DWORD length = sizeof(name);
    const LONG result = ::RegEnumValueA(key_.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) return Failure();
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) return RegistryFailure("Failed to get data for ", keyName, result);
    names.Add(String(name, length));
  }
}

Failure TRegistry::DeleteValue(const char* name) {
  const LONG result = ::RegDeleteValueA(key_.Get(), name);
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
    return RegistryFailure("Failed to delete data for ", name, result);
  return Failure();
}

Failure TRegistry::WriteInteger(const char* name, int value) {
  DWORD data = static_cast<DWORD>(value);
  return WriteValue(name, REG_DWORD, &data, sizeof(data));
}

}  // namespace fw
