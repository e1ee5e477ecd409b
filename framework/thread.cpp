#include "framework/thread.h"

#include "framework/application.h"

namespace fw {
namespace {

const DWORD kMainThreadId = ::GetCurrentThreadId();

// A call waiting for the main thread; it lives on its worker's stack until done.
struct SyncRequest {
  FunctionRef<void()> call;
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

SyncRequest* TakeNext() {
  CriticalSection::Guard guard(Queue().lock);
  SyncRequest* next = Queue().first;
  if (next) Queue().first = next->next;
  if (!Queue().first) Queue().last = nullptr;
  return next;
}

void RunOnMainThread(FunctionRef<void()> call) { Application.Guarded(call); }

void RunSynchronized(FunctionRef<void()> call) {
  if (::GetCurrentThreadId() == kMainThreadId) {
    RunOnMainThread(call);
    return;
  }
  UniqueHandle done(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!RunOnMainThreadAndWait(call, done.Get())) throw Exception("Thread synchronization error");
}

}  // namespace

bool RunOnMainThreadAndWait(FunctionRef<void()> call, HANDLE done) {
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
  // An event the caller made is signalled only once the call has run.
  ::WaitForSingleObject(done, INFINITE);
  return true;
}

void CheckSynchronize() {
  while (SyncRequest* request = TakeNext()) {
    RunOnMainThread(request->call);
    ::SetEvent(request->done);
  }
}

TThread::TThread() : suspended_(true) {
  handle_.Reset(::CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, nullptr));
  if (!handle_) throw Exception("Thread creation error");
}

TThread::~TThread() {
  Terminate();
  if (suspended_) Resume();
  WaitFor();
}

void TThread::Resume() {
  suspended_ = false;
  ::ResumeThread(handle_.Get());
}

void TThread::SetPriority(int priority) { ::SetThreadPriority(handle_.Get(), priority); }

DWORD TThread::WaitFor() {
  if (::GetCurrentThreadId() == kMainThreadId) {
    HANDLE waits[2] = {handle_.Get(), Queue().arrived.Get()};
    while (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) CheckSynchronize();
  } else {
    ::WaitForSingleObject(handle_.Get(), INFINITE);
  }
  DWORD code = 0;
  ::GetExitCodeThread(handle_.Get(), &code);
  return code;
}

void TThread::Synchronize(FunctionRef<void()> call) { RunSynchronized(call); }

DWORD WINAPI TThread::ThreadProc(void* parameter) {
  auto* self = static_cast<TThread*>(parameter);
  try {
    // What leaves the body is shown on the main thread, as the default handler shows it.
    String message;
    bool raised = false;
    try {
      if (!self->Terminated()) self->Execute();
    } catch (const std::exception& error) {
      raised = true;
      message = error.what();
    } catch (...) {
      raised = true;
    }
    if (raised) RunSynchronized([&message] { Application.HandleException(Exception(message)); });
    if (self->OnTerminate) RunSynchronized(self->OnTerminate);
  } catch (...) {
    // Only memory running out on the way to the main thread gets here; the thread just ends.
  }
  return 0;
}

}  // namespace fw
