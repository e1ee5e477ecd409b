// What the setup registers for the host, and when: the host folder values it
// takes (full paths only) and the path it registers for each (the one Windows
// writes to, within what the host's 8-bit calls open), the plug-in key's
// stale values, the order of its writes, a read-only earlier plug-in, and the
// registration before the window closes. The real 64-bit setup under Wine,
// the registry and the host folder read back, the host stand-in loading what
// was registered.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/registry.h"
#include "payload/held_folder.h"
#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/painted_text.h"
#include "tests/support/program_run.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/host_folder_value.h"
#include "wizard/page_texts.h"
#include "wizard/read_only_plugin.h"
#include "wizard/registration.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraRegisteredHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";
const char kPlugin[] = "\\Kelvmark.plgn";
const char kEarlier[] = "an earlier plug-in, to be kept";

std::string Payload() { return ReadWholeFile(WinePath(KELVARA_SETUP_PAYLOAD)); }

// The host stand-in loads every registered file, as the host would.
void ExpectHostLoadsThePlugin() {
  std::string output;
  EXPECT_EQ(RunProgram(TestsFolder() + "\\host_standin.exe", output), 0u) << output;
  EXPECT_NE(output.find("Kelvara V1.5"), std::string::npos) << output;
}

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(FolderValue, IsTakenOnlyAsAFullPathOfADriveOrAShare) {
  const struct {
    const char* value;
    bool full;
  } cases[] = {
      {"C:\\Brisvale", true},
      {"c:\\", true},
      {"C:\\Brisvale ", true},  // normalised when opened and registered
      {"\\\\server\\share", true},
      {"\\\\server\\share\\Brisvale", true},
      {"C:Brisvale", false},  // against the current folder of drive C
      {"Brisvale", false},
      {"..\\Brisvale", false},
      {"\\Brisvale", false},  // against the current drive
      {"C:/Brisvale", false},
      {"\\\\?\\C:\\Brisvale", false},
      {"\\\\?\\UNC\\server\\share\\Brisvale", false},
      {"\\\\.\\C:\\Brisvale", false},
      {"\\\\server", false},
      {"\\\\server\\", false},
      {"\\\\\\share", false},
      {"1:\\Brisvale", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFullFolderPath(c.value), c.full) << c.value;
}

// The registered path is the one Windows opens for the folder value: each
// folder value opened as the setup opens it, a file made in it, and the
// registered path opened as the host opens it (CreateFileA): the same file.
TEST(PluginFilePath, IsThePathOfTheFileWrittenInTheFolderValue) {
  ResetMachine(kHostFolder, kHostRoot);
  const std::string blank = kHostRoot + "\\Bris vale ";
  ASSERT_TRUE(::CreateDirectoryA((blank + "\\").c_str(), nullptr)) << "a folder whose name ends with a blank";
  const struct {
    std::string value;
    std::string registered;
  } cases[] = {
      {kHostFolder, kHostFolder + kPlugin},
      {kHostFolder + " ", kHostFolder + kPlugin},
      {kHostFolder + ".", kHostFolder + kPlugin},
      {kHostFolder + " . ", kHostFolder + kPlugin},
      {kHostFolder + "\\", kHostFolder + kPlugin},
      {kHostFolder + "\\\\", kHostFolder + kPlugin},
      {kHostFolder + "\\.", kHostFolder + kPlugin},
      {kHostRoot + "\\\\Brisvale", kHostFolder + kPlugin},
      {kHostRoot + "\\x\\..\\Brisvale", kHostFolder + kPlugin},
      {"c:" + kHostFolder.substr(2), "c:" + kHostFolder.substr(2) + kPlugin},
      // A backslash after the blank keeps it: that folder is another one.
      {blank + "\\", blank + kPlugin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(std::string(PluginFilePath(c.value, kPlugin).c_str()), c.registered);
    HeldFolder folder = HeldFolder::Open(c.value);
    ASSERT_TRUE(folder.IsValid()) << ::GetLastError();
    fw::UniqueFile written = folder.OpenFile("Kelvmark.plgn", GENERIC_WRITE | DELETE,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, FILE_DELETE_ON_CLOSE);
    ASSERT_TRUE(written.IsValid()) << ::GetLastError();
    fw::UniqueFile opened(::CreateFileA(c.registered.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(opened.IsValid()) << ::GetLastError();
    EXPECT_TRUE(SameFile(written.Get(), opened.Get()));
  }
  ::RemoveDirectoryA((blank + "\\").c_str());
}

// The limit of the host's 8-bit calls: a path of MAX_PATH characters with its
// terminating zero, 259 without.
TEST(PluginFilePath, IsRefusedFrom260Characters) {
  const struct {
    size_t folder;
    bool refused;
  } cases[] = {{259 - std::strlen(kPlugin), false}, {260 - std::strlen(kPlugin), true}, {300, true}};
  fw::TStringList files;
  files.Add(kPlugin);
  for (const auto& c : cases) {
    const std::string folder = "C:\\" + std::string(c.folder - 3, 'b');
    SCOPED_TRACE(folder.size());
    bool full = false;
    const fw::Failure failure = CheckHostFolderValue(folder, files, full);
    EXPECT_TRUE(full);
    EXPECT_EQ(failure.Failed(), c.refused);
    if (c.refused) {
      EXPECT_EQ(std::string(failure.Message().c_str()), PluginPathTooLongText(folder + kPlugin).c_str());
      EXPECT_NE(std::string(failure.Message().c_str()).find(folder + kPlugin), std::string::npos);
    }
  }
  // A folder value is measured as normalised: its trailing blank does not count.
  bool full = false;
  EXPECT_FALSE(CheckHostFolderValue("C:\\" + std::string(259 - std::strlen(kPlugin) - 3, 'b') + " ", files, full));
}

TEST(StaleFileValue, IsAFileValueNumberedBeyondThePluginsFiles) {
  const struct {
    const char* name;
    int files;
    bool stale;
  } cases[] = {
      {"SourceFile2", 1, true},   {"sourcefile2", 1, true},
      {"SourceFile02", 1, true},  {"SourceFile123456789012345678901234567890", 1, true},
      {"SourceFile10", 9, true},  {"SourceFile1", 1, false},
      {"SourceFile9", 10, false}, {"SourceFile0", 1, false},
      {"SourceFile", 1, false},   {"SourceFileX", 1, false},
      {"SourceFile2 ", 1, false}, {"pluginName", 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStaleFileValue(c.name, c.files), c.stale) << c.name << " " << c.files;
}

// The registration stopped after each of its writes, as a refusal there
// stops it, in a scratch key holding an earlier version of two files: the
// key at each stop is one the host can use. Never the new path beside the
// earlier version's name or version, nor beside a file of that version which
// this one does not have; at the end, exactly the four values.
TEST(WritePluginKey, LeavesAKeyTheHostCanUseWhereverItStops) {
  const char kScratch[] = "Software\\KelvaraRegistrationTest";
  const std::string oldPath = "C:\\Old\\Kelvmark.plgn";
  const std::string newPath = "C:\\New\\Kelvmark.plgn";
  auto writeEarlier = [&] {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    fw::UniqueHkey owned(key);
    const DWORD hi = 1, lo = 4;
    auto setString = [&](const char* name, const std::string& text) {
      ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    };
    setString("SourceFile1", oldPath);
    setString("SourceFile2", "C:\\Old\\Kelvdata.plgn");
    setString("pluginName", "Kelvara V1.4");
    ::RegSetValueExA(key, "VersionPlgnHi", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hi), sizeof(hi));
    ::RegSetValueExA(key, "VersionPlgnLo", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&lo), sizeof(lo));
  };
  fw::TStringList paths;
  paths.Add(newPath.c_str());
  fw::TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  // One removal and four values.
  const int changes = 5;
  for (int made = 0; made <= changes; ++made) {
    SCOPED_TRACE(made);
    writeEarlier();
    ASSERT_TRUE(registry.OpenKey(kScratch, false));
    ASSERT_FALSE(WritePluginKey(registry, paths, made));
    registry.CloseKey();
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, kScratch, 0, KEY_READ, &raw), ERROR_SUCCESS);
    fw::UniqueHkey key(raw);
    char text[MAX_PATH] = {};
    DWORD size = sizeof(text);
    ASSERT_EQ(::RegQueryValueExA(key.Get(), "SourceFile1", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    const bool newFile = text == newPath;
    EXPECT_TRUE(newFile || text == oldPath) << text;
    size = sizeof(text);
    const bool stale = ::RegQueryValueExA(key.Get(), "SourceFile2", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    size = sizeof(text);
    ::RegQueryValueExA(key.Get(), "pluginName", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    const std::string name = text;
    DWORD lo = 0;
    size = sizeof(lo);
    ::RegQueryValueExA(key.Get(), "VersionPlgnLo", nullptr, nullptr, reinterpret_cast<BYTE*>(&lo), &size);
    if (newFile) {
      EXPECT_EQ(name, "Kelvara V1.5") << "the new path beside the earlier name";
      EXPECT_EQ(lo, 5u) << "the new path beside the earlier version";
    }
    EXPECT_FALSE(stale && (newFile || name == "Kelvara V1.5" || lo == 5))
        << "a file of the earlier version beside this one's values";
    if (made == changes) {
      EXPECT_TRUE(newFile);
      EXPECT_FALSE(stale);
    }
  }
  registry.CloseKey();
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
}

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(kHostFolder, kHostRoot); }
  void TearDown() override {
    ::SetFileAttributesA((kHostFolder + kPlugin).c_str(), FILE_ATTRIBUTE_NORMAL);
    ResetMachine(kHostFolder);
    RemoveFolder(kHostRoot);
  }

  static void InstallHost(const std::string& folder) { WriteHostInstallation({folder, REG_SZ, 1, 60}); }

  // The box that comes, its caption and text checked, answered with `button`.
  static void ExpectBox(const Wizard& wizard, const std::string& text, int button = IDOK) {
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr) << "no box came";
    EXPECT_EQ(WindowText(box), "Install");
    EXPECT_EQ(MessageBoxText(box), text);
    Answer(box, button);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  }

  // Next, then `close` on the finish page: the setup ends with 0 and no box.
  static void CloseOnTheFinishPage(const std::function<void(Wizard&)>& close) {
    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    close(wizard);
    EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
  }
};

// What comes of each folder value: installed, with the normalised path
// registered (the host stand-in loads it), or refused with a box naming the
// value or the path, nothing written over the earlier plug-in and nothing
// registered.
enum class Outcome { kInstalled, kNotFullPath, kTooLong };

TEST_F(RegistrationTest, EachFolderValueIsInstalledAtItsFullPathOrRefusedWithABox) {
  const size_t plugin = std::strlen(kPlugin);
  struct Case {
    const char* name;
    std::string value;
    Outcome outcome;
    std::string folder;  // where the plug-in goes, for kInstalled
  };
  // Made by the cases that need them: folders whose plug-in path is 259 and
  // 260 characters long.
  const std::string longest = kHostRoot + "\\" + std::string(259 - plugin - kHostRoot.size() - 1, 'b');
  const std::string tooLong = kHostRoot + "\\" + std::string(260 - plugin - kHostRoot.size() - 1, 'c');
  // A share as Wine serves one: a folder of the prefix's "dosdevices\unc".
  const std::string prefix = FolderFromEnvironment("WINEPREFIX");
  ASSERT_FALSE(prefix.empty()) << "WINEPREFIX is not set";
  const std::string shares = prefix + "\\dosdevices\\unc";
  const std::string share = shares + "\\kelvarasrv\\share";
  for (const std::string& folder : {shares, shares + "\\kelvarasrv", share, share + "\\Brisvale"})
    ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string unc = "\\\\kelvarasrv\\share\\Brisvale";
  const Case cases[] = {
      {"Unc", unc, Outcome::kInstalled, unc},
      {"UncWithATrailingBlank", unc + " ", Outcome::kInstalled, unc},
      {"TrailingBlank", kHostFolder + " ", Outcome::kInstalled, kHostFolder},
      {"TrailingDot", kHostFolder + ".", Outcome::kInstalled, kHostFolder},
      {"TrailingBackslash", kHostFolder + "\\", Outcome::kInstalled, kHostFolder},
      {"DotDot", kHostRoot + "\\x\\..\\Brisvale", Outcome::kInstalled, kHostFolder},
      {"DriveRelative", "C:" + kHostFolder.substr(3), Outcome::kNotFullPath, ""},
      {"Relative", kHostFolder.substr(3), Outcome::kNotFullPath, ""},
      {"RootedWithoutDrive", kHostFolder.substr(2), Outcome::kNotFullPath, ""},
      {"LongPathPrefix", "\\\\?\\" + kHostFolder, Outcome::kNotFullPath, ""},
      {"DevicePrefix", "\\\\.\\" + kHostFolder, Outcome::kNotFullPath, ""},
      {"UncWithoutShare", "\\\\server", Outcome::kNotFullPath, ""},
      {"PathOf259", longest, Outcome::kInstalled, longest},
      {"PathOf259WithATrailingBlank", longest + " ", Outcome::kInstalled, longest},
      {"PathOf260", tooLong, Outcome::kTooLong, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Left by a run that stopped midway, where there is one.
    RemoveFolder(longest);
    RemoveFolder(tooLong);
    ASSERT_TRUE(::CreateDirectoryA(longest.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA(tooLong.c_str(), nullptr));
    for (const std::string& folder : {kHostFolder, longest, tooLong}) WriteWholeFile(folder + kPlugin, kEarlier);
    InstallHost(c.value);
    const MachineState before = ReadMachineState(kHostRoot);

    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    switch (c.outcome) {
      case Outcome::kInstalled:
        ASSERT_TRUE(wizard.WaitForPage(kFinishText)) << wizard.PageText();
        wizard.Press(kIdBtnNext);
        break;
      case Outcome::kNotFullPath:
        ExpectBox(wizard, FolderNotFullPathText(c.value.c_str()).c_str());
        ASSERT_TRUE(wizard.WaitForPage(kWarningText)) << wizard.PageText();
        wizard.Press(kIdBtnNext);
        break;
      case Outcome::kTooLong: {
        HWND box = wizard.WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(MessageBoxText(box), PluginPathTooLongText((tooLong + kPlugin).c_str()).c_str());
        EXPECT_NE(MessageBoxText(box).find("at most 259 characters"), std::string::npos);
        EXPECT_TRUE(WaitUntil([&] { return ShownMessageBoxIcon(box) == IDI_HAND; }))
            << "not the stop icon: " << DescribeShownIcon(box);
        Answer(box, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
        EXPECT_EQ(wizard.PageText(), kWelcomeText);
        EXPECT_TRUE(CloseWizardAndWaitForExit(wizard.Window()).has_value());
        break;
      }
    }
    EXPECT_EQ(wizard.WaitForExit(), 0u);
    if (c.outcome == Outcome::kInstalled) {
      EXPECT_TRUE(ReadWholeFile(c.folder + kPlugin) == Payload()) << "the plug-in is not the payload";
      EXPECT_EQ(PluginKeyValues(), CompletePluginKey(c.folder + kPlugin));
      ExpectHostLoadsThePlugin();
    } else {
      EXPECT_EQ(ReadMachineState(kHostRoot).files, before.files);
      for (const std::string& folder : {kHostFolder, longest, tooLong})
        EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"Kelvmark.plgn"}) << folder;
      EXPECT_TRUE(PluginKeyValues().empty());
    }
    RemoveFolder(longest);
    RemoveFolder(tooLong);
  }
  RemoveFolder(share + "\\Brisvale");
  for (const std::string& folder : {share, shares + "\\kelvarasrv", shares}) ::RemoveDirectoryA(folder.c_str());
}

// An earlier version left file values beyond this one's: removed, the
// host's other values kept, and the host loads what is registered.
TEST_F(RegistrationTest, AStaleSourceFile2IsRemoved) {
  InstallHost(kHostFolder);
  HKEY raw = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPluginKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  fw::UniqueHkey key(raw);
  const std::map<std::string, std::string> earlier = {
      {"SourceFile1", kHostFolder + kPlugin},
      {"SourceFile2", kHostFolder + "\\Kelvdata.plgn"},
      {"sourcefile3", kHostFolder + "\\x.plgn"},
      {"SourceFile0", "kept"},
      {"SourceFileNotes", "kept"},
      {"pluginName", "Kelvara V1.4"},
  };
  for (const auto& [name, text] : earlier)
    ::RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
  key.Reset();

  CloseOnTheFinishPage([](Wizard& wizard) { wizard.Press(kIdBtnNext); });
  std::map<std::string, std::string> expected = CompletePluginKey(kHostFolder + kPlugin);
  expected["SourceFile0"] = RegistryEntry(REG_SZ, std::string("kept", 5));
  expected["SourceFileNotes"] = RegistryEntry(REG_SZ, std::string("kept", 5));
  EXPECT_EQ(PluginKeyValues(), expected);
  ExpectHostLoadsThePlugin();
}

// An earlier plug-in file marked read-only: the question names it, Yes the
// default; Yes replaces it, No keeps it and ends the setup with no other box.
// (Under Wine as root the attribute does not keep the file from being
// written: the question comes from the attribute, as it does where Windows
// refuses the write.)
TEST_F(RegistrationTest, AReadOnlyEarlierPluginIsReplacedOnYesAndKeptOnNo) {
  const std::string target = kHostFolder + kPlugin;
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    SetUp();
    WriteWholeFile(target, kEarlier);
    ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(IsReadOnly(target));
    InstallHost(kHostFolder);

    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), "Install");
    EXPECT_EQ(MessageBoxText(box), ReadOnlyPluginQuestion(target.c_str()).c_str());
    EXPECT_EQ(::GetWindowLongA(::GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_NE(::GetDlgItem(box, IDNO), nullptr);
    EXPECT_EQ(wizard.PageText(), kWelcomeText) << "something moved on before the answer";
    Answer(box, answer);
    if (answer == IDYES) {
      ASSERT_TRUE(wizard.WaitForPage(kFinishText)) << wizard.PageText();
      wizard.Press(kIdBtnNext);
      EXPECT_EQ(wizard.WaitForQuietExit(box), 0u);
      EXPECT_TRUE(ReadWholeFile(target) == Payload()) << "the plug-in is not the payload";
      EXPECT_FALSE(IsReadOnly(target));
      EXPECT_EQ(PluginKeyValues(), CompletePluginKey(target));
    } else {
      EXPECT_EQ(wizard.WaitForQuietExit(box), 0u);
      EXPECT_EQ(ReadWholeFile(target), kEarlier);
      EXPECT_TRUE(IsReadOnly(target));
      EXPECT_EQ(EntriesOf(kHostFolder), std::vector<std::string>{"Kelvmark.plgn"});
      EXPECT_TRUE(PluginKeyValues().empty());
    }
    ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The attribute cleared through the held folder, the file's other attributes
// and its times kept.
TEST_F(RegistrationTest, ClearingReadOnlyKeepsTheOtherAttributesAndTheTimes) {
  const std::string target = kHostFolder + kPlugin;
  WriteWholeFile(target, kEarlier);
  ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  WIN32_FILE_ATTRIBUTE_DATA before{};
  ASSERT_TRUE(::GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &before));
  HeldFolder folder = HeldFolder::Open(kHostFolder);
  ASSERT_TRUE(folder.IsValid());
  EXPECT_TRUE(IsReadOnlyFile(folder, "Kelvmark.plgn"));
  EXPECT_FALSE(IsReadOnlyFile(folder, "Missing.plgn"));
  ASSERT_TRUE(ClearReadOnly(folder, "Kelvmark.plgn")) << ::GetLastError();
  EXPECT_FALSE(IsReadOnlyFile(folder, "Kelvmark.plgn"));
  WIN32_FILE_ATTRIBUTE_DATA after{};
  ASSERT_TRUE(::GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(after.dwFileAttributes & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(after.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, before.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(::CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime), 0);
  EXPECT_EQ(ReadWholeFile(target), kEarlier);
  EXPECT_FALSE(ClearReadOnly(folder, "Missing.plgn"));
}

// Once the new plug-in is in place the window does not close unregistered:
// closed with the title bar's close button on the finish page, or the session
// ended there, the key is complete (at a session's end, already when the
// window has answered: Windows then ends the process).
TEST_F(RegistrationTest, TheFinishPageClosedOrItsSessionEndedRegistersThePlugin) {
  for (bool sessionEnd : {false, true}) {
    SCOPED_TRACE(sessionEnd ? "SessionEnd" : "TitleBarClose");
    SetUp();
    InstallHost(kHostFolder);
    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    if (sessionEnd) {
      DWORD_PTR answer = 0;
      ASSERT_TRUE(::SendMessageTimeoutA(wizard.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000,
                                        &answer));
      EXPECT_NE(answer, 0u) << "the session's end was refused";
      ASSERT_TRUE(
          ::SendMessageTimeoutA(wizard.Window(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer));
      EXPECT_EQ(wizard.Box(), nullptr) << "a box came up";
      EXPECT_EQ(PluginKeyValues(), CompletePluginKey(kHostFolder + kPlugin)) << "not registered when it answered";
      wizard.EndProcess();
    } else {
      ::PostMessageA(wizard.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
      EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
    }
    EXPECT_TRUE(ReadWholeFile(kHostFolder + kPlugin) == Payload()) << "the plug-in is not the payload";
    EXPECT_EQ(PluginKeyValues(), CompletePluginKey(kHostFolder + kPlugin));
  }
}

// A registration refused at the close shows its box as at Finish, and the
// window stays on the finish page; the next close registers and ends.
// (The plug-in key is refused by making its parent key volatile.)
TEST_F(RegistrationTest, ARegistrationRefusedAtTheCloseShowsItsBoxAndTheWindowStays) {
  const char kPluginsKey[] = "Software\\Quillmere\\BrsVl\\Plugins";
  InstallHost(kHostFolder);
  HKEY plugins = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPluginsKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &plugins, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(plugins);
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kFinishText));
  ::PostMessageA(wizard.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  HWND box = wizard.WaitForBox();
  ASSERT_NE(box, nullptr) << "no box came";
  EXPECT_EQ(WindowText(box), "Install");
  EXPECT_EQ(MessageBoxText(box), "Failed to set data for 'SourceFile1'");
  EXPECT_TRUE(WaitUntil([&] { return ShownMessageBoxIcon(box) == IDI_HAND; }))
      << "not the stop icon: " << DescribeShownIcon(box);
  Answer(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  EXPECT_FALSE(wizard.WaitForExit(300).has_value()) << "the setup ended unregistered";
  EXPECT_EQ(wizard.PageText(), kFinishText);
  EXPECT_TRUE(wizard.IsEnabled(kIdBtnNext));

  ASSERT_EQ(::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPluginsKey), ERROR_SUCCESS);
  ::PostMessageA(wizard.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
  EXPECT_EQ(PluginKeyValues(), CompletePluginKey(kHostFolder + kPlugin));
}

}  // namespace
