#include "framework/thread.h"

#include "framework/application.h"

namespace fw {
namespace {

const DWORD kMainThreadId = ::GetCurrentThreadId();

// A call waiting for the main thread; it lives on its worker's stack until done.
struct SyncRequest {
  FunctionRef<Failure()> call;
  HANDLE done;
  SyncRequest* next = nullptr;
};

// Calls waiting for the main thread, first come first served, and an event
// raised whenever one comes.
struct SyncQueue {
  CriticalSection lock;
  SyncRequest* first = nullptr;
  SyncRequest* last = nullptr;
  UniqueHandle arrived{::CreateEventA(nullptr, FALSE, FALSE, nullptr)};
};

// Made before the program's entry, so before any worker exists.
SyncQueue syncQueue;

SyncQueue& Queue() { return syncQueue; }

// How deep the main thread is in calls that workers wait for (a call's box
// may run another's). Main thread only.
int workerCallDepth = 0;

SyncRequest* TakeNext() {
  CriticalSection::Guard guard(Queue().lock);
  SyncRequest* next = Queue().first;
  if (next) Queue().first = next->next;
  if (!Queue().first) Queue().last = nullptr;
  return next;
}

// How often, in milliseconds, a wait of the main thread looks at its queue
// even when nothing was sent: Windows counts a window as not responding when
// its thread has not looked at its queue for 5 seconds.
constexpr DWORD kQueueLookEvery = 1000;

// Runs the window procedures for the messages sent to this thread's windows
// from other threads, and takes nothing else from the queue: no input, no
// posted message, so no click or key reaches a window while its thread waits.
void AnswerSentMessages() {
  MSG message;
  ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace

bool InWorkerCall() { return workerCallDepth > 0; }

bool RunOnMainThreadAndWait(FunctionRef<Failure()> call, HANDLE done) {
  // Without an event there is nothing to wait on: a request linked now would
  // be left in the queue when this frame, which holds it, is gone.
  if (!done) return false;
  SyncRequest request{call, done};
  {
    CriticalSection::Guard guard(Queue().lock);
    (Queue().last ? Queue().last->next : Queue().first) = &request;
    Queue().last = &request;
  }
  ::SetEvent(Queue().arrived.Get());
  ::PostMessageA(Application.Handle(), kSynchronizeMessage, 0, 0);
  // The event is signalled only once the call has run.
  ::WaitForSingleObject(done, INFINITE);
  return true;
}

void CheckSynchronize() {
  while (SyncRequest* request = TakeNext()) {
    ++workerCallDepth;
    Application.HandleFailure(request->call());
    --workerCallDepth;
    ::SetEvent(request->done);
  }
}

TThread::TThread() {
  callDone_.Reset(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
  if (!callDone_) {
    creationFailure_ = Failure("Thread synchronization error", ::GetLastError());
    return;
  }
  handle_.Reset(::CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, nullptr));
  if (!handle_) creationFailure_ = Failure("Thread creation error", ::GetLastError());
}

TThread::~TThread() {
  if (!handle_) return;
  Terminate();
  if (suspended_) Resume();
  // A wait that fails leaves nothing better to do here than to go on.
  static_cast<void>(WaitFor());
}

void TThread::Resume() {
  suspended_ = false;
  if (handle_) ::ResumeThread(handle_.Get());
}

void TThread::SetPriority(int priority) { ::SetThreadPriority(handle_.Get(), priority); }

bool TThread::WaitFor() {
  if (!handle_) return true;
  HANDLE waits[2] = {handle_.Get(), Queue().arrived.Get()};
  for (;;) {
    const DWORD woken = ::MsgWaitForMultipleObjects(2, waits, FALSE, kQueueLookEvery, QS_SENDMESSAGE);
    if (woken == WAIT_OBJECT_0) return true;
    // A wait that failed has not seen the thread end.
    if (woken == WAIT_FAILED) return false;
    // A call queued, a message sent, or a second gone by: each look is cheap
    // when there is nothing for it.
    CheckSynchronize();
    AnswerSentMessages();
  }
}

void TThread::RunSynchronized(FunctionRef<Failure()> call) {
  if (::GetCurrentThreadId() == kMainThreadId) {
    Application.HandleFailure(call());
    return;
  }
  // The event was made with the thread, which does not run without it.
  RunOnMainThreadAndWait(call, callDone_.Get());
}

void TThread::Synchronize(FunctionRef<void()> call) {
  RunSynchronized([&call] {
    call();
    return Failure();
  });
}

DWORD WINAPI TThread::ThreadProc(void* parameter) {
  auto* self = static_cast<TThread*>(parameter);
  // What the body fails with is shown on the main thread, as the default
  // handler shows it; the end of the run is reported after it, always.
  Failure failure;
  if (!self->Terminated()) failure = self->Execute();
  if (failure) self->RunSynchronized([&failure] { return failure; });
  if (self->OnTerminate) self->RunSynchronized([self] { return self->OnTerminate(); });
  return 0;
}

}  // namespace fw
