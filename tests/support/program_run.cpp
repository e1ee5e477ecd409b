#include "tests/support/program_run.h"

#include "framework/handles.h"
#include "tests/support/copy_run.h"
#include "tests/support/windows_under_test.h"

namespace testing_support {

std::string TestsFolder() {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  return path.substr(0, path.rfind('\\'));
}

DWORD RunProgram(const std::string& exe, std::string& output) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  std::string outputFile = std::string(temp) + "kelvara-program-output.txt";
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  fw::UniqueFile out(::CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out.Get();
  startup.hStdError = out.Get();
  PROCESS_INFORMATION info{};
  std::string commandLine = "\"" + exe + "\"";
  if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
    return 0xFFFFFFFF;
  fw::UniqueHandle process(info.hProcess);
  fw::UniqueHandle thread(info.hThread);
  DWORD code = 0xFFFFFFFF;
  if (::WaitForSingleObject(process.Get(), Patient(20000)) == WAIT_OBJECT_0)
    ::GetExitCodeProcess(process.Get(), &code);
  else
    ::TerminateProcess(process.Get(), code);
  out.Reset();
  output = ReadWholeFile(outputFile);
  ::DeleteFileA(outputFile.c_str());
  return code;
}

}  // namespace testing_support
