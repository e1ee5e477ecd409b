#include "payload/held_folder.h"

#include <winternl.h>

#include <cstring>

#include "wizard/host_links.h"

namespace {

constexpr NTSTATUS kObjectNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kDeletePending = static_cast<NTSTATUS>(0xC0000056);
// What a system that does not know the POSIX rename answers it with.
constexpr NTSTATUS kInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS kNotImplemented = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS kInvalidParameter = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS kNotSupported = static_cast<NTSTATUS>(0xC00000BB);
constexpr FILE_INFORMATION_CLASS kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
// FileRenameInformationEx (Windows 10 1709 on) and its flags: its
// information is the classic one's with a ULONG of flags in place of the
// BOOLEAN ReplaceIfExists.
constexpr FILE_INFORMATION_CLASS kFileRenameInformationEx = static_cast<FILE_INFORMATION_CLASS>(65);
constexpr ULONG kRenameReplaceIfExists = 0x00000001;
constexpr ULONG kRenamePosixSemantics = 0x00000002;
constexpr ULONG kOpenExisting = 0x00000001;   // FILE_OPEN
constexpr ULONG kOpenCreate = 0x00000002;     // FILE_CREATE
constexpr ULONG kSynchronousIo = 0x00000020;  // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kNonDirectoryFile = 0x00000040;
constexpr ULONG kOpenReparsePoint = 0x00200000;

// FILE_ID_INFO of Windows 8, which the headers for Windows 7 leave out.
constexpr FILE_INFO_BY_HANDLE_CLASS kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
struct FileIdInfo {
  ULONGLONG volumeSerialNumber;
  BYTE id[16];
};

// A file's name in the folder as the NT calls take it, and the rename's
// information with it: the names of our files are short (a target path
// longer than MAX_PATH is no path of the 8-bit calls).
struct NtName {
  explicit NtName(const fw::String& name) : rename(reinterpret_cast<FILE_RENAME_INFO*>(buffer)) {
    const int length = name.empty() ? 0
                                    : ::MultiByteToWideChar(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()),
                                                            rename->FileName, MAX_PATH);
    string.Buffer = rename->FileName;
    string.Length = string.MaximumLength = static_cast<USHORT>(length * sizeof(wchar_t));
    rename->FileNameLength = string.Length;
  }
  NtName(const NtName&) = delete;
  NtName& operator=(const NtName&) = delete;

  alignas(FILE_RENAME_INFO) BYTE buffer[sizeof(FILE_RENAME_INFO) + MAX_PATH * sizeof(wchar_t)]{};
  FILE_RENAME_INFO* rename;
  UNICODE_STRING string{};
};

// The code CreateFile gives for `status`: it reports a name taken for a new
// file as ERROR_FILE_EXISTS. A file whose deletion is pending (a scanner
// still holds a file just deleted) is told apart from one that may not be
// opened: the system's ERROR_ACCESS_DENIED for it would read as missing
// rights, where it is a file in use (Wine gives ERROR_SHARING_VIOLATION).
DWORD ErrorOf(NTSTATUS status) {
  if (status == kObjectNameCollision) return ERROR_FILE_EXISTS;
  if (status == kDeletePending) return ERROR_DELETE_PENDING;
  return ::RtlNtStatusToDosError(status);
}

// Whether a folder opened as `folder` is a folder on a disk: not a file
// (which the folder's open gives too), nor a device (CON, NUL).
bool IsDevicePath(const fw::String& full) { return ::strncmp(full.c_str(), "\\\\.\\", 4) == 0; }

