#include "payload/setup_functions.h"

#include "framework/handles.h"

namespace {

const char kGetResourceStage[] = "GET RESOURCE: Error ";
const char kCreateFileStage[] = "CREATE FILE: Error ";
const char kWriteFileStage[] = "WRITE TO FILE: Error ";

fw::String PayloadResourceName(int position) { return "file" + fw::IntToStr(position); }

// ERROR_SUCCESS when the file `name` in `folder` may be written and deleted,
// as its replacing needs, else why not (ERROR_FILE_NOT_FOUND when it is not
// there). Opening it this way changes nothing, and a link at its name is
// opened itself, not followed.
DWORD OpenForReplacing(const HeldFolder& folder, const fw::String& name) {
  fw::UniqueFile existing = folder.OpenFile(name, GENERIC_WRITE | DELETE, FILE_SHARE_WRITE, OPEN_EXISTING);
  return existing ? ERROR_SUCCESS : ::GetLastError();
}

// ERROR_SUCCESS when the file `name` in `folder` may be replaced (or is not
// there), else why not.
DWORD ReplaceBlockedBy(const HeldFolder& folder, const fw::String& name) {
  const DWORD code = OpenForReplacing(folder, name);
  return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
}

// Whether a rename over `name` that failed with `code` failed because
// another program uses the target. Windows refuses to replace a loaded module,
// a file pending deletion, and (with the classic rename) any file others
// still have open, as access denied, which a target that may not be written
// also gives; a sharing violation may be the written file's own (a scanner
// reading it). The target, opened for writing and deleting, tells which: in
// use, or free to us, so that only the others' handles stood in the way.
bool RenameRefusedForUse(DWORD code, const HeldFolder& folder, const fw::String& name) {
  if (!IsFileInUseError(code) && code != ERROR_ACCESS_DENIED) return false;
  const DWORD target = OpenForReplacing(folder, name);
  return IsFileInUseError(target) || (target == ERROR_SUCCESS && code == ERROR_ACCESS_DENIED);
}

}  // namespace

bool IsFileInUseError(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_USER_MAPPED_FILE ||
         code == ERROR_DELETE_PENDING;
}

int WholePercent(int64_t part, int64_t whole) {
  if (whole <= 0) return 100;
  // The largest percent p with p * whole <= part * 100, which is the quotient
  // rounded down: found by multiplying, since a 64-bit division in 32-bit
  // code is a helper of the compiler's library, with unwind tables of its own.
  int percent = 0;
  while (percent < 100 && (percent + 1) * whole <= part * 100) ++percent;
  return percent;
}

int64_t GetResourceSize(const fw::String& name) {
  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceA(self, name.c_str(), MAKEINTRESOURCEA(10));
  return found ? ::SizeofResource(self, found) : 0;
}

TOperations::TOperations(bool CreateSuspended, const fw::TStringList& FileList) : fw::TThread() {
  Files.Assign(FileList);
  if (!CreateSuspended && !CreationFailure()) Resume();
}

fw::Failure TOperations::Execute() {
  Status = StatusRunning;
  CopiedBytes = 0;
  TotalBytes = 0;
  for (int i = 1; i <= Files.Count(); ++i) TotalBytes += GetResourceSize(PayloadResourceName(i));

  // Each file's outcome in turn; an empty list, with no call to fail, still
  // puts nothing in place.
  fw::Failure failure("", ERROR_NO_MORE_FILES);
  int placed = 0;
  for (int i = 1; i <= Files.Count(); ++i) {
    fw::String entry;
    if (fw::Failure unread = Files.Get(i - 1, entry)) {
      // Ended as a failed run, the folder let go.
      DestFolder = HeldFolder();
      Status = StatusFailed;
      return unread;
    }
    TargetFile = DestDir + entry;
    targetName_ = NameInFolder(entry);
    ResourceName = PayloadResourceName(i);
    bool inPlace = false;
    failure = CopyResource(inPlace);
    if (inPlace) ++placed;
    if (failure || Terminated()) break;
  }
  FilesInPlace = placed > 0 && placed == Files.Count();
  // The copy has ended: the host folder is free again.
  DestFolder = HeldFolder();

  if (Terminated()) {
    Status = StatusCancelled;
  } else if (!failure) {
    Status = StatusDone;
  } else {
    // The one report of the copy's failure, once its file has gone: the
    // stage and the code of the call that failed, to the window's thread.
    Status = StatusFailed;
    ErrorStage = failure.Message();
    ErrorCode = failure.Code();
    Synchronize([this] { SyncError(); });
  }
  return fw::Failure();
}

fw::Failure TOperations::Fail(const char* stage, DWORD fallbackCode) {
  const DWORD code = ::GetLastError();
  // A failing call that sets no code must still not read as success.
  return fw::Failure(stage, code != ERROR_SUCCESS ? code : fallbackCode);
}

