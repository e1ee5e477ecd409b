// The setup on systems of other languages: the system code page is 932
// (Japanese), 1251 (Cyrillic) or 1252 (Western), and the host's folder, the
// programs folder or the setup's own folder has a name with characters of one
// of them. Each code page's cases run in a ctest entry of their own, whose
// locale gives Wine that code page (support/locales.sh makes the locales).
// A name the code page holds works as any other; one it cannot hold is never
// taken for another folder's name, not even where a look-alike folder exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/handles.h"
#include "launch/exit_codes.h"
#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/page_texts.h"
#include "wizard/system_error.h"

using namespace testing_support;

namespace {

const std::wstring kRoot = L"C:\\KelvaraCodePage";

struct FolderName {
  const char* name;
  const wchar_t* text;
  bool heldBy932, heldBy1251, heldBy1252;
};

// Double-byte names with a second byte 0x5C in 932 at the end (表) and inside
// (ソ); Cyrillic, which 932 holds too; Greek, with look-alikes in 1252 ("Oa").
const FolderName kNames[] = {
    {"DoubleByteBackslashAtTheEnd", L"\x30a2\x30d7\x30ea\x8868", true, false, false},            // アプリ表
    {"DoubleByteBackslashInside", L"\x30bd\x30d5\x30c8\x30a6\x30a7\x30a2", true, false, false},  // ソフトウェア
    {"Cyrillic", L"\x041f\x0440\x043e\x0433\x0440\x0430\x043c\x043c\x044b", true, true, false},  // Программы
    {"Greek", L"Brisvale \x03a9\x03b1", true, false, false},                                     // Brisvale Ωα
};

UINT CodePageUnderTest() {
  const char* value = std::getenv("KELVARA_CODE_PAGE");
  return value ? static_cast<UINT>(std::atoi(value)) : 0;
}

bool Held(const FolderName& name) {
  switch (CodePageUnderTest()) {
    case 932:
      return name.heldBy932;
    case 1251:
      return name.heldBy1251;
    default:
      return name.heldBy1252;
  }
}

// The 8-bit form Windows gives of `text` in the system code page, best fit and all.
std::string Narrow(const std::wstring& text) {
  const int length = static_cast<int>(text.size());
  std::string narrow(
      static_cast<size_t>(::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr)), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, &narrow[0], static_cast<int>(narrow.size()), nullptr, nullptr);
  return narrow;
}

// A folder made for a case and removed with what is in it, by its wide name.
class CaseFolder {
 public:
  explicit CaseFolder(std::wstring path) : path_(std::move(path)) {
    Clear();
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~CaseFolder() { Clear(); }
  const std::wstring& Path() const { return path_; }
  // Whether nothing is in it.
  bool IsEmpty() const {
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW((path_ + L"\\*").c_str(), &entry);
    bool empty = true;
    if (find == INVALID_HANDLE_VALUE) return true;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") empty = false;
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return empty;
  }

 private:
  void Clear() {
    for (const wchar_t* name : {L"\\Kelvmark.plgn", L"\\Kelvmark.plg~", L"\\KelvaraSetup.exe"})
      ::DeleteFileW((path_ + name).c_str());
    ::RemoveDirectoryW((path_ + L"\\BRV_SETUP").c_str());
    ::RemoveDirectoryW(path_.c_str());
  }
  std::wstring path_;
};

// The programs folder the system gives, set to another for a case.
class ProgramsFolderSetting {
 public:
  explicit ProgramsFolderSetting(const std::wstring& folder) { Set(folder); }
  ~ProgramsFolderSetting() { Set(L"C:\\Program Files"); }

 private:
  static void Set(const std::wstring& folder) {
    ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir", REG_SZ,
                      folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
};

struct CodePageCase {
  FolderName name;
  bool lookAlike;  // a folder with the name's best-fit 8-bit form exists too
};

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {
 protected:
  void SetUp() override {
    ASSERT_NE(CodePageUnderTest(), 0u) << "KELVARA_CODE_PAGE is not set: run through ctest";
    ASSERT_EQ(::GetACP(), CodePageUnderTest()) << "the locale does not give the code page";
    ResetMachine("C:\\KelvaraCodePage\\unused", "");
    ::CreateDirectoryW(kRoot.c_str(), nullptr);
    if (GetParam().lookAlike) lookAlike_ = std::make_unique<CaseFolder>(Widened(narrowPath_));
  }
  void TearDown() override { ResetMachine("C:\\KelvaraCodePage\\unused"); }

  // The wide form of an 8-bit path in the system code page.
  static std::wstring Widened(const std::string& narrow) {
    std::wstring wide(narrow.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1));
    return wide;
  }

