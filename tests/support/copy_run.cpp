#include "tests/support/copy_run.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "framework/application.h"

namespace testing_support {

CopyOutcome RunCopy(const std::vector<std::string>& files, const std::string& destDir, int stopAtPercent,
                    const std::function<void(int percent)>& duringCopy, const std::function<void()>& duringError) {
  static bool initialized = false;
  if (!initialized) fw::Application.Initialize();
  initialized = true;

  fw::TStringList list;
  for (const std::string& file : files) list.Add(file);
  CopyOutcome outcome;
  TOperations worker(true, list);
  worker.SetPriority(THREAD_PRIORITY_NORMAL);
  worker.OnProgress = [&](TOperations* sender, int percent) {
    EXPECT_EQ(sender, &worker);
    outcome.progress.push_back(percent);
    if (duringCopy) duringCopy(percent);
    if (percent == stopAtPercent) sender->Terminate();
  };
  worker.OnError = [&](TOperations*, DWORD code, const fw::String& stage) {
    outcome.errors.push_back({code, stage.c_str()});
    if (duringError) duringError();
  };
  worker.OnTerminate = [&] { outcome.terminationRaised = true; };
  worker.DestDir = destDir;
  worker.Resume();
  EXPECT_TRUE(worker.WaitFor());
  outcome.status = worker.Status;
  outcome.copiedBytes = worker.CopiedBytes;
  return outcome;
}

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  path_ =
      std::string(temp) + "kelvara-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
  ::CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveFolder(path_); }

std::vector<std::string> ScratchFolder::FileNames() const { return EntriesOf(path_); }

std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(path.c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryA(folder.c_str());
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string OwnPayload() {
  HMODULE self = ::GetModuleHandleA(nullptr);
  HRSRC found = ::FindResourceA(self, "FILE1", MAKEINTRESOURCEA(10));
  if (!found) return std::string();
  return std::string(static_cast<const char*>(::LockResource(::LoadResource(self, found))),
                     ::SizeofResource(self, found));
}

}  // namespace testing_support
