// Stands in for the web browser: record_url <log file> <address> appends the
// address it was asked to open to the log, one a line, with the file name of
// the program that started it: "<address> from <program>" ("?" when that
// program has already ended).
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>

namespace {

std::string ParentProgram() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return "?";
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry))
    if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  std::string name = "?";
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry))
    if (parent && entry.th32ProcessID == parent) name = entry.szExeFile;
  ::CloseHandle(snapshot);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string parent = ParentProgram();
  std::FILE* log = std::fopen(argv[1], "ab");
  if (!log) return 1;
  std::fprintf(log, "%s from %s\n", argv[2], parent.c_str());
  std::fclose(log);
  return 0;
}
