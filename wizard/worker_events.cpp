// The wizard's hand-offs to the copy worker: making it, and its calls to the
// window's thread (progress, errors, a file in use, its end).
#include <windows.h>

#include "framework/application.h"
#include "wizard/file_in_use.h"
#include "wizard/mainpas.h"
#include "wizard/plugin_info.h"
#include "wizard/system_error.h"

fw::Failure TfrmInstall::CreateWorker() {
  Worker = std::make_unique<TOperations>(true, PluginFiles);
  if (Worker->CreationFailure()) return Worker->CreationFailure();
  Worker->SetPriority(THREAD_PRIORITY_NORMAL);
  Worker->OnProgress = [this](TOperations* sender, int value) { WorkerProgress(sender, value); };
  Worker->OnError = [this](TOperations* sender, DWORD code, const fw::String& stage) {
    WorkerError(sender, code, stage);
  };
  Worker->OnFileInUse = [this](TOperations* sender, const fw::String& file, bool isFolder) {
    return WorkerFileInUse(sender, file, isFolder);
  };
  Worker->OnTerminate = [this] { return WorkerTerminated(); };
  return fw::Failure();
}

void TfrmInstall::WorkerProgress(TOperations* /*Sender*/, int Value) { gProgress->SetProgress(Value); }

void TfrmInstall::WorkerError(TOperations* /*Sender*/, DWORD ErrorCode, const fw::String& Stage) {
  ShowSystemError(true, ErrorCode, Stage.c_str(), "");
}

bool TfrmInstall::WorkerFileInUse(TOperations* /*Sender*/, const fw::String& File, bool IsFolder) {
  // Asked while the copy stops (the user has chosen to quit): nothing to ask.
  if (Worker->Terminated() || CloseWhenCopyEnds) return false;
  const fw::String question =
      IsFolder ? FolderInUseQuestion(File.c_str()) : FileInUseQuestion(File.c_str(), ProgramsUsingFile(File.c_str()));
  if (fw::Application.MessageBox(question.c_str(), fw::Application.Title(), MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY)
    return !CloseWhenCopyEnds;
  // Cancel ends as the close question's Yes does: the worker stops, leaving
  // the earlier plug-in as it was, and the window closes.
  Worker->Terminate();
  CloseWhenCopyEnds = true;
  return false;
}

fw::Failure TfrmInstall::WorkerTerminated() {
  WorkerEnding = true;
  ::ShutdownBlockReasonDestroy(Handle());
  if (CloseWhenCopyEnds) {
    // Nothing more to ask: the user has answered, or the session ends.
    CloseWhenCopyEnds = false;
    CloseFromLastPage();
    return fw::Failure();
  }
  switch (Worker->Status) {
    case TOperations::StatusDone:
      CopyDone = true;
      return NextStep();
    case TOperations::StatusFailed:
      // Its box has been shown (WorkerError): the window closes, registering nothing.
      if (Visible()) CloseFromLastPage();
      break;
    default:
      break;
  }
  return fw::Failure();
}
