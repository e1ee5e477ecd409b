// The page flow of the wizard: welcome, host check, copy with progress, finish
// with registration, or the warning page.
#include <windows.h>

#include "framework/application.h"
#include "wizard/file_in_use.h"
#include "wizard/mainpas.h"
#include "wizard/page_texts.h"
#include "wizard/plugin_info.h"
#include "wizard/registration.h"
#include "wizard/system_error.h"

namespace {
// The warning page's first line starts below its two labels.
constexpr int kWarningTextTop = 38;
const COLORREF kWarningTextColor = RGB(0, 0, 255);
// Why a log-off or shutdown waits, as Windows shows it beside the program.
const wchar_t kCopyRunsReason[] = L"Installing Kelvara V1.5";

// Counts a box of the copy while it is open.
class CopyBox {
 public:
  explicit CopyBox(int& open) : open_(++open) {}
  ~CopyBox() { --open_; }
  CopyBox(const CopyBox&) = delete;
  CopyBox& operator=(const CopyBox&) = delete;

 private:
  int& open_;
};
}  // namespace

PageShown PageAfterStep(int page, HostCheckResult check) {
  switch (page) {
    case 0:
      if (check == HostCheckResult::AccessDenied) return PageShown::kNothing;
      return check == HostCheckResult::Ready ? PageShown::kCopy : PageShown::kWarning;
    case 1:
      return PageShown::kCopy;
    case 2:
      return PageShown::kFinish;
    default:
      return PageShown::kNothing;
  }
}

void TfrmInstall::CreateWorker() {
  Worker = std::make_unique<TOperations>(true, PluginFiles);
  Worker->SetPriority(THREAD_PRIORITY_NORMAL);
  Worker->OnProgress = [this](TOperations* sender, int value) { WorkerProgress(sender, value); };
  Worker->OnError = [this](TOperations* sender, DWORD code, const fw::String& stage) {
    WorkerError(sender, code, stage);
  };
  Worker->OnFileInUse = [this](TOperations* sender, const fw::String& file) { return WorkerFileInUse(sender, file); };
  Worker->OnTerminate = [this] { WorkerTerminated(); };
}

void TfrmInstall::NextStep() {
  HostCheckResult check = HostCheckResult::Ready;
  switch (Page) {
    case 0:
      check = CheckHost(CheckedHostFolder);
      if (check == HostCheckResult::AccessDenied) {
        fw::Application.MessageBox(kNeedRightsText, fw::Application.Title(), MB_OK | MB_ICONINFORMATION);
        // Neither the question nor the worker stop applies now.
        OnCloseQuery = nullptr;
        Close();
        return;
      }
      break;
    case 2:
      // Only the copy's successful end moves the copy page on.
      if (!CopyDone) return;
      gbxProgress->SetVisible(false);
      btnNext->SetEnabled(true);
      btnNext->SetFocus();
      break;
    case 3:
      if (CopyDone) RegisterPlugin();
      Close();
      return;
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
  CopyBox box(CopyBoxes);
  ShowSystemError(true, ErrorCode, Stage.c_str(), "");
}

bool TfrmInstall::WorkerFileInUse(TOperations* /*Sender*/, const fw::String& File) {
  // Asked while the copy stops (the user has chosen to quit): nothing to ask.
  if (Worker->Terminated() || CloseWhenCopyEnds) return false;
  CopyBox box(CopyBoxes);
  const fw::String question = FileInUseQuestion(File.c_str(), ProgramsUsingFile(File.c_str()));
  if (fw::Application.MessageBox(question.c_str(), fw::Application.Title(), MB_RETRYCANCEL | MB_ICONWARNING) ==
      IDRETRY)
    return !CloseWhenCopyEnds;
  // Cancel ends as the close question's Yes does: the worker stops, leaving
  // the earlier plug-in as it was, and the window closes.
  Worker->Terminate();
  CloseWhenCopyEnds = true;
  return false;
}

void TfrmInstall::WorkerTerminated() {
  ::ShutdownBlockReasonDestroy(Handle());
  if (CloseWhenCopyEnds) {
    // Nothing more to ask: the user has answered, or the session ends.
    CloseWhenCopyEnds = false;
    Page = 3;
    Close();
    return;
  }
  switch (Worker->Status) {
    case TOperations::StatusDone:
      CopyDone = true;
      NextStep();
      break;
    case TOperations::StatusFailed:
      if (Visible()) {
        Page = 3;
        NextStep();
      }
      break;
    default:
      break;
  }
}

bool TfrmInstall::FormQueryEndSession() { return SessionMayEnd(Page); }

void TfrmInstall::FormEndSession(bool Ending) {
  // Ended all the same during the copy: the worker stops as for Cancel and
  // removes its unfinished file before the process is ended. Beneath a box of
  // the copy it cannot get that far before this returns, so its file goes now.
  if (!Ending || SessionMayEnd(Page)) return;
  if (CopyBoxes > 0) Worker->DiscardUnfinishedFile();
  StopCopy();
}

bool TfrmInstall::StopCopy() {
  Worker->Terminate();
  if (CopyBoxes == 0) {
    Worker->WaitFor();
    return true;
  }
  CloseWhenCopyEnds = true;
  fw::Application.EndMessageBoxes();
  return false;
}

bool SessionMayEnd(int page) { return page != 2; }
