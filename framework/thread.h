// A thread object: created suspended or running, stopped by a flag its body
// checks, and able to run calls on the main thread while it waits.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/event.h"
#include "framework/handles.h"

namespace fw {

// Posted to the application window when a worker waits for a call.
constexpr UINT kSynchronizeMessage = WM_APP + 0x100;

// Runs the calls that worker threads wait for. Main thread only.
void CheckSynchronize();

// From a worker thread: queues `call` for the main thread and waits on `done`,
// a manual-reset event of the caller's, until the call has run. False, with
// nothing queued and the call not run, when there is no event (its creation
// failed). TThread::Synchronize raises an error then.
bool RunOnMainThreadAndWait(FunctionRef<void()> call, HANDLE done);

class TThread {
 public:
  // Created suspended, always, so that the body never runs before the derived
  // object is complete: a derived class that is to start at once calls
  // Resume() at the end of its constructor.
  TThread();
  // Stops the thread and waits for it; a never resumed thread ends without its body.
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a suspended thread.
  void Resume();
  // A THREAD_PRIORITY_* value.
  void SetPriority(int priority);
  // Sets the stop flag that the body checks.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Waits for the end of the thread; on the main thread it keeps running the
  // calls the thread waits for. Returns the thread's exit code.
  DWORD WaitFor();

  // Runs on the main thread after the body has returned, or instead of a body
  // that was skipped because the stop flag was already set.
  Event<void()> OnTerminate;

 protected:
  // The thread body.
  virtual void Execute() = 0;
  // Runs `call` on the main thread and returns when it has run. Raises an
  // error, with nothing queued, when the system cannot give it an event.
  void Synchronize(FunctionRef<void()> call);

 private:
  static DWORD WINAPI ThreadProc(void* self);

  std::atomic<bool> terminated_{false};
  bool suspended_;
  UniqueHandle handle_;
};

}  // namespace fw
