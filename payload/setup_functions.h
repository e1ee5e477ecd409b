// The copy worker: writes each payload resource of the setup to its target
// file in the host's folder, on a thread of its own, with progress and error
// events that run on the main thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/event.h"
#include "framework/handles.h"
#include "framework/string_list.h"
#include "framework/text.h"
#include "framework/thread.h"
#include "payload/held_folder.h"
#include "payload/temporary_file.h"

// Size of the raw-data resource `name` of this executable, 0 when there is none.
int64_t GetResourceSize(const fw::String& name);

// `part` of `whole` in whole percents, rounded down and at most 100; 100 when
// `whole` is 0 (nothing to copy is all copied).
int WholePercent(int64_t part, int64_t whole);

// Whether `code` says that another program has the file open without sharing,
// locked, or mapped (as a host holds a plug-in it has loaded), or that its
// deletion is pending (a scanner still holds a file just deleted).
bool IsFileInUseError(DWORD code);

class TOperations : public fw::TThread {
 public:
  static constexpr int StatusDone = 0;
  static constexpr int StatusCancelled = 1;
  static constexpr int StatusFailed = 2;
  static constexpr int StatusRunning = 3;

  // Bytes written between two stop checks. Progress is reported at the start
  // of each file and after a chunk that changes the whole percent, or ends on 100.
  static constexpr DWORD ChunkSize = 200000;

  // Takes its own copy of `FileList`: later changes to the caller's list do
  // not reach it. CreationFailure() tells when the thread could not be made.
  TOperations(bool CreateSuspended, const fw::TStringList& FileList);

  // Until the body runs, the worker has copied nothing: a worker whose body is
  // skipped by an early stop reads as cancelled, never as done.
  int Status = StatusCancelled;
  // Set once every file of the list has been put in place, whatever Status
  // the run then ends with (a stop may come after the last rename). Written
  // by the body only: read it once the body has returned.
  bool FilesInPlace = false;
  // A failed run's error, as OnError passes it: the system's code and the
  // stage of the call that failed. Set once, when the run ends failed, just
  // before that one report.
  DWORD ErrorCode = 0;
  fw::String ErrorStage;
  fw::String TargetFile;
  fw::String ResourceName;
  int Percent = 0;
  int64_t TotalBytes = 0;
  int64_t CopiedBytes = 0;
  fw::Event<void(TOperations* Sender, int Percent)> OnProgress;
  // Raised once, when the run ends failed (not when it is stopped), after the
  // file being written has gone and the host folder has been let go.
  fw::Event<void(TOperations* Sender, DWORD ErrorCode, const fw::String& Stage)> OnError;
  // Raised when another program has the target file open or loaded (File is
  // its path), so that it can be neither written nor replaced, or holds the
  // host folder without sharing (File is DestDir, IsFolder true); the answer
  // is true to try again. Unassigned, such a target fails as any other.
  fw::Event<bool(TOperations* Sender, const fw::String& File, bool IsFolder)> OnFileInUse;
  fw::String DestDir;
  // The folder DestDir names, held from the access check on, so that the
  // files are written where it looked; when it is given none (the folder was
  // missing at the check) the worker holds DestDir itself, the one way the
  // check does (HeldFolder::Open). It lets the folder go when the copy ends.
  HeldFolder DestFolder;
  fw::TStringList Files;

 protected:
  // Fails only with the string list's error, for an entry it cannot read.
  fw::Failure Execute() override;

 private:
  // Writes ResourceName to TargetFile. The file is written beside its target
  // under a temporary name and put in place only when complete, so that a
  // stop or a failure leaves an earlier file of that name as it was.
  // `inPlace` tells whether it was put in place (a stop may come after). A
  // failure's message is the stage that failed ("GET RESOURCE: Error ",
  // "CREATE FILE: Error ", "WRITE TO FILE: Error "), its code the system's;
  // a stop is none.
  fw::Failure CopyResource(bool& inPlace);
  // Writes `size` bytes in chunks; false when a write fails (GetLastError
  // tells why) or a stop comes before a chunk.
  bool WriteChunks(HANDLE file, const char* data, DWORD size);
  static bool WriteWhole(HANDLE file, const char* data, DWORD count);
  // The failure at `stage` of the call that has just failed: its code
  // (GetLastError), or `fallbackCode` where it set none.
  static fw::Failure Fail(const char* stage, DWORD fallbackCode);
  // Asks through OnFileInUse whether to try again, about the target file or
  // (`folder`) the host folder; false when the answer is no, or the worker is
  // to stop.
  bool AskToRetry(bool folder = false);
  // Holds DestDir in DestFolder unless it is held already; ERROR_SUCCESS, or
  // the system's code when it cannot be held.
  DWORD HoldDestFolder();
  void SyncProgress();
  void SyncError();
  void SyncFileInUse();

  // TargetFile's name in DestFolder.
  fw::String targetName_;
  bool retry_ = false;
  bool askAboutFolder_ = false;
};
