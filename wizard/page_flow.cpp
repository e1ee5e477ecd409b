// The page flow of the wizard: welcome, host check, copy with progress, finish
// with registration, or the warning page.
#include <windows.h>

#include "framework/application.h"
#include "framework/thread.h"
#include "wizard/file_in_use.h"
#include "wizard/host_folder_value.h"
#include "wizard/mainpas.h"
#include "wizard/page_texts.h"
#include "wizard/plugin_info.h"
#include "wizard/read_only_plugin.h"
#include "wizard/registration.h"
#include "wizard/system_error.h"

namespace {
// The warning page's first line starts below its two labels.
constexpr int kWarningTextTop = 38;
const COLORREF kWarningTextColor = RGB(0, 0, 255);
// Why a log-off or shutdown waits, as Windows shows it beside the program.
const wchar_t kCopyRunsReason[] = L"Installing Kelvara V1.5";
}  // namespace

const char* RefusalText(HostCheckResult check) {
  switch (check) {
    case HostCheckResult::AccessDenied:
      return kNeedRightsText;
    case HostCheckResult::LinkRefused:
      return kLinkRefusedText;
    case HostCheckResult::FolderNotOpened:
      return kFolderNotOpenedText;
    default:
      return nullptr;
  }
}

PageShown PageAfterStep(int page, HostCheckResult check) {
  switch (page) {
    case 0:
      if (check == HostCheckResult::Ready) return PageShown::kCopy;
      if (check == HostCheckResult::NotInstalled || check == HostCheckResult::TooOld ||
          check == HostCheckResult::FolderNotFullPath)
        return PageShown::kWarning;
      return PageShown::kNothing;
    case 1:
      return PageShown::kCopy;
    case 2:
      return PageShown::kFinish;
    default:
      return PageShown::kNothing;
  }
}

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

fw::Failure TfrmInstall::NextStep() {
  HostCheckResult check = HostCheckResult::Ready;
  switch (Page) {
    case 0:
      if (fw::Failure failure = CheckHost(check, CheckedHostFolder)) return failure;
      // A folder another program holds is the user's to free, as a plug-in
      // file in use is: asked about until it is free or the user gives up.
      while (check == HostCheckResult::FolderInUse) {
        const fw::String question = FolderInUseQuestion(HostDir.c_str());
        if (fw::Application.MessageBox(question.c_str(), fw::Application.Title(), MB_RETRYCANCEL | MB_ICONWARNING) !=
            IDRETRY) {
          OnCloseQuery = nullptr;
          Close();
          return fw::Failure();
        }
        if (fw::Failure failure = CheckHost(check, CheckedHostFolder)) return failure;
      }
      switch (AskAboutReadOnlyPlugin(check)) {
        case ReadOnlyAnswer::kKeep:
          // Ends as a Cancel does, without a question: the user has answered.
          OnCloseQuery = nullptr;
          Close();
          return fw::Failure();
        case ReadOnlyAnswer::kReplace:
          // Checked again now that the file may be written.
          if (fw::Failure failure = CheckHost(check, CheckedHostFolder)) return failure;
          break;
        case ReadOnlyAnswer::kNoneReadOnly:
          break;
      }
      if (check == HostCheckResult::FolderNotFullPath)
        fw::Application.MessageBox(FolderNotFullPathText(HostDir).c_str(), fw::Application.Title(),
                                   MB_OK | MB_ICONWARNING);
      if (const char* refusal = RefusalText(check)) {
        fw::Application.MessageBox(refusal, fw::Application.Title(), MB_OK | MB_ICONINFORMATION);
        // Neither the question nor the worker stop applies now.
        OnCloseQuery = nullptr;
        Close();
        return fw::Failure();
      }
      break;
    case 2:
      // Only the copy's successful end moves the copy page on.
      if (!CopyDone) return fw::Failure();
      gbxProgress->SetVisible(false);
      btnNext->SetEnabled(true);
      btnNext->SetFocus();
      break;
    case 3:
      // A refused write leaves the window on the finish page: Finish may be pressed again.
      if (CopyDone) {
        if (fw::Failure failure = RegisterIfInPlace()) return failure;
      }
      Close();
      return fw::Failure();
    default:
      break;
  }
  switch (PageAfterStep(Page, check)) {
    case PageShown::kWarning:
      ShowWarningPage();
      break;
    case PageShown::kCopy:
      ShowCopyPage();
      break;
    case PageShown::kFinish:
      ShowFinishPage();
      break;
    case PageShown::kNothing:
      ++Page;
      break;
  }
  return fw::Failure();
}

void TfrmInstall::ShowWarningPage() {
  Page = 3;
  Label2->SetVisible(true);
  Label3->SetVisible(true);
  KeepWarningLabelsApart();
  btnDownLoad->SetVisible(true);
  btnHomePage->SetVisible(true);
  // The tag first: the text's fit depends on where it starts.
  pb->Tag = kWarningTextTop;
  SetPageText(kWarningText);
  fw::TFont font = pb->Font();
  font.Color = kWarningTextColor;
  pb->SetFont(font);
  pb->Repaint();
  btnNext->SetCaption("Finish");
  btnCancel->SetEnabled(false);
  btnDownLoad->SetFocus();
}

