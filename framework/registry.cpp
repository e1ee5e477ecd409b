#include "framework/registry.h"

#include <vector>

namespace fw {
namespace {

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

}  // namespace

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
  HKEY opened = nullptr;
  LONG result;
  if (canCreate) {
    result = ::RegCreateKeyExA(root_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_,
                               nullptr, &opened, nullptr);
  } else {
    result = ::RegOpenKeyExA(root_, path.c_str(), 0, access_, &opened);
  }
  if (result != ERROR_SUCCESS) return false;
  key_.Reset(opened);
  return true;
}

std::string TRegistry::ReadString(const std::string& name) const {
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      size == 0)
    return std::string();
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw ERegistryException("Invalid data type for " + Quoted(name));
  std::vector<char> data(size + 1, '\0');
  if (::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for " + Quoted(name));
  return std::string(data.data());
}

std::vector<wchar_t> TRegistry::ReadStoredString(const std::string& name) const {
  std::vector<wchar_t> wideName(name.begin(), name.end());  // our value names are ASCII
  wideName.push_back(L'\0');
  DWORD type = 0;
  DWORD size = 0;
  std::vector<wchar_t> data(1, L'\0');
  if (::RegQueryValueExW(key_.Get(), wideName.data(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return data;
  data.assign(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key_.Get(), wideName.data(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
    data.assign(1, L'\0');
  return data;
}

int TRegistry::ReadInteger(const std::string& name) const {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for " + Quoted(name));
  if (type != REG_DWORD) throw ERegistryException("Invalid data type for " + Quoted(name));
  return static_cast<int>(value);
}

void TRegistry::WriteValue(const std::string& name, DWORD type, const void* data, DWORD size) {
  if (::RegSetValueExA(key_.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) !=
      ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for " + Quoted(name));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void TRegistry::WriteInteger(const std::string& name, int value) {
  DWORD data = static_cast<DWORD>(value);
  WriteValue(name, REG_DWORD, &data, sizeof(data));
}

}  // namespace fw
