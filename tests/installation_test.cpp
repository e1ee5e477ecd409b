// The whole installation, end to end: the real 64-bit setup driven as a user
// drives it, against a host installation set up in this Wine prefix's registry
// and file system, and the outcome read back from the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "framework/handles.h"
#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/painted_text.h"
#include "tests/support/program_run.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/open_page.h"
#include "wizard/page_texts.h"
#include "wizard/system_error.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraTestHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";
const std::string kTarget = kHostFolder + "\\Kelvmark.plgn";
const char kEarlier[] = "an earlier plug-in, to be kept";

std::string SetupPayload() { return ReadWholeFile(WinePath(KELVARA_SETUP_PAYLOAD)); }

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(kHostFolder, kHostRoot); }
  void TearDown() override { ResetMachine(kHostFolder); }

  static void InstallHost(int major, int minor, const std::string& folder = kHostFolder) {
    WriteHostInstallation({folder, REG_SZ, major, minor});
  }

  static std::map<std::string, std::string> RegisteredValues(const std::string& file) {
    return CompletePluginKey(file);
  }

  // Presses Next on the welcome page and Finish on the finish page.
  static void InstallThroughTheWizard(const char* finishScreenshot = nullptr) {
    Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    if (finishScreenshot) wizard.Screenshot(finishScreenshot);
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
  }

  // Presses Next, checks the message box that comes and answers it with OK.
  static void PressNextAndAcknowledge(const Wizard& wizard, const std::string& caption, const std::string& text) {
    wizard.Press(kIdBtnNext);
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), caption);
    EXPECT_EQ(MessageBoxText(box), text);
    Answer(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  }

  // Presses Next with the worker held before its body, closes the window on
  // the copy page and gives the close question, still open.
  static HWND CloseOnTheCopyPage(const Wizard& wizard, const FrozenWorker& worker) {
    EXPECT_TRUE(worker.IsHeld());
    wizard.Press(kIdBtnNext);
    EXPECT_TRUE(wizard.WaitForPage(kCopyText));
    ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
    return wizard.WaitForBox();
  }

  static void ExpectHostLoadsThePlugin() {
    std::string output;
    EXPECT_EQ(RunProgram(TestsFolder() + "\\host_standin.exe", output), 0u) << output;
    EXPECT_NE(output.find("Kelvara V1.5"), std::string::npos) << output;
  }
};

TEST_F(InstallationTest, AFreshInstallWritesThePayloadAndRegistersThePlugin) {
  InstallHost(1, 60);
  const MachineState before = ReadMachineState(kHostFolder);
  {
    Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
    ASSERT_TRUE(wizard.Shown());
    wizard.Screenshot("welcome");
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    EXPECT_EQ(WindowText(wizard.Control(kIdBtnNext)), "Finish");
    EXPECT_TRUE(wizard.IsEnabled(kIdBtnNext));
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(wizard.Window()) == wizard.Control(kIdBtnNext); }));
    EXPECT_FALSE(wizard.IsEnabled(kIdBtnCancel));
    EXPECT_FALSE(wizard.IsShown(kIdGbxProgress));
    EXPECT_EQ(WindowText(wizard.Control(kIdGProgress)), "100%");
    EXPECT_EQ(wizard.PanelDifference(kFinishText, 22, ::GetSysColor(COLOR_BTNTEXT)), 0);
    wizard.Screenshot("finish");
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
  }
  EXPECT_TRUE(ReadWholeFile(kTarget) == SetupPayload()) << kTarget << " differs from the payload";
  EXPECT_EQ(PluginKeyValues(), RegisteredValues(kTarget));

  // Nothing else changed: the file, the plug-in's key and its four values.
  MachineState expected = before;
  expected.files["Kelvmark.plgn"] = SetupPayload();
  const std::string pluginKey = "software\\quillmere\\brsvl\\plugins";
  expected.registry[pluginKey + "\\"] = "key";
  expected.registry[pluginKey + "\\kelvara\\"] = "key";
  for (const auto& [name, entry] : RegisteredValues(kTarget))
    expected.registry[pluginKey + "\\kelvara\\" + name] = entry;
  EXPECT_EQ(ReadMachineState(kHostFolder), expected);
  ExpectHostLoadsThePlugin();
}