fw::Failure TOperations::CopyResource(bool& inPlace) {
  Synchronize([this] { SyncProgress(); });

  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceA(self, ResourceName.c_str(), MAKEINTRESOURCEA(10));
  if (!found) return Fail(kGetResourceStage, ERROR_RESOURCE_NAME_NOT_FOUND);
  DWORD size = ::SizeofResource(self, found);
  if (size == 0) return Fail(kGetResourceStage, ERROR_INVALID_DATA);
  HGLOBAL loaded = ::LoadResource(self, found);
  if (!loaded) return Fail(kGetResourceStage, ERROR_INVALID_DATA);
  // Written straight from the loaded image: no copy buffer.
  auto* data = static_cast<const char*>(::LockResource(loaded));
  if (!data) return Fail(kGetResourceStage, ERROR_INVALID_DATA);

  if (const DWORD refused = HoldDestFolder()) return fw::Failure(kCreateFileStage, refused);
  // A target that another program uses is the user's to free: asked about
  // until it is free or the user gives up. Any other refusal fails here,
  // before anything is written.
  for (DWORD blocked; (blocked = ReplaceBlockedBy(DestFolder, targetName_)) != ERROR_SUCCESS;) {
    if (!IsFileInUseError(blocked) || !AskToRetry()) return fw::Failure(kCreateFileStage, blocked);
  }

  // Removed through its own handle on any way out but a complete write, and
  // by the system with the process, however the process ends.
  TemporaryFile file = TemporaryFile::CreateFor(DestFolder, targetName_);
  if (!file.IsValid()) return Fail(kCreateFileStage, ERROR_ACCESS_DENIED);
  if (!WriteChunks(file.Get(), data, size) && !Terminated()) return Fail(kWriteFileStage, ERROR_WRITE_FAULT);
  // On the disk before it replaces the target: a power cut after the rename
  // must not leave a plug-in of zero length. Not once a stop has been asked
  // for: the file will not be put in place, and a flush to a slow disk would
  // only keep the window waiting.
  if (Terminated()) return fw::Failure();
  if (!::FlushFileBuffers(file.Get())) return Fail(kWriteFileStage, ERROR_WRITE_FAULT);
  // A program that took the target up meanwhile (the host, started during
  // the copy) is asked about as above; a retry only puts the file in place.
  // Once the user has chosen to stop (a close answered Yes, the session's
  // end), nothing is put in place, however far the copy got: the earlier
  // plug-in stays as it was, and the file written goes with its handle.
  while (!Terminated() && !(inPlace = file.PutInPlace(targetName_))) {
    const DWORD code = ::GetLastError();
    fw::Failure failure = Fail(kCreateFileStage, ERROR_ACCESS_DENIED);
    if (!RenameRefusedForUse(code, DestFolder, targetName_) || !AskToRetry()) return failure;
  }
  return fw::Failure();
}

DWORD TOperations::HoldDestFolder() {
  while (!DestFolder.IsValid()) {
    HeldFolder opened = HeldFolder::Open(DestDir);
    if (opened.IsValid()) {
      DestFolder = std::move(opened);
      break;
    }
    const DWORD code = ::GetLastError();
    if (opened.Why() != HeldFolder::Refusal::kInUse || !AskToRetry(true))
      return code != ERROR_SUCCESS ? code : ERROR_PATH_NOT_FOUND;
  }
  return ERROR_SUCCESS;
}

bool TOperations::AskToRetry(bool folder) {
  // A worker told to stop asks nothing more: the user has chosen to quit.
  if (!OnFileInUse || Terminated()) return false;
  retry_ = false;
  askAboutFolder_ = folder;
  Synchronize([this] { SyncFileInUse(); });
  return retry_ && !Terminated();
}

// Writes all `count` bytes. A short write is followed by a write of the rest,
// so that a disk that fills up reports its own code (a full disk answers a
// first write short, and only the next one with an error).
bool TOperations::WriteWhole(HANDLE file, const char* data, DWORD count) {
  while (count != 0) {
    DWORD written = 0;
    if (!::WriteFile(file, data, count, &written, nullptr) || written == 0) return false;
    data += written;
    count -= written;
  }
  return true;
}

bool TOperations::WriteChunks(HANDLE file, const char* data, DWORD size) {
  DWORD remaining = size;
  while (remaining != 0) {
    if (Terminated()) return false;
    DWORD chunk = remaining < ChunkSize ? remaining : ChunkSize;
    if (!WriteWhole(file, data, chunk)) return false;
    remaining -= chunk;
    CopiedBytes += chunk;
    data += chunk;
    // The gauge shows whole percents: a report that leaves them as they are
    // would cost a round trip to the window and show nothing. 100 always goes.
    const int percent = WholePercent(CopiedBytes, TotalBytes);
    if (percent == Percent && percent != 100) continue;
    Percent = percent;
    Synchronize([this] { SyncProgress(); });
  }
  return true;
}

void TOperations::SyncProgress() {
  if (OnProgress) OnProgress(this, Percent);
}

void TOperations::SyncError() {
  if (OnError) OnError(this, ErrorCode, ErrorStage);
}

void TOperations::SyncFileInUse() {
  retry_ = askAboutFolder_ ? OnFileInUse(this, DestDir, true) : OnFileInUse(this, TargetFile, false);
}
