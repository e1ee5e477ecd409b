// DLLs that are not among Windows' known DLLs come from the system folder
// only: a DLL of the same name dropped beside the setup (a downloads folder,
// where a web page can save any file unasked) is never loaded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/system_library.h"
#include "framework/theme.h"
#include "tests/support/program_run.h"

using namespace testing_support;

namespace {

// The plant, built beside the tests (tests/support/planted_dll.c).
const wchar_t kPlantName[] = L"kelvara_planted.dll";

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(
      ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1));
  return wide;
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  ::GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

// The file a module of this process was loaded from.
std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

// The file of the module of this process that holds `address`.
std::wstring ModulePathOf(const void* address) {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
    return L"";
  return ModulePath(module);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Narrow(const std::wstring& text) {
  std::string narrow(text.size() * 2 + 1, '\0');
  narrow.resize(static_cast<size_t>(::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0],
                                                          static_cast<int>(narrow.size()), nullptr, nullptr) -
                                    1));
  return narrow;
}

using Loader = HMODULE (*)(const wchar_t*);

// Both ways of loading (with the search flag, and by full path where Windows
// knows no flag) find a system DLL in the system folder, and neither finds a
// DLL that lies only beside the program, which the ordinary search finds there.
TEST(SystemLibrary, LoadsFromTheSystemFolderOnly) {
  const std::wstring plantBesideUs = Wide(TestsFolder()) + L"\\" + kPlantName;
  ASSERT_TRUE(Exists(plantBesideUs)) << "the plant is built beside the tests";
  ::DeleteFileW((plantBesideUs + L".loaded").c_str());
  HMODULE asData = ::LoadLibraryExW(kPlantName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(asData, nullptr) << "the ordinary search finds the plant by its bare name";
  ::FreeLibrary(asData);

  struct Case {
    const wchar_t* name;
    bool loads;
  } const cases[] = {
      {L"uxtheme.dll", true}, {L"oleacc.dll", true}, {kPlantName, false}, {L"no_such_library.dll", false}};
  for (Loader load : {&fw::LoadFromSystemFolder, &fw::LoadBySystemFolderPath}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Narrow(c.name));
      HMODULE module = load(c.name);
      EXPECT_EQ(module != nullptr, c.loads);
      if (!module) continue;
      EXPECT_EQ(Lower(ModulePath(module)), Lower(SystemFolder() + L"\\" + c.name));
      ::FreeLibrary(module);
    }
  }
  EXPECT_FALSE(Exists(plantBesideUs + L".loaded")) << "the plant ran";
}

// The theme functions the controls call are those of the system folder's uxtheme.dll.
TEST(SystemLibrary, TheThemeFunctionsComeFromTheSystemFoldersUxtheme) {
  const fw::ThemeFunctions& theme = fw::Theme();
  ASSERT_TRUE(theme.Available());
  const std::wstring expected = Lower(SystemFolder() + L"\\uxtheme.dll");
  for (const void* function :
       {reinterpret_cast<const void*>(theme.openThemeData), reinterpret_cast<const void*>(theme.getThemeColor),
        reinterpret_cast<const void*>(theme.closeThemeData), reinterpret_cast<const void*>(theme.setWindowTheme)})
    EXPECT_EQ(Lower(ModulePathOf(function)), expected);
}

}  // namespace
