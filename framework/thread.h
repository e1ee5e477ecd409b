// A thread object: created suspended or running, stopped by a flag its body
// checks, and able to run calls on the main thread while it waits.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/event.h"
#include "framework/failure.h"
#include "framework/handles.h"

namespace fw {

// Posted to the application window when a worker waits for a call.
constexpr UINT kSynchronizeMessage = WM_APP + 0x100;

// Runs the calls that worker threads wait for, each handing what it failed
// with to the default handler. Main thread only.
void CheckSynchronize();

// True on the main thread while it runs a call that a worker waits for, and
// so while any box such a call shows is up (a question, an error, the default
// handler's): the worker cannot end before the call returns, so the main
// thread must not wait for it then.
bool InWorkerCall();

// From a worker thread: queues `call` for the main thread and waits on `done`,
// an auto-reset event of the caller's, until the call has run. False, with
// nothing queued and the call not run, when there is no event.
bool RunOnMainThreadAndWait(FunctionRef<Failure()> call, HANDLE done);

class TThread {
 public:
  // Created suspended, always, so that the body never runs before the derived
  // object is complete: a derived class that is to start at once calls
  // Resume() at the end of its constructor. The thread is made with the event
  // its calls to the main thread wait on, so that no call, the end of the run
  // included, can later lack one; when either cannot be made, there is no
  // thread and CreationFailure() tells why ("Thread synchronization error" or
  // "Thread creation error").
  TThread();
  // Stops the thread and waits for it (main thread only); a never resumed
  // thread ends without its body.
  virtual ~TThread();
  const Failure& CreationFailure() const { return creationFailure_; }
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a suspended thread.
  void Resume();
  // A THREAD_PRIORITY_* value.
  void SetPriority(int priority);
  // Whether Resume() has started it: a thread never started never ends.
  bool Started() const { return !suspended_; }
  // The thread's handle, for waiting on its end; null when there is no thread.
  HANDLE Handle() const { return handle_.Get(); }
  // Sets the stop flag that the body checks.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Waits for the end of the thread. Main thread only: it keeps running the
  // calls the thread waits for, and answers the messages other threads and
  // programs send to its windows (a session's end, a screen reader's
  // question), so that the window never reads as not responding; it lets no
  // input or posted message in. True once the thread has ended (and when there
  // is none); false when the wait itself failed (GetLastError tells why): the
  // thread may still run.
  [[nodiscard]] bool WaitFor();

  // Runs on the main thread after the body has returned, or instead of a body
  // that was skipped because the stop flag was already set; what it fails
  // with goes to the default handler.
  Event<Failure()> OnTerminate;

 protected:
  // The thread body. A failure it gives back is shown by the default handler
  // on the main thread, before OnTerminate runs.
  virtual Failure Execute() { return Failure(); }
  // Runs `call` on the main thread and returns when it has run.
  void Synchronize(FunctionRef<void()> call);

 private:
  static DWORD WINAPI ThreadProc(void* self);
  // Runs `call` on the main thread, its failure handed to the default
  // handler there, and returns when it has run.
  void RunSynchronized(FunctionRef<Failure()> call);

  std::atomic<bool> terminated_{false};
  bool suspended_ = true;
  // Signalled each time the main thread has run one of this thread's calls.
  UniqueHandle callDone_;
  UniqueHandle handle_;
  Failure creationFailure_;
};

}  // namespace fw