TEST_F(InstallationTest, ASecondInstallRewritesTheSameValues) {
  InstallHost(1, 60);
  InstallThroughTheWizard();
  const MachineState first = ReadMachineState(kHostFolder);
  InstallThroughTheWizard();
  EXPECT_EQ(ReadMachineState(kHostFolder), first);
  EXPECT_EQ(PluginKeyValues(), RegisteredValues(kTarget));
  ExpectHostLoadsThePlugin();
}

// The browser: a program that records what it was asked to open and which
// program started it, set as the handler of https addresses while it lives.
class BrowserStandIn {
 public:
  BrowserStandIn() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    log_ = std::string(temp) + "kelvara-opened.log";
    ::DeleteFileA(log_.c_str());
    HKEY raw = nullptr;
    ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\https\\shell\\open\\command", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &raw, nullptr);
    handler_.Reset(raw);
    DWORD size = sizeof(previous_);
    hadPrevious_ = ::RegQueryValueExA(handler_.Get(), "", nullptr, nullptr, reinterpret_cast<BYTE*>(previous_),
                                      &size) == ERROR_SUCCESS;
    previousSize_ = size;
    const std::string command = "\"" + TestsFolder() + "\\record_url.exe\" \"" + log_ + "\" \"%1\"";
    ::RegSetValueExA(handler_.Get(), "", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>(command.size() + 1));
  }
  ~BrowserStandIn() {
    if (hadPrevious_)
      ::RegSetValueExA(handler_.Get(), "", 0, REG_SZ, reinterpret_cast<const BYTE*>(previous_), previousSize_);
    else
      ::RegDeleteValueA(handler_.Get(), "");
    ::DeleteFileA(log_.c_str());
  }
  bool IsSet() const { return handler_.IsValid(); }
  // What was opened, one "<address> from <program>" a line.
  std::string Opened() const { return ReadWholeFile(log_); }
  void Forget() const { ::DeleteFileA(log_.c_str()); }

 private:
  std::string log_;
  fw::UniqueHkey handler_;
  char previous_[1024] = {};
  DWORD previousSize_ = 0;
  bool hadPrevious_ = false;
};

// The shell's windows' class, treated (TreatAs, which COM follows before it
// looks for any server) as a class that no server provides: asking the
// desktop shell then fails as COM fails for a broken registration.
class ShellWindowsNotThere {
 public:
  ShellWindowsNotThere() {
    HKEY raw = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTreatAs, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr) !=
        ERROR_SUCCESS)
      return;
    fw::UniqueHkey key(raw);
    const char nowhere[] = "{6B1C0F4E-3A57-4E1D-9C2B-7F0A5D8E9B13}";
    set_ = ::RegSetValueExA(key.Get(), "", 0, REG_SZ, reinterpret_cast<const BYTE*>(nowhere), sizeof(nowhere)) ==
           ERROR_SUCCESS;
  }
  ~ShellWindowsNotThere() { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTreatAs); }
  bool IsSet() const { return set_; }

 private:
  static constexpr char kTreatAs[] = "Software\\Classes\\CLSID\\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\\TreatAs";
  bool set_ = false;
};

// Whether process `id`'s token is elevated, read from outside as Windows keeps it.
bool ProcessTokenIsElevated(DWORD id) {
  fw::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  HANDLE raw = nullptr;
  if (!process || !::OpenProcessToken(process.Get(), TOKEN_QUERY, &raw)) return false;
  fw::UniqueHandle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return ::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof(elevation), &size) &&
         elevation.TokenIsElevated;
}

// A setup on the warning page, started as a user starts it (`throughHandOver`
// false) or as the elevated copy that a start without rights hands over to.
struct WarningPage {
  std::optional<InstallerProcess> first;
  fw::UniqueHandle setup;  // the process whose wizard it is
  DWORD setupId = 0;
  HWND wizard = nullptr;
};

