#include "wizard/host_links.h"

#include <aclapi.h>

#include "framework/handles.h"
#include "payload/held_folder.h"

namespace {

constexpr int kLongestPath = HeldFolder::kLongestPath;

// The accounts only administrators act as, as SIDs: BUILTIN\Administrators
// (S-1-5-32-544), NT AUTHORITY\SYSTEM (S-1-5-18) and NT
// SERVICE\TrustedInstaller
// (S-1-5-80-956008885-3425870976-2464631224-331299290-2287434281).
constexpr DWORD kAdministrators[] = {0x00000201, 0x05000000, 32, 544};
constexpr DWORD kSystem[] = {0x00000101, 0x05000000, 18};
constexpr DWORD kTrustedInstaller[] = {0x00000601,  0x05000000,  80,         956008885u,
                                       3425870976u, 2464631224u, 331299290u, 2287434281u};
// The groups every other signed-in account is a member of: Everyone
// (S-1-1-0), Authenticated Users (S-1-5-11), BUILTIN\Users (S-1-5-32-545) and
// INTERACTIVE (S-1-5-4).
constexpr DWORD kEveryone[] = {0x00000101, 0x01000000, 0};
constexpr DWORD kAuthenticatedUsers[] = {0x00000101, 0x05000000, 11};
constexpr DWORD kUsers[] = {0x00000201, 0x05000000, 32, 545};
constexpr DWORD kInteractive[] = {0x00000101, 0x05000000, 4};
const DWORD* const kEveryonesGroups[] = {kEveryone, kAuthenticatedUsers, kUsers, kInteractive};

// What lets someone change a link: lead it elsewhere (FSCTL_SET_REPARSE_POINT
// needs write-data or write-attributes), give itself any right on it, or
// remove it (delete). On its parent, removing it needs delete-child, and
// putting another in its place add-subdirectory.
constexpr DWORD kChangesTheLink = FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr DWORD kReplacesTheLink = FILE_DELETE_CHILD | FILE_ADD_SUBDIRECTORY;

bool IsSid(PSID sid, const DWORD* known) { return ::EqualSid(sid, const_cast<DWORD*>(known)) != FALSE; }

// An account one of those entries names: `candidate` (null for none), the
// groups of every account, or the signed-in user.
struct Other {
  PSID candidate;
  PSID user;

  bool Is(PSID sid) const {
    if ((candidate && ::EqualSid(sid, candidate)) || (user && ::EqualSid(sid, user))) return true;
    for (const DWORD* group : kEveryonesGroups)
      if (IsSid(sid, group)) return true;
    return false;
  }
};

struct Dacl {
  PACL acl = nullptr;
  bool readable = false;
};

Dacl DaclOf(PSECURITY_DESCRIPTOR descriptor) {
  Dacl dacl;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  if (!descriptor || !::GetSecurityDescriptorDacl(descriptor, &present, &dacl.acl, &defaulted)) return dacl;
  dacl.readable = true;
  if (!present) dacl.acl = nullptr;
  return dacl;
}

// The rights `dacl` grants `other`, as Windows evaluates its entries for a
// token holding those SIDs: all of them for a null DACL.
DWORD GrantedTo(const Dacl& dacl, const Other& other) {
  if (!dacl.acl) return FILE_ALL_ACCESS;
  static constexpr GENERIC_MAPPING kFileMapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                                                FILE_ALL_ACCESS};
  DWORD granted = 0;
  DWORD denied = 0;
  for (DWORD index = 0; index < dacl.acl->AceCount; ++index) {
    ACE_HEADER* header = nullptr;
    if (!::GetAce(dacl.acl, index, reinterpret_cast<void**>(&header))) break;
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
    // Allowed and denied entries have one layout: mask, then the SID.
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    if (!other.Is(&ace->SidStart)) continue;
    DWORD mask = ace->Mask;
    // Windows reads the mapping only.
    ::MapGenericMask(&mask, const_cast<GENERIC_MAPPING*>(&kFileMapping));
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      granted |= mask & ~denied;
    } else {
      denied |= mask & ~granted;
    }
  }
  return granted;
}

// Whether the owner of `descriptor` is one only an administrator acts as.
bool OwnedByAnAdministrator(PSECURITY_DESCRIPTOR descriptor) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  return descriptor && ::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && IsAdministratorsOwner(owner);
}

// The accounts other than the administrators' that `dacl` allows anything.
void AddCandidates(const Dacl& dacl, PSID (&candidates)[64], int& count) {
  if (!dacl.acl) return;
  for (DWORD index = 0; index < dacl.acl->AceCount && count < 64; ++index) {
    ACE_HEADER* header = nullptr;
    if (!::GetAce(dacl.acl, index, reinterpret_cast<void**>(&header))) break;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart;
    if (!IsAdministratorsOwner(sid)) candidates[count++] = sid;
  }
}

// A security descriptor as GetSecurityInfo gives it, freed with LocalFree.
struct LocalMemoryTraits {
  using Handle = PSECURITY_DESCRIPTOR;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::LocalFree(h); }
};
using UniqueDescriptor = fw::UniqueResource<LocalMemoryTraits>;

