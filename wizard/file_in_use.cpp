#include "wizard/file_in_use.h"

#include <windows.h>
#include <restartmanager.h>

#include "framework/list.h"
#include "framework/system_library.h"

namespace {

fw::String Quoted(const fw::String& text) { return "\"" + text + "\""; }

// The Restart Manager's functions, from the system folder.
struct RestartManager {
  fw::SystemLibrary library{L"rstrtmgr.dll"};
  decltype(&::RmStartSession) start = library.Function<decltype(start)>("RmStartSession");
  decltype(&::RmRegisterResources) registerFiles = library.Function<decltype(registerFiles)>("RmRegisterResources");
  decltype(&::RmGetList) getList = library.Function<decltype(getList)>("RmGetList");
  decltype(&::RmEndSession) end = library.Function<decltype(end)>("RmEndSession");

  bool Available() const { return start && registerFiles && getList && end; }
};

// A Restart Manager session, ended when it goes.
class RestartSession {
 public:
  explicit RestartSession(const RestartManager& manager) : manager_(manager) {
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    started_ = manager_.start(&handle_, 0, key) == ERROR_SUCCESS;
  }
  ~RestartSession() {
    if (started_) manager_.end(handle_);
  }
  RestartSession(const RestartSession&) = delete;
  RestartSession& operator=(const RestartSession&) = delete;

  bool Started() const { return started_; }
  DWORD Handle() const { return handle_; }

 private:
  const RestartManager& manager_;
  DWORD handle_ = 0;
  bool started_ = false;
};

fw::List<wchar_t> Widened(const char* text) {
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  fw::List<wchar_t> wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
  if (length > 0) ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  return wide;
}

// A name as the wizard's 8-bit texts show it (the system's best fit where
// the code page cannot hold a character).
fw::String Narrowed(const wchar_t* text) {
  char narrow[CCH_RM_MAX_APP_NAME * 2 + 2] = {};
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
  return narrow;
}

}  // namespace

fw::String FileInUseQuestion(const char* file, const fw::TStringList& programs) {
  fw::String text = "The plug-in file " + Quoted(file) + " is in use";
  fw::String close = Quoted("Brisvale");
  if (programs.Count() == 1) {
    close = Quoted(*programs.begin());
    text += " by " + close + ".";
  } else if (programs.Count() > 1) {
    text += " by these programs:\r\n";
    for (const fw::String& program : programs) text += "\r\n" + program;
    close = "them";
  } else {
    text += ".";
  }
  return text + "\r\n\r\nPlease close " + close +
         ", then click Retry to continue or Cancel to quit from Setup program.";
}

fw::String FolderInUseQuestion(const char* folder) {
  return "The folder " + Quoted(folder) +
         " of program \"Brisvale\" is in use by another program.\r\n\r\nPlease close that program, then click Retry to "
         "continue or Cancel "
         "to quit from Setup program.";
}

fw::TStringList ProgramsUsingFile(const char* file) {
  fw::TStringList names;
  const RestartManager manager;
  if (!manager.Available()) return names;
  RestartSession session(manager);
  if (!session.Started()) return names;
  fw::List<wchar_t> path = Widened(file);
  LPCWSTR files[] = {path.data()};
  if (manager.registerFiles(session.Handle(), 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS) return names;
  // The first call tells how many there are; they may change before the second.
  UINT needed = 0;
  UINT count = 0;
  DWORD reasons = 0;
  if (manager.getList(session.Handle(), &needed, &count, nullptr, &reasons) != ERROR_MORE_DATA || needed == 0)
    return names;
  fw::List<RM_PROCESS_INFO> found(needed);
  count = needed;
  if (manager.getList(session.Handle(), &needed, &count, found.data(), &reasons) != ERROR_SUCCESS) return names;
  for (UINT i = 0; i < count; ++i) names.Add(Narrowed(found[i].strAppName));
  return names;
}
