// The wizard window: every page's controls at once, shown, hidden and relabelled
// by the page flow. Its members live in one file a concern:
//   wizard/mainpas.cpp        the window and its controls, their handlers, the page text;
//   wizard/page_flow.cpp      the page flow: each page, and the one step between them;
//   wizard/closing.cpp        closing: the question, the session's end, the copy's stop,
//                             and the registration of a plug-in in place before the end;
//   wizard/worker_events.cpp  the hand-offs to the copy worker: making it, and its calls.
#pragma once

#include <memory>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/gauge.h"
#include "framework/text.h"
#include "payload/setup_functions.h"
#include "wizard/host_check.h"
#include "wizard/host_dir.h"

class TfrmInstall : public fw::TForm {
 public:
  // Makes the window, its controls and the copy worker. CreationFailure()
  // tells which of them could not be made; the window is then not to be used.
  TfrmInstall();

  // The controls, in the order the form declares them; the window owns them
  // (controls_), and they live as long as it does.
  fw::TPanel* pnlMain = nullptr;
  fw::TButton* btnNext = nullptr;
  fw::TButton* btnCancel = nullptr;
  fw::TLabel* lblCaption = nullptr;
  fw::TImage* imgLabel = nullptr;
  fw::TPanel* pnlProgress = nullptr;
  fw::TGroupBox* gbxProgress = nullptr;
  fw::TGauge* gProgress = nullptr;
  fw::TPaintBox* pb = nullptr;
  fw::TButton* btnDownLoad = nullptr;
  fw::TButton* btnHomePage = nullptr;
  fw::TLabel* Label2 = nullptr;
  fw::TLabel* Label3 = nullptr;

  // wizard/mainpas.cpp
  void btnCancelClick();
  fw::Failure FormCreate();
  fw::Failure btnNextClick();
  void btnDownLoadClick();
  void btnHomePageClick();
  void pbPaint(fw::TCanvas& canvas);
  void FormShow();

  // wizard/closing.cpp
  void FormCloseQuery(bool& CanClose);
  // The window is closing: the last resort watches for the worker's end and
  // the process's.
  void FormClose();

 private:
  // wizard/mainpas.cpp
  // Centres the picture and the caption together in the top panel.
  void CenterCaption();
  fw::Failure CreateControls();
  void ConnectEvents();
  // Shows `text` in the panel; the paint box's window text carries it for screen readers.
  void SetPageText(const char* text);
  // Makes the text box tall enough for the whole page text at the current font,
  // and the panels and the window that much taller, with everything below the
  // text moved down; exactly the layout wherever the text fits in it.
  void FitToPageText();
  // Keeps the second warning label the layout's distance right of the first,
  // which a face wider than the design's makes longer. Only while they show:
  // elsewhere they keep the layout's place.
  void KeepWarningLabelsApart();

  // wizard/page_flow.cpp, the only file that writes Page.
  // The page flow: one step, run by Next (later Finish) and when the copy
  // ends. A failure (the host check's or the registration's) ends the step
  // at once, on the page it started on.
  fw::Failure NextStep();
  void StartAtWelcomePage();
  void ShowWarningPage();
  void ShowCopyPage();
  void ShowFinishPage();
  // Closes the window from the last page, where nothing is asked and no
  // worker is stopped: the user has answered already, or the copy failed.
  void CloseFromLastPage();
  // What the user chose for an earlier plug-in file that is read-only.
  enum class ReadOnlyAnswer { kNoneReadOnly, kReplace, kKeep };
  // Asks whether to replace each plug-in file that the host check (`check`)
  // found read-only in the folder it holds; Yes clears the attribute.
  ReadOnlyAnswer AskAboutReadOnlyPlugin(HostCheckResult check);

  // wizard/closing.cpp
  bool FormQueryEndSession(LPARAM Reason);
  void FormEndSession(bool Ending, LPARAM Reason);
  // Stops the copy. Outside the worker's calls, it waits for the worker's end
  // (serving its calls meanwhile) and gives true. Inside its last call (its
  // end, beneath a box of it) there is nothing left to wait for: true. Inside
  // another (beneath any box such a call shows) the worker waits for this
  // thread, which cannot wait for it in turn: the boxes are ended, the window
  // is to close when the worker's end comes, and false tells that it may not
  // close yet.
  bool StopCopy();
  // Registers the plug-in as Finish does, once, when the copy has put every
  // file in place and it is not registered yet; nothing otherwise. Only once
  // the worker's body has returned (or never ran).
  fw::Failure RegisterIfInPlace();
  // Whether the window may close as far as the registration goes: the new
  // plug-in in place is registered first. A refused registration shows its
  // box as at Finish and keeps the window open, on the finish page.
  bool RegisteredBeforeClosing();

  // wizard/worker_events.cpp
  fw::Failure CreateWorker();
  void WorkerProgress(TOperations* Sender, int Value);
  // The copy's failure, which the worker reports once, as its run ends: the
  // system's text for `ErrorCode` in a box captioned `Stage`.
  void WorkerError(TOperations* Sender, DWORD ErrorCode, const fw::String& Stage);
  // Asks the user to close the programs that use `File` (the host folder when
  // `IsFolder`); true for Retry.
  bool WorkerFileInUse(TOperations* Sender, const fw::String& File, bool IsFolder);
  fw::Failure WorkerTerminated();

  // Every control, in the order they are made; a child comes after its
  // parent, and so goes before it.
  std::unique_ptr<fw::TControl> controls_[13];
  int Page = 0;
  // Never freed by the program: the process end disposes of it.
  std::unique_ptr<TOperations> Worker;
  bool CopyDone = false;
  // Set once the plug-in is registered: nothing registers it twice.
  bool Registered = false;
  const char* PageText = nullptr;
  // Set when the window is to close once the worker has ended.
  bool CloseWhenCopyEnds = false;
  // Set once the worker's end has come (its last call to this thread runs or
  // has run): no other end is coming to close the window at.
  bool WorkerEnding = false;
  // The host folder as the access check opened it, held until the worker
  // takes it over for the copy.
  HeldFolder CheckedHostFolder;
};

// The box the page flow shows for a host check's outcome that closes the
// window: AccessDenied, LinkRefused and FolderNotOpened; null for the others.
const char* RefusalText(HostCheckResult check);

// What the page flow shows after one step from `page`, given the host check's
// outcome on the welcome page (0). The refusals close the window instead.
// (The page counter never holds 1: the step that accepts the host goes on to
// the copy page at once.)
enum class PageShown { kNothing, kWarning, kCopy, kFinish };
PageShown PageAfterStep(int page, HostCheckResult check);

// Whether the end of the session (or the application's close) that Windows
// asks about with the ENDSESSION_* bits `reason` is forced
// (ENDSESSION_CRITICAL): it cannot be refused.
bool SessionEndIsForced(LPARAM reason);

// Whether Windows may end the session on `page` (a shutdown, a log-off, the
// Restart Manager's close): not while the copy runs (page 2), which Windows
// then shows with the reason, unless the end is forced. When the end comes
// all the same, or is forced, the copy stops first; at the Restart Manager's
// close (ENDSESSION_CLOSEAPP) the window closes, as the application must.
bool SessionMayEnd(int page, LPARAM reason);

// The one wizard window, while it exists.
extern TfrmInstall* frmInstall;
