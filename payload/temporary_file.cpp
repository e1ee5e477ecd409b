#include "payload/temporary_file.h"

#include "framework/ansi_text.h"

namespace {

// The last characters of the temporary names, in the order they are taken.
constexpr char kEndings[] = "~_!#$%&=";

// The access and sharing of our temporary files: written, renamed and
// deleted through the handle, and only read by others meanwhile. Shared for
// writing, another program could rewrite the file after it was flushed;
// shared for deleting, it could rename it away and put a file of its own at
// its name, which would then be put in place as ours.
constexpr DWORD kAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE;
constexpr DWORD kSharing = FILE_SHARE_READ;

// A file made new, never through a link.
fw::UniqueFile CreateNew(const HeldFolder& folder, const fw::String& name) {
  return folder.OpenFile(name, kAccess, kSharing, CREATE_NEW);
}

// Whether the file that `file` is open on goes when its last handle is
// closed, however that comes: by us, or by the system at the process's end,
// a kill included. False when the system refuses (GetLastError tells why).
bool SetDeleteOnClose(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(deleted ? TRUE : FALSE)};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// Deletes the file that `file` is open on and closes it, keeping the last
// error. Through the handle, not by a name: a file renamed through its handle
// goes at its new name (so under Wine too), and a name that now leads through
// a link is never followed.
void DeleteThroughHandle(fw::UniqueFile& file) {
  const DWORD error = ::GetLastError();
  SetDeleteOnClose(file.Get(), true);
  file.Reset();
  ::SetLastError(error);
}

// Whether a new file could not be made at a name because something is there:
// a file or link, or a file whose deletion is pending (which Windows reports
// as ERROR_DELETE_PENDING through the held folder, Wine as a sharing
// violation), neither of which can be replaced by a rename while it lasts.
bool NameTaken(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_DELETE_PENDING || error == ERROR_SHARING_VIOLATION;
}

// A new file of ours at `name` in `folder`, one of `target`'s temporary names.
// When something has the name already, a new file made at a free one of the
// other names is moved over it through its handle: a rename replaces the
// entry itself, never what a link there points at. A name pending deletion
// is left to its end: none is made there (ERROR_DELETE_PENDING).
fw::UniqueFile NewFileReplacing(const HeldFolder& folder, const fw::String& name, const fw::String& target) {
  fw::UniqueFile file = CreateNew(folder, name);
  if (file || ::GetLastError() != ERROR_FILE_EXISTS) {
    if (!file && NameTaken(::GetLastError())) ::SetLastError(ERROR_DELETE_PENDING);
    return file;
  }
  for (int index = 0; index < kTemporaryNames; ++index) {
    const fw::String free = TemporaryPathFor(target, index);
    if (free == name) continue;
    file = CreateNew(folder, free);
    if (!file && NameTaken(::GetLastError())) continue;
    if (!file) return file;
    if (folder.MoveHere(file.Get(), name, true)) return file;
    // A file at the name that cannot be replaced now (pending deletion, held
    // open: under Wine a file pending deletion reads as there) is left to
    // its holder, as a name pending deletion is.
    const DWORD refused = ::GetLastError();
    DeleteThroughHandle(file);
    if (refused == ERROR_ACCESS_DENIED || refused == ERROR_SHARING_VIOLATION) ::SetLastError(ERROR_DELETE_PENDING);
    return file;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return file;
}

// Removes what runs killed before their rename left at the spare names, but
// at `own`, the name of the file being written.
void RemoveSpares(const HeldFolder& folder, const fw::String& target, const fw::String& own) {
  for (int index = 1; index < kTemporaryNames; ++index) {
    const fw::String spare = TemporaryPathFor(target, index);
    if (spare == own || !folder.Has(spare)) continue;
    fw::UniqueFile file = NewFileReplacing(folder, spare, target);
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

TemporaryFile TemporaryFile::CreateFor(const HeldFolder& folder, const fw::String& name) {
  // The first name, or, where its deletion is pending, the next that is not.
  fw::UniqueFile file;
  fw::String own;
  for (int index = 0; index < kTemporaryNames && !file; ++index) {
    own = TemporaryPathFor(name, index);
    file = NewFileReplacing(folder, own, name);
    if (!file && ::GetLastError() != ERROR_DELETE_PENDING) break;
  }
  if (file) RemoveSpares(folder, name, own);
  // Marked to go with its handle before anything is written, so that an
  // unfinished file goes with the process whatever ends it: a kill, the
  // session's end without a word, a crash. (Only after the spares are gone:
  // Windows refuses to make a file at the name of one whose deletion is
  // pending, and the spares' removal makes its new files at every free
  // name.) A file that cannot be so marked is not written at all; closed
  // with the system's reason, it is left empty for the next run to remove.
  if (file && !SetDeleteOnClose(file.Get(), true)) file.Reset();
  return TemporaryFile(std::move(file), folder);
}

TemporaryFile::~TemporaryFile() { Discard(); }

void TemporaryFile::Discard() {
  if (file_ && !inPlace_) DeleteThroughHandle(file_);
}

bool TemporaryFile::PutInPlace(const fw::String& name) {
  // The file is kept past its handle only from here to the end of the
  // rename: a process ended in that moment leaves it at its temporary name,
  // for the next run to remove. A rename that fails marks it again at once.
  if (!SetDeleteOnClose(file_.Get(), false)) return false;
  inPlace_ = folder_->MoveHere(file_.Get(), name, true);
  if (!inPlace_) {
    const DWORD error = ::GetLastError();
    SetDeleteOnClose(file_.Get(), true);
    ::SetLastError(error);
  }
  return inPlace_;
}