WarningPage OpenTheWarningPage(bool throughHandOver) {
  WarningPage page;
  {
    std::optional<LeftoverProbeFolder> probe;
    if (throughHandOver) probe.emplace();
    page.first.emplace(InstallerProcess::Start());
    page.wizard = WaitForWindow([&] { return FindTopLevel("TfrmInstall", 0); });
  }
  if (!page.wizard) return page;
  ::GetWindowThreadProcessId(page.wizard, &page.setupId);
  page.setup.Reset(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, page.setupId));
  ClickButton(FindControl(page.wizard, kIdBtnNext));
  if (!WaitUntil([&] { return WindowText(FindControl(page.wizard, kIdPb)) == kWarningText; })) page.wizard = nullptr;
  return page;
}

TEST_F(InstallationTest, AMissingHostLeadsToTheWarningPageWhoseButtonsOpenTheMakersPages) {
  const MachineState before = ReadMachineState(kHostFolder);
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kWarningText));
  for (int id : {kIdLabel2, kIdLabel3, kIdBtnDownLoad, kIdBtnHomePage}) EXPECT_TRUE(wizard.IsShown(id)) << id;
  EXPECT_FALSE(wizard.IsShown(kIdGbxProgress));
  EXPECT_EQ(WindowText(wizard.Control(kIdBtnNext)), "Finish");
  EXPECT_FALSE(wizard.IsEnabled(kIdBtnCancel));
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(wizard.Window()) == wizard.Control(kIdBtnDownLoad); }));
  // Blue, from 38 down; the rows above hold the two warning labels.
  EXPECT_EQ(wizard.PanelDifference(kWarningText, 38, RGB(0, 0, 255), 36), 0);
  wizard.Screenshot("warning");
  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_EQ(ReadMachineState(kHostFolder), before);
}

