#include "payload/temporary_file.h"

#include "framework/ansi_text.h"

namespace {

// The last characters of the temporary names, in the order they are taken.
constexpr char kEndings[] = "~_!#$%&=";

// The access and sharing of our temporary files: written, its identity read,
// deleted through the handle, and renamed while open.
constexpr DWORD kAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE;
constexpr DWORD kSharing = FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;

// A file made new, never through a link.
fw::UniqueFile CreateNew(const fw::String& path) {
  return fw::UniqueFile(::CreateFileA(path.c_str(), kAccess, kSharing, nullptr, CREATE_NEW, kFlags, nullptr));
}

// Whether two handles of files in one folder, and so on one volume, are open
// on the same file. (Wine gives two handles of one file different volume
// serial numbers, so only the file index is compared.)
bool SameFileInFolder(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// Renames our file open through `file` from `from` to `to` in the same folder,
// replacing what has that name. Windows deletes a renamed file through its
// handle wherever it now is; Wine, by the name it was opened under. So the
// handle is swapped for one opened at the new name, when that is still our
// file. False when the rename fails.
bool MoveOpenFile(fw::UniqueFile& file, const fw::String& from, const fw::String& to) {
  if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  fw::UniqueFile reopened(::CreateFileA(to.c_str(), kAccess, kSharing, nullptr, OPEN_EXISTING, kFlags, nullptr));
  if (reopened && SameFileInFolder(file.Get(), reopened.Get())) file = std::move(reopened);
  return true;
}

// Deletes the file that `file` is open on and closes it, keeping the last
// error. Through the handle, not by a path: under Wine, deleting a name that
// now leads through a link deletes the link's target.
void DeleteThroughHandle(fw::UniqueFile& file) {
  const DWORD error = ::GetLastError();
  FILE_DISPOSITION_INFO disposition{TRUE};
  ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof(disposition));
  file.Reset();
  ::SetLastError(error);
}

// A new file of ours at `path`, one of `target`'s temporary names. When
// something has the name already, a new file made at a free one of the other
// names is moved over it: a rename replaces the entry itself, never what a
// link there points at.
fw::UniqueFile NewFileReplacing(const fw::String& path, const fw::String& target) {
  fw::UniqueFile file = CreateNew(path);
  if (file || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  for (int index = 0; index < kTemporaryNames; ++index) {
    const fw::String free = TemporaryPathFor(target, index);
    if (free == path) continue;
    file = CreateNew(free);
    if (!file && ::GetLastError() == ERROR_FILE_EXISTS) continue;
    if (!file) return file;
    if (MoveOpenFile(file, free, path)) return file;
    DeleteThroughHandle(file);
    return file;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return file;
}

// Removes what runs killed before their rename left at the spare names.
void RemoveSpares(const fw::String& target) {
  for (int index = 1; index < kTemporaryNames; ++index) {
    const fw::String spare = TemporaryPathFor(target, index);
    if (::GetFileAttributesA(spare.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    fw::UniqueFile file = NewFileReplacing(spare, target);
    if (file) DeleteThroughHandle(file);
  }
}

}  // namespace

fw::String TemporaryPathFor(const fw::String& target, int index, UINT codePage) {
  if (index < 0 || index >= kTemporaryNames) return fw::String();
  // A target naming a folder gets its temporary name appended; otherwise its
  // last character, one byte or two, gives way to the ending.
  const bool append = target.empty() || fw::EndsWithBackslash(target, codePage);
  const size_t last = append ? target.size() : fw::LastCharacterStart(target, codePage);
  const char own = last + 1 == target.size() ? target[last] : '\0';
  for (const char* ending = kEndings; *ending; ++ending) {
    if (*ending == own || index-- != 0) continue;
    fw::String path = target;
    path.resize(last);
    path.push_back(*ending);
    return path;
  }
  return fw::String();
}

TemporaryFile TemporaryFile::CreateFor(const fw::String& target) {
  const fw::String path = TemporaryPathFor(target);
  fw::UniqueFile file = NewFileReplacing(path, target);
  if (file) RemoveSpares(target);
  return TemporaryFile(std::move(file), path);
}

TemporaryFile::~TemporaryFile() { Discard(); }

void TemporaryFile::Discard() {
  if (file_ && !inPlace_) DeleteThroughHandle(file_);
}

bool TemporaryFile::PutInPlace(const fw::String& target) {
  inPlace_ = ::MoveFileExA(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  return inPlace_;
}
