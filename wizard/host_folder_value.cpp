#include "wizard/host_folder_value.h"

#include "framework/ansi_text.h"

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the name that begins at `name`, up to a backslash or the
// end, read by characters of the system's code page: a trail byte 0x5C is no
// backslash.
size_t NameLength(const char* name) {
  size_t length = 0;
  while (name[length] != '\0' && name[length] != '\\')
    length += ::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(name[length])) && name[length + 1] != '\0' ? 2 : 1;
  return length;
}

}  // namespace

bool IsFullFolderPath(const fw::String& value) {
  const char* path = value.c_str();
  if (IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  if (path[0] != '\\' || path[1] != '\\') return false;
  // "\\server\share": a server named "?" or "." is the start of the "\\?\"
  // or "\\.\" namespace.
  const char* server = path + 2;
  const size_t serverLength = NameLength(server);
  if (serverLength == 0 || server[serverLength] != '\\') return false;
  if (serverLength == 1 && (server[0] == '?' || server[0] == '.')) return false;
  return NameLength(server + serverLength + 1) > 0;
}

fw::String FolderNotFullPathText(const fw::String& value) {
  return "\"Brisvale\" is not properly installed: the folder it recorded, \"" + value +
         "\", is not a full path of a drive or a network share (such as C:\\Brisvale or "
         "\\\\server\\share\\Brisvale).";
}

fw::String PluginFilePath(const fw::String& folder, const fw::String& entry) {
  // The 8-bit call takes no path of MAX_PATH or more (nor do the setup's own
  // opens of the folder): such a folder is kept as it is, and its plug-in
  // path, as long, is too long for the host.
  char full[MAX_PATH];
  const DWORD length = folder.empty() ? 0 : ::GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return folder + entry;
  fw::String normalised(full, length);
  // "C:\" and "C:\Host\" lose their backslash: the entry brings one.
  while (fw::EndsWithBackslash(normalised)) normalised.resize(normalised.size() - 1);
  return normalised + entry;
}

fw::String PluginPathTooLongText(const fw::String& path) {
  return "The path of the plug-in file \"" + path + "\" is " + fw::IntToStr(static_cast<int>(path.size())) +
         " characters long: Brisvale can open a plug-in file only at a path of at most " +
         fw::IntToStr(static_cast<int>(kLongestPluginPath)) +
         " characters. Please install Brisvale into a folder with a shorter path.";
}

fw::Failure CheckHostFolderValue(const fw::String& hostDir, const fw::TStringList& files, bool& folderIsFull) {
  folderIsFull = IsFullFolderPath(hostDir);
  if (!folderIsFull) return fw::Failure();
  for (const fw::String& entry : files) {
    const fw::String path = PluginFilePath(hostDir, entry);
    if (path.size() > kLongestPluginPath) return fw::Failure(PluginPathTooLongText(path), ERROR_FILENAME_EXCED_RANGE);
  }
  return fw::Failure();
}
