#include "wizard/host_folder_value.h"

#include "framework/ansi_text.h"
#include "framework/list.h"

namespace {

// `text` in its wide form, zero-terminated, read by characters of the
// system's code page (a trail byte 0x5C is no backslash); empty text when it
// holds no valid 8-bit text.
fw::List<wchar_t> Widened(const fw::String& text) {
  fw::List<wchar_t> wide(1, L'\0');
  if (text.empty()) return wide;
  const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return wide;
  wide.assign(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.c_str(), -1, wide.data(), length);
  return wide;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The length of the name that begins at `name`, up to a backslash or the end.
size_t NameLength(const wchar_t* name) {
  size_t length = 0;
  while (name[length] != L'\0' && name[length] != L'\\') ++length;
  return length;
}

// The 8-bit form of the zero-terminated wide `text`, or empty when the
// system's code page cannot hold it exactly.
fw::String Narrowed(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return fw::String();
  fw::String narrow(static_cast<size_t>(size - 1), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  return fw::IsExactly(narrow, text) ? narrow : fw::String();
}

}  // namespace

bool IsFullFolderPath(const fw::String& value) {
  const fw::List<wchar_t> wide = Widened(value);
  const wchar_t* path = wide.data();
  if (IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
  if (path[0] != L'\\' || path[1] != L'\\') return false;
  // "\\server\share": a server named "?" or "." is the start of the "\\?\"
  // or "\\.\" namespace.
  const wchar_t* server = path + 2;
  const size_t serverLength = NameLength(server);
  if (serverLength == 0 || server[serverLength] != L'\\') return false;
  if (serverLength == 1 && (server[0] == L'?' || server[0] == L'.')) return false;
  return NameLength(server + serverLength + 1) > 0;
}

fw::String FolderNotFullPathText(const fw::String& value) {
  return "\"Brisvale\" is not properly installed: the folder it recorded, \"" + value +
         "\", is not a full path of a drive or a network share (such as C:\\Brisvale or "
         "\\\\server\\share\\Brisvale).";
}

fw::String PluginFilePath(const fw::String& folder, const fw::String& entry) {
  // The wide call: the 8-bit one takes no path of MAX_PATH or more, and the
  // length of exactly such paths is to be told.
  const fw::List<wchar_t> wide = Widened(folder);
  const DWORD needed = ::GetFullPathNameW(wide.data(), 0, nullptr, nullptr);
  if (wide[0] == L'\0' || needed == 0) return folder + entry;
  fw::List<wchar_t> full(needed + 1, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.data(), needed + 1, full.data(), nullptr);
  if (length == 0 || length > needed) return folder + entry;
  // "C:\" and "C:\Host\" lose their backslash: the entry brings one.
  for (DWORD end = length; end > 0 && full[end - 1] == L'\\'; --end) full[end - 1] = L'\0';
  const fw::String narrow = Narrowed(full.data());
  return narrow.empty() ? folder + entry : narrow + entry;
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
