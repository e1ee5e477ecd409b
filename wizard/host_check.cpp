#include "wizard/host_check.h"

#include <windows.h>
#include <winternl.h>

#include "framework/ansi_text.h"
#include "framework/handles.h"
#include "framework/registry.h"
#include "payload/temporary_file.h"
#include "wizard/host_dir.h"
#include "wizard/host_folder_value.h"
#include "wizard/host_links.h"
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
  if (registry.ReadInteger("VersionHi", version.major) || registry.ReadInteger("VersionLo", version.minor))
    version = HostVersion();
  registry.CloseKey();
  return version;
}

// The registry layer's error for a string value that 8-bit text cannot hold,
// with the system's reason.
fw::Failure NotInCodePage(const fw::String& name) {
  fw::String reason = ShowSystemError(false, ERROR_NO_UNICODE_TRANSLATION, "", "");
  size_t length = reason.size();
  while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == '\r')) --length;
  reason.resize(length);
  fw::String message = "Failed to get data for '" + name + "'";
  if (!reason.empty()) message += ": " + reason;
  return fw::Failure(message, ERROR_NO_UNICODE_TRANSLATION);
}

}  // namespace

HostCheckResult GateByVersion(const fw::String& hostDir, int major, int minor) {
  if (hostDir.empty() || major < kHostMajorVersion) return HostCheckResult::NotInstalled;
  if (major == kHostMajorVersion && minor < kHostMinorVersion) return HostCheckResult::TooOld;
  return HostCheckResult::Ready;
}

bool CanOpenForWrite(const HeldFolder& folder, const fw::String& name) {
  return CanOpenWith(folder, name, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_EXISTING, 0);
}

bool CanCreateForWrite(const HeldFolder& folder, const fw::String& name) {
  for (int index = 0; index < kTemporaryNames; ++index) {
    if (CanOpenWith(folder, TemporaryPathFor(name, index), GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW,
                    FILE_DELETE_ON_CLOSE))
      return true;
    // A name taken (a file a killed run left, one pending deletion) says
    // nothing about the rights: the next one is tried.
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_DELETE_PENDING && error != ERROR_SHARING_VIOLATION) return false;
  }
  return false;
}

bool RunsElevated() {
  TOKEN_ELEVATION elevation{};
  return ReadOwnToken(TokenElevation, &elevation, sizeof(elevation)) && elevation.TokenIsElevated != 0;
}

HostCheckResult OutcomeOfRefusedFolder(HeldFolder::Refusal why, DWORD error, bool elevated) {
  switch (why) {
    case HeldFolder::Refusal::kInUse:
      return HostCheckResult::FolderInUse;
    case HeldFolder::Refusal::kOthersLink:
      return HostCheckResult::LinkRefused;
    case HeldFolder::Refusal::kCannotOpen:
      if (error != ERROR_ACCESS_DENIED) return HostCheckResult::Ready;
      return elevated ? HostCheckResult::FolderNotOpened : HostCheckResult::AccessDenied;
    default:
      return HostCheckResult::Ready;
  }
}

fw::String NotAFolderMessage(const fw::String& value) {
  return "The folder of program \"Brisvale\" is given as \"" + value +
         "\", which is not a folder. Setup program can not install \"Kelvara V1.5\" there.";
}

fw::Failure CheckTargetAccess(HostCheckResult& result, HeldFolder& folder) {
  fw::String first;
  if (fw::Failure failure = PluginFiles.Get(0, first)) return failure;
  // Held from here on: the folder looked at is the one written in.
  folder = HeldFolder::Open(HostDir);
  if (!folder.IsValid()) {
    const DWORD error = ::GetLastError();
    if (folder.Why() == HeldFolder::Refusal::kNotAFolder) return fw::Failure(NotAFolderMessage(HostDir), error);
    result = OutcomeOfRefusedFolder(folder.Why(), error, RunsElevated());
    return fw::Failure();
  }
  const fw::String name = NameInFolder(first);
  result = HostCheckResult::Ready;
  if (CanOpenForWrite(folder, name)) return fw::Failure();
  DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND && !CanCreateForWrite(folder, name)) error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) result = HostCheckResult::AccessDenied;
  return fw::Failure();
}

fw::Failure CheckHost(HostCheckResult& result, HeldFolder& folder) {
  // Freed on every path, also when a registry error ends the check.
  fw::TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKey(kUninstallKey, false)) {
    result = HostCheckResult::NotInstalled;
    return fw::Failure();
  }
  fw::String stored;
  if (fw::Failure failure = registry.ReadString("SourceDirectory", stored)) return failure;
  HostDir = stored;
  // A folder whose name the system's code page cannot hold reads as another
  // folder's (a look-alike, or none): refused before anything is written.
  if (!fw::IsExactly(HostDir, registry.ReadStoredString("SourceDirectory").data()))
    return NotInCodePage("SourceDirectory");
  registry.CloseKey();
  const HostVersion version = ReadVersion(registry);

  HostCheckResult gate = GateByVersion(HostDir, version.major, version.minor);
  if (gate == HostCheckResult::Ready) {
    // Before the folder is opened: a value that is no full path, or a plug-in
    // path too long for the host, is refused with nothing written.
    bool folderIsFull = true;
    if (fw::Failure failure = CheckHostFolderValue(HostDir, PluginFiles, folderIsFull)) return failure;
    if (!folderIsFull) gate = HostCheckResult::FolderNotFullPath;
  }
  if (gate == HostCheckResult::Ready) {
    if (fw::Failure failure = CheckTargetAccess(gate, folder)) return failure;
  }
  result = gate;
  return fw::Failure();
}