  const bool held_ = Held(GetParam().name);
  const std::wstring path_ = kRoot + L"\\" + GetParam().name.text;
  // The 8-bit form of the path: the path itself where the code page holds it, a look-alike or none where not.
  const std::string narrowPath_ = Narrow(path_);
  std::unique_ptr<CaseFolder> lookAlike_;
};

// The setup installs into a host folder of that name where the code page holds
// it, and otherwise shows the registry error before anything is written.
TEST_P(CodePageTest, HostFolder) {
  CaseFolder host(path_);
  WriteHostInstallation({"C:\\placeholder", REG_SZ, 1, 60});
  ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brisvale",
                              L"SourceDirectory", REG_SZ, path_.c_str(),
                              static_cast<DWORD>((path_.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  if (held_) {
    ASSERT_TRUE(wizard.WaitForPage(kFinishText)) << wizard.PageText();
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
    fw::UniqueFile file(::CreateFileW((path_ + L"\\Kelvmark.plgn").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(file.IsValid()) << "no plug-in in the host's folder";
    EXPECT_EQ(PluginKeyValues(), CompletePluginKey(narrowPath_ + "\\Kelvmark.plgn"));
  } else {
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr) << "no error came";
    std::string reason = ShowSystemError(false, ERROR_NO_UNICODE_TRANSLATION, "", "");
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    EXPECT_EQ(MessageBoxText(box), "Failed to get data for 'SourceDirectory': " + reason);
    Answer(box, IDOK);
    EXPECT_TRUE(wizard.WaitForPage(kWelcomeText));
    EXPECT_TRUE(host.IsEmpty()) << "something was written in the host's folder";
    EXPECT_TRUE(PluginKeyValues().empty());
  }
  if (lookAlike_) {
    EXPECT_TRUE(lookAlike_->IsEmpty()) << "something was written in the look-alike folder";
  }
}

// A probe folder left in the programs folder makes the setup hand over to a
// relaunched copy, where the code page holds the folder's name; where it
// cannot, the folder counts as none found (the probe would be made in another)
// and the wizard runs in the started process.
TEST_P(CodePageTest, ProgramsFolder) {
  CaseFolder programs(path_);
  ASSERT_TRUE(::CreateDirectoryW((path_ + L"\\BRV_SETUP").c_str(), nullptr));
  if (lookAlike_) {
    ASSERT_TRUE(::CreateDirectoryW((lookAlike_->Path() + L"\\BRV_SETUP").c_str(), nullptr));
  }
  ProgramsFolderSetting setting(path_);
  InstallerProcess setup = InstallerProcess::Start();
  HWND wizard = WaitForWindow([] { return FindTopLevel("TfrmInstall", 0); });
  ASSERT_NE(wizard, nullptr) << "no wizard came";
  DWORD wizardProcess = 0;
  ::GetWindowThreadProcessId(wizard, &wizardProcess);
  EXPECT_EQ(wizardProcess != setup.Id(), held_) << (held_ ? "no hand-over" : "a hand-over");
  CloseWizardAndWaitForExit(wizard);
  EndStraySetups();
}

// Started from a folder of that name, needing to relaunch: the relaunched
// copy, started by the whole wide path, shows the wizard.
TEST_P(CodePageTest, SetupsOwnFolder) {
  CaseFolder folder(path_);
  const HandOverFromFolder run = StartCopyThatHandsOver(path_);
  EXPECT_NE(run.wizard, nullptr) << "no relaunched copy showed a wizard";
  EXPECT_EQ(run.firstExitCode, static_cast<DWORD>(ExitCode::kHandedOver));
  EndStraySetups();
}

// Each name, and again with a look-alike folder where the code page cannot
// hold the name and gives a look-alike of it (not "?").
std::vector<CodePageCase> Cases() {
  std::vector<CodePageCase> cases;
  for (const FolderName& name : kNames) {
    cases.push_back({name, false});
    if (!Held(name) && Narrow(name.text).find('?') == std::string::npos) cases.push_back({name, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, CodePageTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CodePageCase>& info) {
                           return std::string(info.param.name.name) + (info.param.lookAlike ? "WithLookAlike" : "");
                         });

}  // namespace
