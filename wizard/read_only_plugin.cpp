#include "wizard/read_only_plugin.h"

#include <windows.h>

namespace {

constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool ReadBasicInfo(HANDLE file, FILE_BASIC_INFO& info) {
  return ::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof(info)) != FALSE;
}

}  // namespace

bool IsReadOnlyFile(const HeldFolder& folder, const fw::String& name) {
  fw::UniqueFile file = folder.OpenFile(name, FILE_READ_ATTRIBUTES, kAnySharing, OPEN_EXISTING);
  FILE_BASIC_INFO info{};
  return file && ReadBasicInfo(file.Get(), info) && (info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool ClearReadOnly(const HeldFolder& folder, const fw::String& name) {
  fw::UniqueFile file = folder.OpenFile(name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kAnySharing, OPEN_EXISTING);
  // Wine refuses to open a read-only file for writing its attributes unless
  // it runs as root (it asks the Unix file to be writable), and sets them
  // through a handle without that right, as its own SetFileAttributes does.
  // Windows opens it: there the second open is never made.
  if (!file && ::GetLastError() == ERROR_ACCESS_DENIED)
    file = folder.OpenFile(name, FILE_READ_ATTRIBUTES, kAnySharing, OPEN_EXISTING);
  FILE_BASIC_INFO info{};
  if (!file || !ReadBasicInfo(file.Get(), info)) return false;
  // Times of zero are left as they are; attributes of zero would be too,
  // so a file with no other attribute is set to the normal one.
  FILE_BASIC_INFO changed{};
  changed.FileAttributes = info.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (changed.FileAttributes == 0) changed.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file.Get(), FileBasicInfo, &changed, sizeof(changed)) != FALSE;
}

fw::String ReadOnlyPluginQuestion(const fw::String& path) {
  return "The plug-in file \"" + path +
         "\" is read-only.\r\n\r\nDo you want to replace it? Click No to keep it and quit from Setup program.";
}
