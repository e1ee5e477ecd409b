#include "wizard/host_check.h"

#include <windows.h>
#include <winternl.h>

#include "framework/ansi_text.h"
#include "framework/handles.h"
#include "framework/registry.h"
#include "wizard/host_links.h"
#include "wizard/mainpas.h"
#include "wizard/plugin_info.h"
#include "wizard/system_error.h"

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brisvale";
const char kVersionKey[] = "Software\\Quillmere\\brsvl\\MainProgram";

bool CanOpenWith(const HeldFolder& folder, const fw::String& name, DWORD access, DWORD disposition, ULONG options) {
  return folder.OpenFile(name, access, 0, disposition, options).IsValid();
}

struct HostVersion {
  int major = 0;
  int minor = 0;
};

// A missing or unreadable version counts as 0.0.
HostVersion ReadVersion(fw::TRegistry& registry) {
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.OpenKey(kVersionKey, false);
  HostVersion version;
  try {
    version.major = registry.ReadInteger("VersionHi");
    version.minor = registry.ReadInteger("VersionLo");
  } catch (const fw::ERegistryException&) {
    version = HostVersion();
  }
  registry.CloseKey();
  return version;
}

// The registry layer's error for a string value that 8-bit text cannot hold,
// with the system's reason.
fw::ERegistryException NotInCodePage(const fw::String& name) {
  fw::String reason = ShowSystemError(false, ERROR_NO_UNICODE_TRANSLATION, "", "");
  size_t length = reason.size();
  while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == '\r')) --length;
  reason.resize(length);
  fw::String message = "Failed to get data for '" + name + "'";
  if (!reason.empty()) message += ": " + reason;
  return fw::ERegistryException(message);
}

}  // namespace

HostCheckResult GateByVersion(const fw::String& hostDir, int major, int minor) {
  if (hostDir.empty() || major < kHostMajorVersion) return HostCheckResult::NotInstalled;
  if (major == kHostMajorVersion && minor < kHostMinorVersion) return HostCheckResult::TooOld;
  return HostCheckResult::Ready;
}

bool CanOpenForWrite(const HeldFolder& folder, const fw::String& name) {
  return CanOpenWith(folder, name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, 0);
}

bool CanCreateForWrite(const HeldFolder& folder, const fw::String& name) {
  return CanOpenWith(folder, name, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW, FILE_DELETE_ON_CLOSE);
}

bool TargetAccessDenied(HeldFolder& folder) {
  // Held from here on: the folder looked at is the one written in.
  folder = HeldFolder::Open(HostDir);
  if (!folder.IsValid()) return ::GetLastError() == ERROR_ACCESS_DENIED;
  if (ReachedThroughOthersLink(folder, HostDir)) {
    folder = HeldFolder();
    return true;
  }
  const fw::String name = NameInFolder(PluginFiles[0]);
  if (CanOpenForWrite(folder, name)) return false;
  DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND && !CanCreateForWrite(folder, name)) error = ::GetLastError();
  return error == ERROR_ACCESS_DENIED;
}

HostCheckResult CheckHost(HeldFolder& folder) {
  // Freed on every path, also when a registry error leaves the check.
  fw::TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKey(kUninstallKey, false)) return HostCheckResult::NotInstalled;
  HostDir = registry.ReadString("SourceDirectory");
  // A folder whose name the system's code page cannot hold reads as another
  // folder's (a look-alike, or none): refused before anything is written.
  if (!fw::IsExactly(HostDir, registry.ReadStoredString("SourceDirectory").data()))
    throw NotInCodePage("SourceDirectory");
  registry.CloseKey();
  const HostVersion version = ReadVersion(registry);

  HostCheckResult result = GateByVersion(HostDir, version.major, version.minor);
  if (result == HostCheckResult::Ready && TargetAccessDenied(folder)) return HostCheckResult::AccessDenied;
  return result;
}