// Both buttons open the maker's pages over https, in a browser at the signed-in
// user's level: a setup that is not elevated starts it itself, an elevated one
// has the desktop shell (explorer.exe) start it. Each row is the wizard as
// Windows runs it: a user's own start, and the elevated copy that a start
// without rights hands over to. Which token each has is read from the
// process: under Wine 8 both are elevated, under Wine 10 (as on Windows) the
// user's own start is not, so between them both ways are taken.
TEST_F(InstallationTest, TheLinksOpenTheMakersPagesOverHttpsAtTheUsersLevel) {
  BrowserStandIn browser;
  ASSERT_TRUE(browser.IsSet());
  const MachineState before = ReadMachineState(kHostFolder);
  const std::string host = KELVARA_MAKER_HOST;
  for (bool throughHandOver : {false, true}) {
    SCOPED_TRACE(throughHandOver ? "the elevated copy" : "a user's own start");
    browser.Forget();
    WarningPage page = OpenTheWarningPage(throughHandOver);
    ASSERT_NE(page.wizard, nullptr);
    EXPECT_EQ(page.setupId != page.first->Id(), throughHandOver);
    const bool elevated = ProcessTokenIsElevated(page.setupId);
    std::printf("%s: %s\n", throughHandOver ? "the elevated copy" : "a user's own start",
                elevated ? "elevated, through the desktop shell" : "not elevated, opened itself");
    if (throughHandOver) {
      EXPECT_TRUE(elevated) << "the runas copy runs with a full token";
    }

    ClickButton(FindControl(page.wizard, kIdBtnDownLoad));
    ASSERT_TRUE(WaitUntil([&] { return browser.Opened().find('\n') != std::string::npos; }));
    ClickButton(FindControl(page.wizard, kIdBtnHomePage));
    ASSERT_TRUE(WaitUntil([&] {
      const std::string text = browser.Opened();
      return std::count(text.begin(), text.end(), '\n') == 2;
    }));
    const std::string setup = SetupExePath();
    const std::string starter = elevated ? "explorer.exe" : setup.substr(setup.find_last_of("\\/") + 1);
    EXPECT_EQ(browser.Opened(),
              "https://" + host + "/brsvllight.zip from " + starter + "\nhttps://" + host + " from " + starter + "\n");
    EXPECT_EQ(FindTopLevel("#32770", page.setupId), nullptr) << "a box came";

    ClickButton(FindControl(page.wizard, kIdBtnNext));
    ASSERT_EQ(::WaitForSingleObject(page.setup.Get(), Patient(20000)), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(page.setup.Get(), &code);
    EXPECT_EQ(code, 0u);
  }
  EXPECT_EQ(ReadMachineState(kHostFolder), before);
}

// When the desktop shell cannot be asked, an elevated setup starts no browser
// of its own rights: it shows the address in a message box of the system's,
// whose text Windows copies on Ctrl+C (Wine 8 does not). The elevated copy,
// as a start without rights hands over to it.
TEST_F(InstallationTest, AnElevatedWizardThatCannotAskTheDesktopShellShowsTheAddress) {
  BrowserStandIn browser;
  ASSERT_TRUE(browser.IsSet());
  const std::string host = KELVARA_MAKER_HOST;
  ShellWindowsNotThere broken;
  ASSERT_TRUE(broken.IsSet());
  {
    WarningPage page = OpenTheWarningPage(true);
    ASSERT_NE(page.wizard, nullptr);
    ASSERT_TRUE(ProcessTokenIsElevated(page.setupId));
    struct Button {
      int id;
      std::string address;
    } buttons[] = {{kIdBtnDownLoad, "https://" + host + "/brsvllight.zip"}, {kIdBtnHomePage, "https://" + host}};
    for (const Button& button : buttons) {
      SCOPED_TRACE(button.address);
      ClickButton(FindControl(page.wizard, button.id));
      HWND box = WaitForMessageBox(page.setupId);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(WindowText(box), "Install");
      EXPECT_EQ(MessageBoxText(box), kAddressNotOpenedText + button.address);
      EXPECT_TRUE(WaitUntil([&] { return ShownMessageBoxIcon(box) == IDI_EXCLAMATION; }))
          << "not the warning icon: " << DescribeShownIcon(box);
      Answer(box, IDOK);
      ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
    }
    ClickButton(FindControl(page.wizard, kIdBtnNext));
    EXPECT_EQ(::WaitForSingleObject(page.setup.Get(), Patient(20000)), WAIT_OBJECT_0);
  }
  EXPECT_EQ(browser.Opened(), "") << "a browser was started";
}

TEST_F(InstallationTest, TheVersionGateLetsInOnly153AndLater) {
  struct Case {
    std::optional<int> major;
    std::optional<int> minor;
    bool installs;
  } cases[] = {
      {1, 52, false},  {1, 53, true}, {2, 0, true}, {1, std::nullopt, false},  // "VersionLo" absent: both count as 0
      {-1, 99, false},                                                         // compared as a signed number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major.value_or(-100)) + "." + std::to_string(c.minor.value_or(-100)));
    SetUp();
    WriteHostInstallation({kHostFolder, REG_SZ, c.major, c.minor});
    const MachineState before = ReadMachineState(kHostFolder);
    Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(c.installs ? kFinishText : kWarningText));
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
    if (c.installs) {
      EXPECT_EQ(PluginKeyValues(), RegisteredValues(kTarget));
      EXPECT_TRUE(ReadWholeFile(kTarget) == SetupPayload()) << kTarget << " differs from the payload";
    } else {
      EXPECT_EQ(ReadMachineState(kHostFolder), before);
    }
  }
}

