// The shipped 32-bit release, driven end to end as a user drives it, in a
// 32-bit Wine prefix under emulation. A program start costs far more there
// than natively (and minutes with an older qemu), so each case makes the
// fewest starts that show its behaviour.
#include <gtest/gtest.h>

#include <oleacc.h>

#include "launch/exit_codes.h"
#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/file_holder.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_reader.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "tests/support/wizard_layout.h"
#include "wizard/file_in_use.h"
#include "wizard/page_texts.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraTestHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";
const std::string kTarget = kHostFolder + "\\Kelvmark.plgn";
const char kQuestion[] = "Are you sure you want to quit?";

// What a screen reader in a 32-bit process is told of the finish page by the
// 32-bit objects of the release.
void ExpectTheFinishPageReads(const Wizard& wizard) {
  ComApartment apartment;
  const ObjectReading dialog = ReadClientObject(wizard.Window());
  EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG);
  EXPECT_EQ(dialog.name, "Install");
  const ObjectReading text = ReadClientObject(wizard.Control(kIdPb));
  EXPECT_EQ(text.role, ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(text.name, kFinishText);
  EXPECT_EQ(text.state & (STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE), STATE_SYSTEM_READONLY);
  const ObjectReading gauge = ReadClientObject(wizard.Control(kIdGProgress));
  EXPECT_EQ(gauge.role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(gauge.name, "Copy files progress");
  EXPECT_EQ(gauge.value, "100%");
  EXPECT_EQ(ChildWindowsOfClientObject(wizard.Window()).size(), 3u);
}

class Release32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine(kHostFolder, kHostRoot);
    WriteHostInstallation({kHostFolder, REG_SZ, 1, 60});
  }
  void TearDown() override { ResetMachine(kHostFolder); }

  // Closes the wizard's window and gives the question it puts, still open.
  static HWND CloseAndTakeTheQuestion(const Wizard& wizard) {
    ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
    HWND question = wizard.WaitForBox();
    if (question) {
      EXPECT_EQ(WindowText(question), "Confirmation");
      EXPECT_EQ(MessageBoxText(question), kQuestion);
    }
    return question;
  }
};

// One start of the release: its welcome page as designed, a close that asks
// first, then the installation itself, which the 32-bit host takes up; on the
// finish page, what a screen reader is told.
TEST_F(Release32Test, TheReleaseAsksBeforeClosingThenInstallsAPluginTheHostLoads) {
  {
    Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"), ReleaseExePath());
    ASSERT_TRUE(wizard.Shown());
    ExpectWizardLayout(wizard.Window(), 96);
    wizard.Screenshot("release32-welcome");

    HWND question = CloseAndTakeTheQuestion(wizard);
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(wizard.Window())) << "the question is not modal to the wizard";
    Answer(question, IDNO);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
    EXPECT_FALSE(wizard.WaitForExit(500).has_value()) << "No ended the setup";
    EXPECT_EQ(wizard.PageText(), kWelcomeText);

    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    EXPECT_EQ(WindowText(wizard.Control(kIdGProgress)), "100%");
    wizard.Screenshot("release32-finish");
    ExpectTheFinishPageReads(wizard);
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
  }
  EXPECT_TRUE(ReadWholeFile(kTarget) == ReadWholeFile(ReleasePayloadPath())) << kTarget << " differs from FILE1";
  EXPECT_EQ(EntriesOf(kHostFolder), std::vector<std::string>{"Kelvmark.plgn"});
  // Names, types and data of the four values.
  EXPECT_EQ(PluginKeyValues(), CompletePluginKey(kTarget));

  std::string output;
  EXPECT_EQ(RunProgram(TestsFolder() + "\\host_standin.exe", output), 0u) << output;
  EXPECT_NE(output.find("Kelvara V1.5"), std::string::npos) << output;
}

// The release built with a 128 MiB payload, from the same sources: its copy
// lasts long enough to be stopped midway.
TEST_F(Release32Test, AStopDuringTheCopyLeavesTheMachineAsFound) {
  const MachineState before = ReadMachineState(kHostFolder);
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"), LargeSetupExePath());
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kCopyText));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(wizard.Control(kIdGProgress)) != "0%"; }));

  HWND question = CloseAndTakeTheQuestion(wizard);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(wizard.PageText(), kCopyText) << "the copy ended before the question: no stop was tried";
  Answer(question, IDYES);
  EXPECT_EQ(wizard.WaitForQuietExit(question), 0u);
  EXPECT_EQ(ReadMachineState(kHostFolder), before);
  EXPECT_TRUE(PluginKeyValues().empty());
}

// The host runs: a 32-bit program has loaded the earlier plug-in with
// LoadLibrary, as the host does. The release asks to close it, asks again on
// Retry while it holds, and installs on Retry once it has ended.
TEST_F(Release32Test, ALoadedEarlierPluginIsAQuestionAndRetryInstallsOnceItIsFree) {
  WriteWholeFile(kTarget, ReadWholeFile(TestsFolder() + "\\earlier.plgn"));
  FileHolder host(kTarget, HoldKind::kLoadedAsModule);
  ASSERT_TRUE(host.Holding());
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  const std::string question = FileInUseQuestion(kTarget.c_str(), ProgramsUsingFile(kTarget.c_str())).c_str();
  for (bool held : {true, false}) {
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr) << "no question came";
    EXPECT_EQ(WindowText(box), "Install");
    EXPECT_EQ(MessageBoxText(box), question);
    if (!held) host.Release();
    Answer(box, IDRETRY);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  }
  ASSERT_TRUE(wizard.WaitForPage(kFinishText));
  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
  EXPECT_TRUE(ReadWholeFile(kTarget) == ReadWholeFile(ReleasePayloadPath())) << kTarget << " differs from FILE1";
  EXPECT_EQ(EntriesOf(kHostFolder), std::vector<std::string>{"Kelvmark.plgn"});
  EXPECT_EQ(PluginKeyValues(), CompletePluginKey(kTarget));
}

// A probe folder left in the programs folder fails the probe: the release
// relaunches itself, and the copy it started shows the only wizard.
TEST_F(Release32Test, ALeftoverProbeFolderGivesOneWizardInARelaunchedProcess) {
  LeftoverProbeFolder leftover;
  InstallerProcess first = InstallerProcess::Start("", ReleaseExePath());
  HWND wizard = WaitForWindow([&] { return FindTopLevel("TfrmInstall", 0, first.Id()); });
  ASSERT_NE(wizard, nullptr);
  DWORD copyId = 0;
  ::GetWindowThreadProcessId(wizard, &copyId);
  EXPECT_NE(copyId, first.Id());
  EXPECT_EQ(FindTopLevel("TfrmInstall", first.Id()), nullptr);
  // Handed over, or (the copy slower than its 5 s) gave up waiting: either way
  // the copy runs the wizard.
  const std::optional<DWORD> firstCode = first.WaitForExit(20000);
  ASSERT_TRUE(firstCode.has_value());
  EXPECT_TRUE(*firstCode == static_cast<DWORD>(ExitCode::kHandedOver) ||
              *firstCode == static_cast<DWORD>(ExitCode::kCopyDidNotShow))
      << *firstCode;

  // No further copy comes: the wizard's process is the only setup left.
  ::Sleep(Patient(3000));
  EXPECT_EQ(SetupProcessIds(), std::vector<DWORD>{copyId});
  EXPECT_EQ(FindTopLevel("TfrmInstall", 0, copyId), nullptr);

  EXPECT_EQ(CloseWizardAndWaitForExit(wizard), static_cast<DWORD>(ExitCode::kWizardRan));
}

}  // namespace
