// Closing the wizard: the close question, the session's end, the copy's stop
// when either comes during the copy, and the registration of a plug-in that
// is already in place before the window goes.
#include <windows.h>

#include "framework/application.h"
#include "framework/thread.h"
#include "wizard/last_resort_watch.h"
#include "wizard/mainpas.h"
#include "wizard/registration.h"

void TfrmInstall::FormCloseQuery(bool& CanClose) {
  // Already closing as soon as the worker has stopped: nothing to ask.
  if (CloseWhenCopyEnds) {
    CanClose = false;
    return;
  }
  if (Page != 3) {
    CanClose = fw::Application.MessageBox("Are you sure you want to quit?", "Confirmation",
                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
  }
  // Closing during the copy stops the worker: it waits for it (serving its
  // calls to this thread meanwhile), or, beneath a box of the copy, closes the
  // window once it has stopped, as it does when a Cancel in such a box came
  // while the question was open.
  if (CanClose && Page == 2) CanClose = !CloseWhenCopyEnds && StopCopy();
  // However the window closes, a new plug-in in place is registered first.
  if (CanClose) CanClose = RegisteredBeforeClosing();
}

void TfrmInstall::FormClose() {
  // The window goes: the process follows it, whatever still runs.
  WatchForTheEnd(*Worker);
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
  CloseFromLastPage();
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

bool SessionEndIsForced(LPARAM reason) { return (reason & ENDSESSION_CRITICAL) != 0; }

bool SessionMayEnd(int page, LPARAM reason) { return page != 2 || SessionEndIsForced(reason); }
