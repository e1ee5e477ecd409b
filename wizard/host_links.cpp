#include "wizard/host_links.h"

#include <aclapi.h>

#include "framework/handles.h"

namespace {

constexpr int kLongestPath = HeldFolder::kLongestPath;

// The owners accepted, as SIDs: BUILTIN\Administrators (S-1-5-32-544), NT
// AUTHORITY\SYSTEM (S-1-5-18) and NT SERVICE\TrustedInstaller
// (S-1-5-80-956008885-3425870976-2464631224-331299290-2287434281).
constexpr DWORD kAdministrators[] = {0x00000201, 0x05000000, 32, 544};
constexpr DWORD kSystem[] = {0x00000101, 0x05000000, 18};
constexpr DWORD kTrustedInstaller[] = {0x00000601,  0x05000000,  80,         956008885u,
                                       3425870976u, 2464631224u, 331299290u, 2287434281u};

bool IsSid(PSID sid, const DWORD* known) { return ::EqualSid(sid, const_cast<DWORD*>(known)) != FALSE; }

// The owner of the link at `path` itself, not of what it leads to, accepted
// or not; false when it cannot be read.
bool LinkOwnedByAnAdministrator(const wchar_t* path) {
  fw::UniqueFile link(::CreateFileW(path, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!link || ::GetSecurityInfo(link.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                 nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool accepted = IsAdministratorsOwner(owner);
  ::LocalFree(descriptor);
  return accepted;
}

// Whether the entry at `path` is a link someone other than an administrator made.
bool IsOthersLink(const wchar_t* path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         !LinkOwnedByAnAdministrator(path);
}

// `path` in full and with its long names, without a backslash at its end but
// a root's: the final path of the folder it names when no link is on the way.
void FullLongPath(const fw::String& path, wchar_t (&full)[kLongestPath]) {
  wchar_t wide[kLongestPath] = {};
  wchar_t longer[kLongestPath] = {};
  ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, kLongestPath - 1);
  const DWORD length = ::GetFullPathNameW(wide, kLongestPath, full, nullptr);
  if (length == 0 || length >= kLongestPath) ::lstrcpyW(full, wide);
  const DWORD longLength = ::GetLongPathNameW(full, longer, kLongestPath);
  if (longLength > 0 && longLength < kLongestPath) ::lstrcpyW(full, longer);
  for (int end = ::lstrlenW(full); end > 3 && full[end - 1] == L'\\'; --end) full[end - 1] = L'\0';
}

}  // namespace

bool IsAdministratorsOwner(PSID owner) {
  return owner && ::IsValidSid(owner) &&
         (IsSid(owner, kAdministrators) || IsSid(owner, kSystem) || IsSid(owner, kTrustedInstaller));
}

bool ReachedThroughOthersLink(const HeldFolder& folder, const fw::String& registered) {
  wchar_t path[kLongestPath] = {};
  wchar_t final[kLongestPath] = {};
  FullLongPath(registered, path);
  if (folder.FinalPath(final) && ::CompareStringOrdinal(path, -1, final, -1, TRUE) == CSTR_EQUAL) return false;
  // Each folder on the way, from the drive's root down, cut off at its end
  // in place: a link among them is followed only when an administrator made it.
  for (int end = 3; end == 3 || path[end - 1] != L'\0'; ++end) {
    const wchar_t cut = path[end];
    if (cut != L'\\' && cut != L'\0') continue;
    path[end] = L'\0';
    const bool others = IsOthersLink(path);
    path[end] = cut;
    if (others) return true;
  }
  // The links looked at lead to the folder held: none was put in place of
  // another between the opening and the look.
  fw::UniqueFile again(::CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return !again || !SameFile(again.Get(), folder.Get());
}
