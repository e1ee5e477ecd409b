// Another program holding a file, as a running host holds the plug-in it has
// loaded (tests/support/hold_file.cpp, beside the tests).
#pragma once

#include <string>

#include "framework/handles.h"

namespace testing_support {

// Open without sharing, loaded as a module (mapped as an image), a folder
// opened to traverse it without sharing, opened for the attributes alone
// (sharing everything), deleted while held (its deletion pending).
enum class HoldKind { kOpenWithoutSharing, kLoadedAsModule, kFolderWithoutSharing, kAttributesOnly, kPendingDeletion };

class FileHolder {
 public:
  // Starts the holder on `path` and waits until it holds the file.
  FileHolder(const std::string& path, HoldKind kind);
  ~FileHolder() { Release(); }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  bool Holding() const { return holding_; }
  // Ends the holder; the file is free once this returns.
  void Release();

 private:
  fw::UniqueHandle process_;
  bool holding_ = false;
};

}  // namespace testing_support
