#include "framework/registry.h"

#include "framework/list.h"

namespace fw {
namespace {

// The registry layer's error `what` for the value `name`: "<what>'<name>'".
[[noreturn]] void Raise(const char* what, const char* name) {
  String message = what;
  message += "'";
  message += name;
  message += "'";
  throw ERegistryException(message);
}

}  // namespace

bool TRegistry::OpenKey(const char* path, bool canCreate) {
  HKEY opened = nullptr;
  LONG result;
  if (canCreate) {
    result = ::RegCreateKeyExA(root_, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access_,
                               nullptr, &opened, nullptr);
  } else {
    result = ::RegOpenKeyExA(root_, path, 0, access_, &opened);
  }
  if (result != ERROR_SUCCESS) return false;
  key_.Reset(opened);
  return true;
}

String TRegistry::ReadString(const char* name) const {
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExA(key_.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      size == 0)
    return String();
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    Raise("Invalid data type for ", name);
  String data(size + 1, '\0');
  if (::RegQueryValueExA(key_.Get(), name, nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    Raise("Failed to get data for ", name);
  // Taken as stored, up to its first zero.
  return String(data.c_str());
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
  if (::RegQueryValueExW(key_.Get(), wideName.data(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS) {
    data.assign(1, L'\0');
    return data;
  }
  // The text ends with the last whole character stored: an odd byte count
  // leaves half of one, which would overwrite the terminating zero.
  data[size / sizeof(wchar_t)] = L'\0';
  return data;
}

int TRegistry::ReadInteger(const char* name) const {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (::RegQueryValueExA(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS)
    Raise("Failed to get data for ", name);
  if (type != REG_DWORD) Raise("Invalid data type for ", name);
  return static_cast<int>(value);
}

void TRegistry::WriteValue(const char* name, DWORD type, const void* data, DWORD size) {
  if (::RegSetValueExA(key_.Get(), name, 0, type, static_cast<const BYTE*>(data), size) !=
      ERROR_SUCCESS)
    Raise("Failed to set data for ", name);
}

void TRegistry::WriteString(const char* name, const String& value) {
  WriteValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void TRegistry::WriteInteger(const char* name, int value) {
  DWORD data = static_cast<DWORD>(value);
  WriteValue(name, REG_DWORD, &data, sizeof(data));
}

}  // namespace fw
