// The page flow of the wizard: welcome, host check, copy with progress, finish
// with registration, or the warning page.
#include <windows.h>

#include "framework/application.h"
#include "wizard/file_in_use.h"
#include "wizard/host_folder_value.h"
#include "wizard/mainpas.h"
#include "wizard/page_texts.h"
#include "wizard/plugin_info.h"
#include "wizard/read_only_plugin.h"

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
    case 2:
      return PageShown::kFinish;
    default:
      return PageShown::kNothing;
  }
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
      break;
  }
  return fw::Failure();
}

void TfrmInstall::StartAtWelcomePage() {
  CopyDone = false;
  Page = 0;
}

void TfrmInstall::CloseFromLastPage() {
  // On the last page the close asks nothing and stops no worker.
  Page = 3;
  Close();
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
