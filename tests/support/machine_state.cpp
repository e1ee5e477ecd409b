#include "tests/support/machine_state.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "framework/handles.h"
#include "tests/support/copy_run.h"
#include "tests/support/installer_process.h"

namespace testing_support {

const char kPluginKey[] = "Software\\Quillmere\\BrsVl\\Plugins\\Kelvara";

namespace {

const char kMakerKey[] = "Software\\Quillmere";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brisvale";
const char kVersionKey[] = "Software\\Quillmere\\brsvl\\MainProgram";

fw::UniqueHkey OpenKey(const std::string& path, REGSAM access) {
  HKEY key = nullptr;
  ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key);
  return fw::UniqueHkey(key);
}

std::map<std::string, std::string> ValuesOf(HKEY key) {
  std::map<std::string, std::string> values;
  for (DWORD i = 0;; ++i) {
    char name[256] = {};
    DWORD nameLength = sizeof(name), type = 0, size = 4096;
    std::vector<char> data(size);
    if (::RegEnumValueA(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      break;
    values[name] = RegistryEntry(type, std::string(data.data(), size));
  }
  return values;
}

// Key paths are recorded in lower case: the registry does not tell them apart by case.
void DumpKey(const std::string& path, std::map<std::string, std::string>& out) {
  fw::UniqueHkey key = OpenKey(path, KEY_READ);
  if (!key) return;
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [name, entry] : ValuesOf(key.Get())) out[lower + "\\" + name] = entry;
  out[lower + "\\"] = "key";
  for (DWORD i = 0;; ++i) {
    char sub[256] = {};
    DWORD length = sizeof(sub);
    if (::RegEnumKeyExA(key.Get(), i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DumpKey(path + "\\" + sub, out);
  }
}

void SetValue(HKEY key, const char* name, DWORD type, const void* data, DWORD size) {
  ::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
}

}  // namespace

std::string RegistryEntry(DWORD type, const std::string& data) {
  std::string hex;
  char byte[3];
  for (unsigned char c : data) {
    snprintf(byte, sizeof(byte), "%02x", c);
    hex += byte;
  }
  return std::to_string(type) + ":" + hex;
}

std::string DwordEntry(DWORD value) {
  return RegistryEntry(REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof(value)));
}

MachineState ReadMachineState(const std::string& hostFolder) {
  MachineState state;
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA((hostFolder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") state.files[name] = ReadWholeFile(hostFolder + "\\" + name);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  DumpKey(kMakerKey, state.registry);
  DumpKey(kUninstallKey, state.registry);
  return state;
}

void RemoveHostInstallation() {
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kMakerKey);
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMakerKey);
}

void WriteHostInstallation(const HostInstallation& host) {
  RemoveHostInstallation();
  HKEY raw = nullptr;
  if (host.sourceDirectory) {
    ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr);
    fw::UniqueHkey uninstall(raw);
    if (host.sourceType == REG_DWORD) {
      DWORD number = 1;
      SetValue(uninstall.Get(), "SourceDirectory", REG_DWORD, &number, sizeof(number));
    } else {
      const std::string& dir = *host.sourceDirectory;
      SetValue(uninstall.Get(), "SourceDirectory", host.sourceType, dir.c_str(), static_cast<DWORD>(dir.size() + 1));
    }
  }
  ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVersionKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr);
  fw::UniqueHkey version(raw);
  if (host.versionHi) SetValue(version.Get(), "VersionHi", REG_DWORD, &*host.versionHi, sizeof(DWORD));
  if (host.versionLo) SetValue(version.Get(), "VersionLo", REG_DWORD, &*host.versionLo, sizeof(DWORD));
}

std::map<std::string, std::string> PluginKeyValues() {
  fw::UniqueHkey key = OpenKey(kPluginKey, KEY_READ);
  if (!key) return {};
  return ValuesOf(key.Get());
}

std::map<std::string, std::string> CompletePluginKey(const std::string& file) {
  return {{"SourceFile1", RegistryEntry(REG_SZ, file + std::string(1, '\0'))},
          {"pluginName", RegistryEntry(REG_SZ, std::string("Kelvara V1.5", 13))},
          {"VersionPlgnHi", DwordEntry(1)},
          {"VersionPlgnLo", DwordEntry(5)}};
}

void ResetMachine(const std::string& hostFolder, const std::string& hostRoot) {
  EndStraySetups();
  RemoveHostInstallation();
  RemoveFolder(hostFolder);
  if (hostRoot.empty()) return;
  ::CreateDirectoryA(hostRoot.c_str(), nullptr);
  ::CreateDirectoryA(hostFolder.c_str(), nullptr);
}

}  // namespace testing_support
