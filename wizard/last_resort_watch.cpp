#include "wizard/last_resort_watch.h"

#include "framework/handles.h"
#include "launch/exit_codes.h"

namespace {

struct Watch {
  TOperations* worker = nullptr;
  DWORD workerGraceMs = 0;
  DWORD processGraceMs = 0;
};

Watch watch;
// Never waited for: the watcher lasts until the process ends, one way or the other.
fw::UniqueHandle watcher;

[[noreturn]] void EndTheProcess() {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(ExitCode::kOutlivedWindow));
  for (;;) ::Sleep(INFINITE);
}

// Holds `worker` where it is, so that it changes nothing of its own from here
// on; reading its context makes sure the suspension has taken effect.
void Hold(TOperations& worker) {
  if (::SuspendThread(worker.Handle()) == static_cast<DWORD>(-1)) return;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  ::GetThreadContext(worker.Handle(), &context);
}

DWORD WINAPI WatchTheEnd(void*) {
  TOperations& worker = *watch.worker;
  if (worker.Started() && ::WaitForSingleObject(worker.Handle(), watch.workerGraceMs) == WAIT_TIMEOUT) {
    // The file it writes is marked for deletion until its rename: it goes
    // with the process's end.
    Hold(worker);
    EndTheProcess();
  }
  // Nothing of the setup's is left to wait for: the process ends on its own,
  // unless its own end is what does not come.
  ::Sleep(watch.processGraceMs);
  EndTheProcess();
}

}  // namespace

void WatchForTheEnd(TOperations& worker, DWORD workerGraceMs, DWORD processGraceMs) {
  if (watcher || !worker.Handle()) return;
  watch.worker = &worker;
  watch.workerGraceMs = workerGraceMs;
  watch.processGraceMs = processGraceMs;
  watcher.Reset(::CreateThread(nullptr, 0, &WatchTheEnd, nullptr, 0, nullptr));
}
