// What an installation may change on the machine: the files of the host's
// folder and the values under the maker's registry key, read for comparison.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

namespace testing_support {

struct MachineState {
  std::map<std::string, std::string> files;     // name -> content, in the host folder
  std::map<std::string, std::string> registry;  // key\value -> "type:data" under HKLM\Software\Quillmere
  bool operator==(const MachineState& other) const { return files == other.files && registry == other.registry; }
};

MachineState ReadMachineState(const std::string& hostFolder);

// How a host installation is written to the registry; an empty optional leaves the value out.
struct HostInstallation {
  std::optional<std::string> sourceDirectory;
  DWORD sourceType = REG_SZ;
  std::optional<int> versionHi;
  std::optional<int> versionLo;
};

// Writes the host's uninstall and version keys (after removing any earlier ones).
void WriteHostInstallation(const HostInstallation& host);
// Removes the host's keys and the maker's whole key, plug-in key included.
void RemoveHostInstallation();

// The plug-in key under HKEY_LOCAL_MACHINE, where the host looks for its
// plug-ins: the tests' own statement of it, apart from the setup's.
extern const char kPluginKey[];

// The plug-in key's values, "name" -> "type:data".
std::map<std::string, std::string> PluginKeyValues();
std::string RegistryEntry(DWORD type, const std::string& data);
std::string DwordEntry(DWORD value);
// Ends any setup still running, removes the host's and the maker's keys and
// the host folder; with `hostRoot`, makes the host folder again, empty.
void ResetMachine(const std::string& hostFolder, const std::string& hostRoot = "");

// The plug-in key's values after an installation of `file`, as PluginKeyValues gives them.
std::map<std::string, std::string> CompletePluginKey(const std::string& file);

}  // namespace testing_support