// The owner and DACL of what `path` names: of the link itself when
// `linkItself`, else of the folder it leads to. Null when they cannot be read.
UniqueDescriptor DescriptorOf(const wchar_t* path, bool linkItself) {
  fw::UniqueFile file(
      ::CreateFileW(path, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | (linkItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!file || ::GetSecurityInfo(file.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return UniqueDescriptor();
  return UniqueDescriptor(descriptor);
}

// The signed-in user's SID, from this process's token, into `buffer`; null
// when it cannot be read.
PSID SignedInUser(BYTE (&buffer)[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE]) {
  return ReadOwnToken(TokenUser, buffer, sizeof(buffer)) ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid : nullptr;
}

// Whether the entry at `path` is a link someone other than an administrator
// can change.
bool IsOthersLink(wchar_t* path, PSID user) {
  const DWORD attributes = ::GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  const UniqueDescriptor link = DescriptorOf(path, true);
  // The parent: the path cut at its last backslash, a root keeping its own.
  wchar_t* last = nullptr;
  for (wchar_t* at = path; *at; ++at)
    if (*at == L'\\') last = at;
  if (!last) return true;
  const wchar_t cut = last[last - path == 2 ? 1 : 0];
  last[last - path == 2 ? 1 : 0] = L'\0';
  const UniqueDescriptor parent = DescriptorOf(path, false);
  last[last - path == 2 ? 1 : 0] = cut;
  return OthersCanChangeLink(link.Get(), parent.Get(), user);
}

}  // namespace

bool ReadOwnToken(TOKEN_INFORMATION_CLASS what, void* buffer, DWORD size) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  fw::UniqueHandle token(raw);
  DWORD length = 0;
  return ::GetTokenInformation(token.Get(), what, buffer, size, &length) != FALSE;
}

bool IsAdministratorsOwner(PSID owner) {
  return owner && ::IsValidSid(owner) &&
         (IsSid(owner, kAdministrators) || IsSid(owner, kSystem) || IsSid(owner, kTrustedInstaller));
}

bool OthersCanChangeLink(PSECURITY_DESCRIPTOR link, PSECURITY_DESCRIPTOR parent, PSID user) {
  if (!OwnedByAnAdministrator(link) || !OwnedByAnAdministrator(parent)) return true;
  const Dacl linkDacl = DaclOf(link);
  const Dacl parentDacl = DaclOf(parent);
  if (!linkDacl.readable || !parentDacl.readable) return true;
  // Each account an entry allows something, with the groups of every
  // account; and those groups and the signed-in user alone.
  PSID candidates[64] = {nullptr};
  int count = 1;
  AddCandidates(linkDacl, candidates, count);
  AddCandidates(parentDacl, candidates, count);
  for (int index = 0; index < count; ++index) {
    const Other other{candidates[index], user};
    if (GrantedTo(linkDacl, other) & kChangesTheLink) return true;
    if ((GrantedTo(parentDacl, other) & kReplacesTheLink) == kReplacesTheLink) return true;
  }
  return false;
}

fw::String FullLongPath(const fw::String& path) {
  wchar_t wide[kLongestPath] = {};
  wchar_t full[kLongestPath] = {};
  wchar_t longer[kLongestPath] = {};
  if (::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, kLongestPath) == 0) return path;
  const DWORD length = ::GetFullPathNameW(wide, kLongestPath, full, nullptr);
  if (length == 0 || length >= kLongestPath) return path;
  const DWORD longLength = ::GetLongPathNameW(full, longer, kLongestPath);
  // Within the buffer, the length returned is the long path's without its
  // terminator.
  if (longLength > 0 && longLength < kLongestPath)
    ::CopyMemory(full, longer, (static_cast<SIZE_T>(longLength) + 1) * sizeof(wchar_t));
  // A name that ends with a blank or a dot keeps the backslash after it:
  // without it Windows drops the blank or dot, and names another folder.
  for (int end = ::lstrlenW(full); end > 3 && full[end - 1] == L'\\' && full[end - 2] != L' ' && full[end - 2] != L'.';
       --end)
    full[end - 1] = L'\0';
  char narrow[kLongestPath * 2] = {};
  BOOL lost = FALSE;
  const int narrowLength = ::WideCharToMultiByte(CP_ACP, 0, full, -1, narrow, sizeof(narrow), nullptr, &lost);
  return narrowLength > 0 && !lost ? fw::String(narrow) : path;
}

bool ReachedThroughOthersLink(const HeldFolder& folder, const fw::String& registered) {
  wchar_t path[kLongestPath] = {};
  wchar_t final[kLongestPath] = {};
  const fw::String full = FullLongPath(registered);
  ::MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, path, kLongestPath - 1);
  if (folder.FinalPath(final) && ::CompareStringOrdinal(path, -1, final, -1, TRUE) == CSTR_EQUAL) return false;
  BYTE userBuffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  const PSID user = SignedInUser(userBuffer);
  // Each folder on the way, from the drive's root down, cut off at its end
  // in place: a link among them is followed only when others cannot change it.
  for (int end = 3; end == 3 || path[end - 1] != L'\0'; ++end) {
    const wchar_t cut = path[end];
    if (cut != L'\\' && cut != L'\0') continue;
    path[end] = L'\0';
    const bool others = IsOthersLink(path, user);
    path[end] = cut;
    if (others) return true;
  }
  // The links looked at lead to the folder held: none was put in place of
  // another between the opening and the look.
  fw::UniqueFile again(::CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return !again || !SameFile(again.Get(), folder.Get());
}
