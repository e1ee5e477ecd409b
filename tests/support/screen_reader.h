// A screen reader's view of another process's windows: Active Accessibility
// only, as a reader reads them (the client object of each window; the events
// that process raises, through an out-of-context hook).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Joins this thread to a single-threaded apartment for the life of the object:
// the objects a reader is handed live in other processes.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool joined_;
};

// What a reader is told of one object.
struct ObjectReading {
  bool found = false;  // an object was handed over
  LONG role = 0;
  std::string name;
  std::string value;  // empty when it has none
  LONG state = 0;
  std::string shortcut;
};

// The client object of `window`, read through AccessibleObjectFromWindow.
ObjectReading ReadClientObject(HWND window);

// The windows of the children that the client object of `window` lists
// (AccessibleChildren), in its order.
std::vector<HWND> ChildWindowsOfClientObject(HWND window);

// A copy of the client object's child list of `window` (IEnumVARIANT::Clone),
// made once the list has given its first child: the copy's answer, its role
// read as an object (0 when it is none), and the windows of the children it
// lists from there on.
struct ClonedChildList {
  HWND first = nullptr;
  HRESULT answer = E_FAIL;
  LONG role = 0;
  std::vector<HWND> rest;
};
ClonedChildList CloneChildListAfterFirst(HWND window);

// What ties an accessible object to its window, as UI Automation's bridge to
// Active Accessibility asks it: the window it names (IOleWindow), whether it
// is oleacc's proxy or wraps it (IServiceProvider, service
// IIS_IsOleaccProxy), its identity string (IAccIdentity), and, asked back for
// IAccessible through each, the role of the object it leads to.
struct ObjectTies {
  bool window = false;
  HWND windowNamed = nullptr;
  LONG roleThroughWindow = 0;
  bool services = false;
  HRESULT proxyService = E_NOINTERFACE;
  LONG roleThroughService = 0;
  bool identity = false;
  std::vector<BYTE> identityString;
  LONG roleThroughIdentity = 0;
};

// The ties of the client object of `window`, as a reader is handed it.
ObjectTies TiesOfClientObject(HWND window);
// The same of the system's standard object for the client area of `window`,
// made in this process.
ObjectTies TiesOfStandardObject(HWND window);

// One event raised by the process a recorder listens to, with the name and
// value of its object read when the event came in (for a name or value change).
struct RecordedEvent {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
  std::string name;
  std::string value;
};

// Records the focus, name-change and value-change events of one process, as
// a reader hears them. One recorder at a time; events come in while the
// thread waits in PumpUntil.
class EventRecorder {
 public:
  explicit EventRecorder(DWORD processId);
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  bool Listening() const { return hook_ != nullptr; }
  const std::vector<RecordedEvent>& Events() const { return events_; }
  // Events of `event` on the client object of `window`.
  std::vector<RecordedEvent> On(HWND window, DWORD event) const;

 private:
  static void CALLBACK Callback(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                                DWORD time);
  // Reads the name and value of the object of event `at`.
  void ReadObjectOf(size_t at);
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<RecordedEvent> events_;
  size_t read_ = 0;       // the events before it have been read
  bool reading_ = false;  // an object is being read
};

// Dispatches this thread's messages (and with them the events recorded)
// until `condition` holds, for at most Patient(`timeoutMs`); whether it did.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

// The role of the object that `from` leads to when asked for IAccessible, or 0.
LONG RoleAskedBack(IUnknown* from);

// The file names of the modules loaded in process `processId`, lower case, with their folders.
std::vector<std::string> LoadedModules(DWORD processId);

}  // namespace testing_support