TEST_F(InstallationTest, AFolderValueOfTheWrongTypeShowsTheRegistryErrorAndTheWizardStays) {
  WriteHostInstallation({kHostFolder, REG_DWORD, 1, 60});
  const MachineState before = ReadMachineState(kHostFolder);
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  // It ends with an apostrophe, so no period is added.
  PressNextAndAcknowledge(wizard, "Install", "Invalid data type for 'SourceDirectory'");
  EXPECT_EQ(wizard.PageText(), kWelcomeText);
  EXPECT_EQ(WindowText(wizard.Control(kIdBtnNext)), "&Next");
  EXPECT_TRUE(wizard.IsEnabled(kIdBtnCancel));

  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  HWND question = wizard.WaitForBox();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(MessageBoxText(question), "Are you sure you want to quit?");
  Answer(question, IDYES);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_EQ(ReadMachineState(kHostFolder), before);
}

TEST_F(InstallationTest, AFolderWithATrailingBackslashIsRegisteredWithoutIt) {
  InstallHost(1, 60, kHostFolder + "\\");
  InstallThroughTheWizard();
  EXPECT_EQ(PluginKeyValues(), RegisteredValues(kTarget));
  EXPECT_TRUE(ReadWholeFile(kTarget) == SetupPayload()) << kTarget << " differs from the payload";
  ExpectHostLoadsThePlugin();
}

TEST_F(InstallationTest, ATargetThatMayNotBeWrittenAsksForRightsAndClosesWithoutTheQuestion) {
  const std::string folder = FolderFromEnvironment("KELVARA_IMMUTABLE_HOST");
  ASSERT_FALSE(folder.empty()) << "run through ctest, which prepares the folder";
  ASSERT_EQ(ReadWholeFile(folder + "\\Kelvmark.plgn"), kEarlier);
  InstallHost(1, 60, folder);
  const MachineState before = ReadMachineState(folder);

  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  PressNextAndAcknowledge(wizard, "Install", "Please launch the setup program with administrator's rights.");
  EXPECT_EQ(wizard.WaitForExit(), 0u) << "a question kept the window open";
  EXPECT_EQ(ReadMachineState(folder), before);
  EXPECT_TRUE(PluginKeyValues().empty());
}

// The twin carrying 128 MiB: its copy lasts long enough to be closed midway.
TEST_F(InstallationTest, ClosingDuringTheCopyAndAnsweringYesStopsItQuietly) {
  InstallHost(1, 60);
  const MachineState before = ReadMachineState(kHostFolder);

  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"), LargeSetupExePath());
  ASSERT_TRUE(wizard.Shown());
  FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  ASSERT_TRUE(worker.IsHeld());
  worker.Release();
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kCopyText));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(wizard.Control(kIdGProgress)) != "0%"; }));
  // Held midway, so that the copy cannot end before the close asks to stop it.
  worker.Hold();
  EXPECT_TRUE(wizard.IsShown(kIdGbxProgress));
  EXPECT_FALSE(wizard.IsEnabled(kIdBtnNext));
  EXPECT_EQ(wizard.PanelDifference(kCopyText, 22, ::GetSysColor(COLOR_BTNTEXT)), 0);
  wizard.Screenshot("copy");

  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  HWND question = wizard.WaitForBox();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(MessageBoxText(question), "Are you sure you want to quit?");
  EXPECT_EQ(wizard.PageText(), kCopyText) << "the copy ended before the question: no stop was tried";
  Answer(question, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
  worker.Release();

  // No error box may come while the copy stops.
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
  EXPECT_TRUE(PluginKeyValues().empty());
  EXPECT_EQ(ReadMachineState(kHostFolder), before);
}