void TfrmInstall::ShowCopyPage() {
  Page = 2;
  SetPageText(kCopyText);
  pb->Repaint();
  gbxProgress->SetVisible(true);
  btnNext->SetEnabled(false);
  Worker->DestDir = HostDir;
  Worker->DestFolder = std::move(CheckedHostFolder);
  // A log-off or shutdown is refused while the copy runs; Windows shows why.
  ::ShutdownBlockReasonCreate(Handle(), kCopyRunsReason);
  Worker->Resume();
}

void TfrmInstall::ShowFinishPage() {
  Page = 3;
  SetPageText(kFinishText);
  pb->Repaint();
  btnNext->SetCaption("Finish");
  btnCancel->SetEnabled(false);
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
    Page = 3;
    Close();
    return fw::Failure();
  }
  switch (Worker->Status) {
    case TOperations::StatusDone:
      CopyDone = true;
      return NextStep();
    case TOperations::StatusFailed:
      if (Visible()) {
        Page = 3;
        return NextStep();
      }
      break;
    default:
      break;
  }
  return fw::Failure();
}

bool TfrmInstall::FormQueryEndSession(LPARAM Reason) {
  // Forced (ENDSESSION_CRITICAL), the end cannot be refused, and no
  // WM_ENDSESSION may follow: the copy stops, and a plug-in in place is
  // registered, now, as at the session's end, before the answer.
  if (SessionEndIsForced(Reason)) FormEndSession(true, Reason & ~static_cast<LPARAM>(ENDSESSION_CLOSEAPP));
  return SessionMayEnd(Page, Reason);
}

void TfrmInstall::FormEndSession(bool Ending, LPARAM Reason) {
  if (!Ending && !SessionEndIsForced(Reason)) return;
  // Ended all the same during the copy: the worker stops as for Cancel and
  // removes its unfinished file while this waits. Beneath a box of the copy
  // (or the default handler's) the box is ended and the worker removes it
  // as it goes on, nothing being in place yet; should the process be ended
  // first, the file goes with it.
  if (Page == 2 && !StopCopy()) return;
  // A new plug-in in place is registered before the session ends, as Finish
  // would; a refusal shows its box as there.
  fw::Application.HandleFailure(RegisterIfInPlace());
  // The Restart Manager's close: the application must shut down, and no end
  // of the session follows to end the process. Nothing is asked (as on the
  // last page). Beneath a box of the copy the window closes once the worker
  // has ended, as the stop arranged.
  if (!(Reason & ENDSESSION_CLOSEAPP) || CloseWhenCopyEnds) return;
  Page = 3;
  Close();
}

bool TfrmInstall::StopCopy() {
  Worker->Terminate();
  // The framework knows whether this thread is inside a call the worker
  // waits for, whichever box that call shows. A wait that fails has not seen
  // the worker end: the window then closes once it has, as beneath a box.
  if (!fw::InWorkerCall()) {
    if (Worker->WaitFor()) return true;
  } else if (WorkerEnding) {
    // Beneath its end the worker only has to return: were the window to wait
    // for another end, none would come, and every close would be refused.
    return true;
  }
  CloseWhenCopyEnds = true;
  fw::Application.EndMessageBoxes();
  return false;
}

fw::Failure TfrmInstall::RegisterIfInPlace() {
  if (Registered || !Worker->FilesInPlace) return fw::Failure();
  if (fw::Failure failure = RegisterPlugin()) return failure;
  Registered = true;
  return fw::Failure();
}

bool TfrmInstall::RegisteredBeforeClosing() {
  fw::Failure failure = RegisterIfInPlace();
  if (!failure) return true;
  // A stop that came once the file was in place leaves the copy page up:
  // the finish page comes, as after a copy that ended well.
  if (Page == 2) {
    CopyDone = true;
    fw::Application.HandleFailure(NextStep());
  }
  fw::Application.HandleFailure(failure);
  return false;
}

TfrmInstall::ReadOnlyAnswer TfrmInstall::AskAboutReadOnlyPlugin(HostCheckResult check) {
  // Windows answers the access check's open of a read-only file as access
  // denied (Wine, as root, lets it be written): the attribute tells.
  if ((check != HostCheckResult::Ready && check != HostCheckResult::AccessDenied) || !CheckedHostFolder.IsValid())
    return ReadOnlyAnswer::kNoneReadOnly;
  ReadOnlyAnswer answer = ReadOnlyAnswer::kNoneReadOnly;
  for (const fw::String& entry : PluginFiles) {
    const fw::String name = NameInFolder(entry);
    if (!IsReadOnlyFile(CheckedHostFolder, name)) continue;
    const fw::String question = ReadOnlyPluginQuestion(PluginFilePath(HostDir, entry));
    if (fw::Application.MessageBox(question.c_str(), fw::Application.Title(),
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) != IDYES)
      return ReadOnlyAnswer::kKeep;
    // A refusal shows as the check's outcome, taken again.
    ClearReadOnly(CheckedHostFolder, name);
    answer = ReadOnlyAnswer::kReplace;
  }
  return answer;
}

bool SessionEndIsForced(LPARAM reason) { return (reason & ENDSESSION_CRITICAL) != 0; }

bool SessionMayEnd(int page, LPARAM reason) { return page != 2 || SessionEndIsForced(reason); }
