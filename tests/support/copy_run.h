// Runs the copy worker to its end in a scratch folder and records what it reported.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "payload/setup_functions.h"

namespace testing_support {

struct ReportedError {
  DWORD code;
  std::string stage;
};

struct CopyOutcome {
  std::vector<int> progress;
  std::vector<ReportedError> errors;
  bool terminationRaised = false;
  int status = -1;
  // The bytes the worker had written when it ended.
  int64_t copiedBytes = -1;
};

// Runs a worker over `files` into `destDir`. With `stopAtPercent` >= 0 the
// user's stop request comes during the progress report of that percentage.
// `duringCopy`, when given, runs during each progress report, with its
// percentage, while the worker waits; `duringError` during each error report.
CopyOutcome RunCopy(const std::vector<std::string>& files, const std::string& destDir, int stopAtPercent = -1,
                    const std::function<void(int percent)>& duringCopy = nullptr,
                    const std::function<void()>& duringError = nullptr);

// A fresh, empty folder under the temporary folder, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& Path() const { return path_; }
  // The names of the files in the folder, sorted.
  std::vector<std::string> FileNames() const;

 private:
  std::string path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);
// This executable's raw-data resource FILE1.
std::string OwnPayload();
// The names of the entries of `folder` (files, folders, links), sorted.
std::vector<std::string> EntriesOf(const std::string& folder);
// Removes the files of `folder` and the folder (one level deep).
void RemoveFolder(const std::string& folder);

}  // namespace testing_support