// The copy runs while the close question is open: the worker is held before
// its body until the question is up, then let go.
TEST_F(InstallationTest, ACopyThatEndsWhileTheQuestionIsOpenBringsTheFinishPageBehindIt) {
  struct Case {
    int answer;
    bool registered;
  } cases[] = {{IDNO, true}, {IDYES, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == IDNO ? "No" : "Yes");
    SetUp();
    InstallHost(1, 60);
    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
    HWND question = CloseOnTheCopyPage(wizard, worker);
    ASSERT_NE(question, nullptr);
    worker.Release();
    // The question does not hold the worker: the finish page comes up behind
    // it. Yes then registers the plug-in in place before the window closes.
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    EXPECT_TRUE(::IsWindow(question));
    Answer(question, c.answer);
    if (c.answer == IDNO) {
      ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
      EXPECT_FALSE(wizard.WaitForExit(500).has_value());
      EXPECT_EQ(WindowText(wizard.Control(kIdBtnNext)), "Finish");
      wizard.Press(kIdBtnNext);
    }
    EXPECT_EQ(wizard.WaitForExit(), 0u);
    EXPECT_TRUE(ReadWholeFile(kTarget) == SetupPayload()) << kTarget << " differs from the payload";
    const std::map<std::string, std::string> registered =
        c.registered ? RegisteredValues(kTarget) : std::map<std::string, std::string>();
    EXPECT_EQ(PluginKeyValues(), registered);
  }
}

TEST_F(InstallationTest, ACopyThatFailsWhileTheQuestionIsOpenShowsItsErrorAndClosesTheWindow) {
  InstallHost(1, 60);
  const MachineState before = ReadMachineState(kHostFolder);
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  HWND question = CloseOnTheCopyPage(wizard, worker);
  ASSERT_NE(question, nullptr);
  // The host folder cannot go away now (the setup holds it from the access
  // check on), but a folder put at the plug-in's name before the copy starts
  // keeps the copy from creating its file.
  EXPECT_FALSE(::RemoveDirectoryA(kHostFolder.c_str())) << "the host folder is not held";
  ASSERT_TRUE(::CreateDirectoryA(kTarget.c_str(), nullptr));
  worker.Release();

  HWND error = WaitForWindow([&] { return FindTopLevel("#32770", wizard.ProcessId(), 0, question); });
  ::RemoveDirectoryA(kTarget.c_str());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(WindowText(error), "CREATE FILE: Error ");
  EXPECT_EQ(MessageBoxText(error), ShowSystemError(false, ERROR_ACCESS_DENIED, "", ""));
  Answer(error, IDOK);
  // The window closes from within the question, which nobody answered.
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_TRUE(PluginKeyValues().empty());
  EXPECT_EQ(ReadMachineState(kHostFolder).registry, before.registry);
}

TEST_F(InstallationTest, ClosingOnTheFinishPageRegistersThePluginFirst) {
  InstallHost(1, 60);
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kFinishText));
  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(wizard.WaitForExit(), 0u) << "the finish page asked before closing";
  EXPECT_TRUE(ReadWholeFile(kTarget) == SetupPayload()) << kTarget << " differs from the payload";
  EXPECT_EQ(PluginKeyValues(), RegisteredValues(kTarget));
}

TEST_F(InstallationTest, ACopyThatFailsShowsTheSystemsTextAndLeavesNothingBehind) {
  const std::string disk = FolderFromEnvironment("KELVARA_SMALL_DISK");
  ASSERT_FALSE(disk.empty()) << "run through ctest, which mounts the small disk";
  ULARGE_INTEGER free{};
  ASSERT_TRUE(::GetDiskFreeSpaceExA(disk.c_str(), &free, nullptr, nullptr));
  ASSERT_LT(free.QuadPart, 400000u) << disk << " is not the small disk";
  // Leave room for the start of the copy only.
  const std::string filler = disk + "\\filler";
  WriteWholeFile(filler, std::string(static_cast<size_t>(free.QuadPart) - 65536, 'f'));
  InstallHost(1, 60, disk);
  const MachineState before = ReadMachineState(disk);

  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  const std::string systemText = ShowSystemError(false, ERROR_DISK_FULL, "", "");
  ASSERT_NE(systemText, "");
  PressNextAndAcknowledge(wizard, "WRITE TO FILE: Error ", systemText);
  EXPECT_EQ(wizard.WaitForExit(), 0u) << "a question kept the window open";
  const MachineState after = ReadMachineState(disk);
  ::DeleteFileA(filler.c_str());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(PluginKeyValues().empty());
}

}  // namespace
