#include "tests/support/file_holder.h"

#include <windows.h>

#include "tests/support/program_run.h"

namespace testing_support {

FileHolder::FileHolder(const std::string& path, HoldKind kind) {
  const std::string holder = TestsFolder() + "\\hold_file.exe";
  const char* readyName = "KelvaraTestHolderReady";
  fw::UniqueHandle ready(::CreateEventA(nullptr, TRUE, FALSE, readyName));
  std::string commandLine = "\"" + holder + "\" \"" + path + "\" " + readyName;
  switch (kind) {
    case HoldKind::kOpenWithoutSharing:
      break;
    case HoldKind::kLoadedAsModule:
      commandLine += " module";
      break;
    case HoldKind::kFolderWithoutSharing:
      commandLine += " folder";
      break;
    case HoldKind::kAttributesOnly:
      commandLine += " attributes";
      break;
    case HoldKind::kPendingDeletion:
      commandLine += " deleted";
      break;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(holder.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return;
  process_.Reset(info.hProcess);
  ::CloseHandle(info.hThread);
  HANDLE waits[2] = {ready.Get(), process_.Get()};
  holding_ = ::WaitForMultipleObjects(2, waits, FALSE, 20000) == WAIT_OBJECT_0;
}

void FileHolder::Release() {
  if (!process_) return;
  ::TerminateProcess(process_.Get(), 0);
  ::WaitForSingleObject(process_.Get(), 10000);
  process_.Reset();
  holding_ = false;
}

}  // namespace testing_support
