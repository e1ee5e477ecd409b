// The host's folder, held open while the plug-in is written there, and the
// operations on our files in it, all relative to the folder as held.
#pragma once

#include <windows.h>

#include "framework/handles.h"
#include "framework/text.h"

// A folder opened once and kept open, shared for reading and writing but not
// for deleting: while it is held, Windows lets nobody rename or remove it,
// nor any folder above it (a folder with an open file or folder inside it
// cannot be renamed), so a link cannot be put in its place or on the way to
// it. Every file of ours in it is created, opened and renamed relative to the
// handle, never by a path that could lead elsewhere meanwhile. Move-only.
class HeldFolder {
 public:
  // Why a folder was not held.
  enum class Refusal {
    kNone,
    kCannotOpen,  // missing, or not to be opened: GetLastError tells why
    kInUse,       // another program holds it without sharing (ERROR_SHARING_VIOLATION)
    kNotAFolder,  // a file or a device, not a folder on a disk (ERROR_DIRECTORY)
    kOthersLink,  // reached through a link others can change (ERROR_ACCESS_DENIED)
  };

  HeldFolder() = default;

  // The one way to hold the host folder: opens the folder `path` names, makes
  // sure it is a folder on a disk, and looks at every link on the way
  // (ReachedThroughOthersLink): a folder reached through a link that someone
  // other than an administrator can change, or another folder than the path
  // leads to by the time it is looked at, is not held. On failure the object
  // is invalid, Why() says why, and GetLastError gives the system's code for
  // it; a missing folder is ERROR_PATH_NOT_FOUND, as for a file in it.
  static HeldFolder Open(const fw::String& path);

  bool IsValid() const { return folder_.IsValid(); }
  HANDLE Get() const { return folder_.Get(); }
  Refusal Why() const { return refusal_; }

  // The held folder's full path with its long names, without a backslash at
  // its end but a root's, as the path Open was given leads to it (through the
  // links it accepted): "C:\Brisvale" for "C:\Brisvale\" or "C:\BRISVA~1".
  // In the system's code page, the one the path came in. Empty when not held.
  const fw::String& FullPath() const { return fullPath_; }

  // The longest path FinalPath gives, with its zero.
  static constexpr int kLongestPath = MAX_PATH;

  // The folder's path with every link on the way resolved, as Windows gives
  // it for the handle, without its "\\?\" prefix: "C:\Brisvale",
  // "\\server\share\Brisvale". False when Windows cannot tell, or the path
  // is longer (no path of the 8-bit calls the setup makes).
  bool FinalPath(wchar_t (&path)[kLongestPath]) const;

  // Opens `name` in the folder as CreateFile does with `disposition`
  // (CREATE_NEW or OPEN_EXISTING), a file only, never a folder,
  // and never through a link at that name. `options` are more options of the
  // open (FILE_DELETE_ON_CLOSE). On failure the handle is invalid and
  // GetLastError gives the cause as CreateFile would.
  fw::UniqueFile OpenFile(const fw::String& name, DWORD access, DWORD sharing, DWORD disposition,
                          ULONG options = 0) const;

  // Whether anything has the name `name` in the folder (a link too, where
  // Windows opens it itself).
  bool Has(const fw::String& name) const;

  // Renames the file open through `file` (opened with DELETE access) to
  // `name` in this folder, replacing a file of that name when `replace`.
  // False when it could not; GetLastError tells why.
  // A replacing rename goes with POSIX semantics first, which replaces a
  // target that others still have open (sharing delete), and falls back to
  // the classic rename where the system does not know them (before
  // Windows 10 1709, file systems other than NTFS).
  bool MoveHere(HANDLE file, const fw::String& name, bool replace) const;

 private:
  explicit HeldFolder(fw::UniqueFile folder) : folder_(std::move(folder)) {}
  // Not held, for `why`, with `error` as the last error.
  static HeldFolder Refused(Refusal why, DWORD error);

  fw::UniqueFile folder_;
  Refusal refusal_ = Refusal::kNone;
  fw::String fullPath_;
};

// The name of a file of the plug-in's list in the host folder: the entry
// without its leading backslash ("\Kelvmark.plgn" gives "Kelvmark.plgn").
fw::String NameInFolder(const fw::String& entry);

// Whether `a` and `b` are open on one file: the same volume serial number and
// the same file identifier, as Windows gives them for each handle.
bool SameFile(HANDLE a, HANDLE b);