bool IsFolderOnDisk(HANDLE folder) {
  FILE_BASIC_INFO basic{};
  return ::GetFileType(folder) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandleEx(folder, FileBasicInfo, &basic, sizeof(basic)) &&
         (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Succeeded(NTSTATUS status) {
  if (status < 0) ::SetLastError(ErrorOf(status));
  return status >= 0;
}

}  // namespace

HeldFolder HeldFolder::Refused(Refusal why, DWORD error) {
  HeldFolder refused;
  refused.refusal_ = why;
  ::SetLastError(error);
  return refused;
}

HeldFolder HeldFolder::Open(const fw::String& path) {
  // Shared for reading and writing (the host and others go on using the
  // folder) but not for deleting, which a rename of the folder needs. Only an
  // open that asks to read, write or delete the folder's data takes part in
  // the sharing: traversing it counts as reading. No more access than the
  // holding and the look at it need: a folder that may be written but not
  // listed is still held.
  fw::UniqueFile folder(::CreateFileA(path.c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return Refused(Refusal::kInUse, error);
    // A device's name (CON, which Wine does not open this way) is no folder.
    if (IsDevicePath(FullLongPath(path))) return Refused(Refusal::kNotAFolder, ERROR_DIRECTORY);
    return Refused(Refusal::kCannotOpen, error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
  }
  if (!IsFolderOnDisk(folder.Get())) return Refused(Refusal::kNotAFolder, ERROR_DIRECTORY);
  HeldFolder held(std::move(folder));
  if (ReachedThroughOthersLink(held, path)) return Refused(Refusal::kOthersLink, ERROR_ACCESS_DENIED);
  held.fullPath_ = FullLongPath(path);
  return held;
}

bool HeldFolder::FinalPath(wchar_t (&path)[kLongestPath]) const {
  wchar_t final[kLongestPath + 8];
  const DWORD length =
      ::GetFinalPathNameByHandleW(Get(), final, kLongestPath + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= kLongestPath + 8) return false;
  // "\\?\UNC\server\share" is "\\server\share"; "\\?\C:\Host" is "C:\Host".
  const wchar_t* kept = final;
  if (::wcsncmp(kept, L"\\\\?\\UNC\\", 8) == 0) {
    final[6] = L'\\';
    kept += 6;
  } else if (::wcsncmp(kept, L"\\\\?\\", 4) == 0) {
    kept += 4;
  }
  const int keptLength = ::lstrlenW(kept);
  if (keptLength >= kLongestPath) return false;
  ::CopyMemory(path, kept, (static_cast<SIZE_T>(keptLength) + 1) * sizeof(wchar_t));
  return true;
}

fw::UniqueFile HeldFolder::OpenFile(const fw::String& name, DWORD access, DWORD sharing, DWORD disposition,
                                    ULONG options) const {
  NtName ntName(name);
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &ntName.string, OBJ_CASE_INSENSITIVE, Get(), nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!Succeeded(::NtCreateFile(&file, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, sharing,
                                disposition == CREATE_NEW ? kOpenCreate : kOpenExisting,
                                kNonDirectoryFile | kSynchronousIo | kOpenReparsePoint | options, nullptr, 0)))
    file = INVALID_HANDLE_VALUE;
  return fw::UniqueFile(file);
}

bool HeldFolder::Has(const fw::String& name) const {
  // Opened, not queried by name: Wine answers a query relative to a folder
  // handle as if nothing were there.
  fw::UniqueFile file =
      OpenFile(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  const DWORD error = file ? ERROR_SUCCESS : ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool HeldFolder::MoveHere(HANDLE file, const fw::String& name, bool replace) const {
  // Through the NT call itself, with the folder's handle and the bare name:
  // SetFileInformationByHandle takes no folder handle under Wine
  // (ERROR_INVALID_PARAMETER), and reads a bare name there as one in the
  // current folder.
  NtName ntName(name);
  ntName.rename->RootDirectory = Get();
  const ULONG length = sizeof(FILE_RENAME_INFO) + ntName.rename->FileNameLength;
  IO_STATUS_BLOCK io{};
  if (replace) {
    // The classic rename refuses to replace a file that others still have
    // open, even when they share deleting (a program that opened the plug-in
    // for its attributes alone): the POSIX one removes the name at once and
    // leaves them their file.
    const ULONG flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    ::memcpy(ntName.buffer, &flags, sizeof(flags));
    const NTSTATUS status = ::NtSetInformationFile(file, &io, ntName.rename, length, kFileRenameInformationEx);
    if (status != kInvalidInfoClass && status != kNotImplemented && status != kInvalidParameter &&
        status != kNotSupported)
      return Succeeded(status);
    ::memset(ntName.buffer, 0, sizeof(flags));
  }
  ntName.rename->ReplaceIfExists = replace;
  return Succeeded(::NtSetInformationFile(file, &io, ntName.rename, length, kFileRenameInformation));
}

fw::String NameInFolder(const fw::String& entry) {
  return !entry.empty() && entry[0] == '\\' ? fw::String(entry.c_str() + 1, entry.size() - 1) : entry;
}

bool SameFile(HANDLE a, HANDLE b) {
  // The 128-bit identifier where the system has it (Windows 8 on; ReFS needs
  // it), else the 64-bit file index of Windows 7.
  FileIdInfo first{};
  FileIdInfo second{};
  if (::GetFileInformationByHandleEx(a, kFileIdInfo, &first, sizeof(first)) &&
      ::GetFileInformationByHandleEx(b, kFileIdInfo, &second, sizeof(second)))
    return first.volumeSerialNumber == second.volumeSerialNumber &&
           ::memcmp(first.id, second.id, sizeof(first.id)) == 0;
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION other{};
  return ::GetFileInformationByHandle(a, &one) && ::GetFileInformationByHandle(b, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
         one.nFileIndexLow == other.nFileIndexLow;
}
