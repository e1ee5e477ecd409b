// The file a payload resource is written to before it replaces its target.
#pragma once

#include <windows.h>

#include "framework/handles.h"
#include "framework/text.h"
#include "payload/held_folder.h"

// The names a file is written under before it replaces `target`, all ours: in
// the same folder, and no longer than the target's, so that any path the
// target may have, they may have too. The last character of the name is turned
// to '~' for the first (`index` 0), then to '_', '!', '#', '$', '%', '&' and '='
// for the spares, each skipped when the target itself ends with it, up to
// kTemporaryNames names: "Kelvmark.plgn" is written as "Kelvmark.plg~", its
// spares are "Kelvmark.plg_" to "Kelvmark.plg&". The target is read by
// characters of code page `codePage` (the system's by default): a double-byte
// last character gives way whole. Empty past the last.
fw::String TemporaryPathFor(const fw::String& target, int index = 0, UINT codePage = CP_ACP);

// How many names TemporaryPathFor gives for any target.
constexpr int kTemporaryNames = 7;

// A file made new in a held folder at TemporaryPathFor(name), open for
// writing and shared only for reading while it is written (nobody else may
// write it, rename it away or delete it), put in place and removed through
// its own handle, relative to the folder as held: no name that another program
// has meanwhile pointed elsewhere is ever followed. Move-only.
class TemporaryFile {
 public:
  // Whatever stands at the file's name or at a spare name in `folder` (a file
  // a killed run left, a link someone planted) is replaced by a new file of
  // ours moved over it, never followed, and the spares are removed. `name` is
  // the target's name in the folder. The file is marked to be deleted when
  // its handle closes, so that the system removes it at the process's end,
  // however the process ends, until PutInPlace. On failure the object is
  // invalid and GetLastError gives the cause.
  static TemporaryFile CreateFor(const HeldFolder& folder, const fw::String& name);

  TemporaryFile(TemporaryFile&&) = default;
  ~TemporaryFile();

  bool IsValid() const { return file_.IsValid(); }
  HANDLE Get() const { return file_.Get(); }
  // Removes the file now, unless it was put in place.
  void Discard();
  // Renames the file over `name` in its folder, its deletion at the close
  // called off just before. False when it could not (GetLastError tells why);
  // the file is then marked again and still removes itself when it goes.
  bool PutInPlace(const fw::String& name);

 private:
  TemporaryFile(fw::UniqueFile file, const HeldFolder& folder) : file_(std::move(file)), folder_(&folder) {}

  fw::UniqueFile file_;
  const HeldFolder* folder_;
  bool inPlace_ = false;
};
