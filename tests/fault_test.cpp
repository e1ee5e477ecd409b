// Faults and hostile input, end to end: the real 64-bit installer driven as a
// user (or someone who may write in the host folder) would, and each time the
// user's view, the exit code, the plug-in file, the host folder, what lies
// outside it and the plug-in key read back.
#include <windows.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "framework/handles.h"
#include "launch/exit_codes.h"
#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/file_holder.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/painted_text.h"
#include "tests/support/program_run.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/file_in_use.h"
#include "wizard/host_check.h"
#include "wizard/host_links.h"
#include "wizard/mainpas.h"
#include "wizard/page_texts.h"
#include "wizard/system_error.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraFaultHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";
const char kPlugin[] = "\\Kelvmark.plgn";
const char kTemporary[] = "\\Kelvmark.plg~";
// Where the temporary file is made when something has the first name.
const char kSpare[] = "\\Kelvmark.plg_";
const char kEarlier[] = "an earlier plug-in, to be kept";

std::string Payload() { return ReadWholeFile(WinePath(KELVARA_SETUP_PAYLOAD)); }

// A folder a ctest fixture made, by its environment variable.
std::string FixtureFolder(const char* variable) {
  std::string folder = FolderFromEnvironment(variable);
  EXPECT_FALSE(folder.empty()) << variable << " is not set: run through ctest";
  return folder;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The percentage the copy page's gauge shows, -1 when it cannot be read.
int GaugePercent(const Wizard& wizard) {
  std::string text = WindowText(wizard.Control(kIdGProgress));
  return text.empty() ? -1 : std::atoi(text.c_str());
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(kHostFolder, kHostRoot); }
  void TearDown() override { ResetMachine(kHostFolder); }

  static void InstallHost(const std::string& folder = kHostFolder, DWORD type = REG_SZ) {
    WriteHostInstallation({folder, type, 1, 60});
  }

  // Next, then Finish once the finish page shows: the setup ends with 0.
  static void InstallThroughTheWizard(const std::string& exe = "") {
    Wizard wizard("", exe);
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText)) << wizard.PageText();
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
  }

  // The box that comes, checked and answered with OK.
  static void ExpectBox(const Wizard& wizard, const std::string& caption, const std::string& text) {
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr) << "no box came";
    EXPECT_EQ(WindowText(box), caption);
    EXPECT_EQ(MessageBoxText(box), text);
    Answer(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  }

  // Lets the held worker of `wizard` start on Next, and holds it again once
  // the copy is 5 % through.
  static void HoldMidwayThroughTheCopy(Wizard& wizard, FrozenWorker& worker) {
    worker.Release();
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(WaitUntil([&] { return GaugePercent(wizard) >= 5; }));
    worker.Hold();
  }

  // Has the planted links' watcher make its change (`request`), and waits
  // until it has (`done`).
  static void HaveTheWatcherChange(const std::string& request, const std::string& done) {
    WriteWholeFile(request, "");
    ASSERT_TRUE(WaitUntil([&] { return Exists(done); }));
  }

  // A complete installation of `payload` into `folder`: the file, nothing else
  // left beside it, and the whole plug-in key.
  static void ExpectInstalled(const std::string& folder, const std::string& payload) {
    EXPECT_TRUE(ReadWholeFile(folder + kPlugin) == payload) << "the plug-in is not the payload";
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"Kelvmark.plgn"});
    EXPECT_EQ(PluginKeyValues(), CompletePluginKey(folder + kPlugin));
  }
};

// A handler that raises, reached by a key: Enter on the focused Next, or its
// access key Alt+N, sent as a keyboard sends them, as key messages through
// the message loop. The default handler shows the error and the program goes on.
struct KeyCase {
  const char* name;
  DWORD folderType;
  bool altN;
};

class RaisingHandlerByKeyTest : public FaultTest, public ::testing::WithParamInterface<KeyCase> {};

void PressByKey(HWND next, bool altN) {
  if (altN) {
    ::PostMessageA(next, WM_SYSKEYDOWN, 'N', 1 | (1 << 29));
    ::PostMessageA(next, WM_SYSKEYUP, 'N', 1 | (1 << 29) | 0xC0000000);
  } else {
    PressKey(next, VK_RETURN);
  }
}

TEST_P(RaisingHandlerByKeyTest, ShowsTheDefaultHandlersBoxAndTheProgramGoesOn) {
  InstallHost(kHostFolder, GetParam().folderType);
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  HWND next = wizard.Control(kIdBtnNext);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(wizard.Window()) == next; }));
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    PressByKey(next, GetParam().altN);
    ExpectBox(wizard, "Install", "Invalid data type for 'SourceDirectory'");
    EXPECT_FALSE(wizard.WaitForExit(300).has_value());
    EXPECT_EQ(wizard.PageText(), kWelcomeText);
  }
  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  HWND question = wizard.WaitForBox();
  ASSERT_NE(question, nullptr);
  Answer(question, IDYES);
  EXPECT_EQ(wizard.WaitForExit(), static_cast<DWORD>(ExitCode::kWizardRan));
  EXPECT_TRUE(EntriesOf(kHostFolder).empty());
  EXPECT_TRUE(PluginKeyValues().empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, RaisingHandlerByKeyTest,
                         ::testing::Values(KeyCase{"EnterWithAMultiStringFolder", REG_MULTI_SZ, false},
                                           KeyCase{"AltNWithAMultiStringFolder", REG_MULTI_SZ, true},
                                           KeyCase{"EnterWithANumberFolder", REG_DWORD, false},
                                           KeyCase{"AltNWithANumberFolder", REG_DWORD, true}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Clicks the user did not make on the button as it is now: two queued before
// the first is handled, and more sent to the disabled Next during the copy.
TEST_F(FaultTest, ClicksOnADisabledNextDoNotMoveTheCopyPageOn) {
  InstallHost();
  Wizard wizard("", LargeSetupExePath());
  ASSERT_TRUE(wizard.Shown());
  HWND next = wizard.Control(kIdBtnNext);
  auto click = [&] {
    ::PostMessageA(wizard.Window(), WM_COMMAND, MAKEWPARAM(kIdBtnNext, BN_CLICKED), reinterpret_cast<LPARAM>(next));
  };
  click();
  click();
  ASSERT_TRUE(wizard.WaitForPage(kCopyText));
  ASSERT_TRUE(WaitUntil([&] { return GaugePercent(wizard) > 0; }));
  for (int i = 0; i < 3; ++i) click();
  // Whenever the finish page is up, the copy is complete.
  const int percent = GaugePercent(wizard);
  if (wizard.PageText() != kCopyText) {
    EXPECT_EQ(percent, 100);
  }

  ASSERT_TRUE(wizard.WaitForPage(kFinishText));
  EXPECT_EQ(GaugePercent(wizard), 100);
  EXPECT_TRUE(ReadWholeFile(kHostFolder + kPlugin) == ReadWholeFile(LargeSetupPayloadPath()));
  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  ExpectInstalled(kHostFolder, ReadWholeFile(LargeSetupPayloadPath()));
}

// Links planted in the host folder by someone who may write there: the
// elevated setup must not write, create or remove anything through them.
struct LinkCase {
  const char* name;
  const char* hostFolder;  // under the fixture's folder
};

class PlantedLinkTest : public FaultTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PlantedLinkTest, IsReplacedAndNothingOutsideTheHostFolderChanges) {
  const std::string fixture = FixtureFolder("KELVARA_PLANTED_LINKS");
  const std::string host = fixture + "\\" + GetParam().hostFolder;
  const std::string victim = fixture + "\\outside\\victim.plgn";
  const std::string victimBefore = ReadWholeFile(victim);
  ASSERT_FALSE(victimBefore.empty());
  InstallHost(host);

  InstallThroughTheWizard();
  EXPECT_EQ(ReadWholeFile(victim), victimBefore);
  EXPECT_EQ(EntriesOf(fixture + "\\outside"), std::vector<std::string>{"victim.plgn"});
  ExpectInstalled(host, Payload());
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest,
                         ::testing::Values(LinkCase{"AtTheTemporaryName", "link-at-temporary"},
                                           LinkCase{"DanglingAtTheTargetsName", "dangling-link-at-target"}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Plain files at both temporary names, as a run killed between making its
// scratch file and the rename leaves them: the next run installs, over an
// earlier plug-in too, and leaves neither.
class LeftoversAtTheTemporaryNamesTest : public FaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LeftoversAtTheTemporaryNamesTest, AreReplacedAndTheNextRunInstalls) {
  if (GetParam()) WriteWholeFile(kHostFolder + kPlugin, kEarlier);
  WriteWholeFile(kHostFolder + kTemporary, "left by a killed run");
  WriteWholeFile(kHostFolder + kSpare, "left by a killed run, at the second name");
  InstallHost();
  InstallThroughTheWizard();
  ExpectInstalled(kHostFolder, Payload());
}

INSTANTIATE_TEST_SUITE_P(EarlierPlugin, LeftoversAtTheTemporaryNamesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OverAnEarlierPlugin" : "WithoutAnEarlierPlugin");
                         });

TEST_F(FaultTest, LinksAtBothTemporaryNamesAreReplacedAndTheFilesOutsideKept) {
  const std::string fixture = FixtureFolder("KELVARA_PLANTED_LINKS");
  const std::string host = fixture + "\\links-at-both-temporaries";
  const std::string outside = fixture + "\\outside-both";
  const std::string first = ReadWholeFile(outside + "\\first.plgn");
  const std::string second = ReadWholeFile(outside + "\\second.plgn");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  InstallHost(host);

  InstallThroughTheWizard();
  EXPECT_EQ(ReadWholeFile(outside + "\\first.plgn"), first);
  EXPECT_EQ(ReadWholeFile(outside + "\\second.plgn"), second);
  EXPECT_EQ(EntriesOf(outside), (std::vector<std::string>{"first.plgn", "second.plgn"}));
  ExpectInstalled(host, Payload());
}

// Someone who may write in the host folder turns the temporary name into a
// link to a file outside while the copy runs; the user then stops the copy.
// The file written is removed through its own handle: the outside file stays.
TEST_F(FaultTest, AStopAfterTheTemporaryNameWasSwappedForALinkKeepsTheFileOutside) {
  const std::string fixture = FixtureFolder("KELVARA_PLANTED_LINKS");
  const std::string host = fixture + "\\swap-during-copy";
  const std::string victim = fixture + "\\outside-swap\\victim.plgn";
  const std::string victimBefore = ReadWholeFile(victim);
  ASSERT_FALSE(victimBefore.empty());
  InstallHost(host);

  Wizard wizard("", LargeSetupExePath());
  ASSERT_TRUE(wizard.Shown());
  FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  ASSERT_TRUE(worker.IsHeld());
  ASSERT_NO_FATAL_FAILURE(HoldMidwayThroughTheCopy(wizard, worker));
  ASSERT_TRUE(Exists(host + kTemporary));
  ASSERT_NO_FATAL_FAILURE(HaveTheWatcherChange(fixture + "\\swap-request", fixture + "\\swap-done"));

  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  HWND question = wizard.WaitForBox();
  ASSERT_NE(question, nullptr);
  Answer(question, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
  worker.Release();
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);

  EXPECT_EQ(ReadWholeFile(victim), victimBefore);
  EXPECT_FALSE(Exists(host + kPlugin));
  EXPECT_TRUE(PluginKeyValues().empty());
}

// Someone who may write beside the host folder renames it and puts a link to
// a folder of theirs, holding another program's Kelvmark.plgn, in its place:
// after the access check, before the copy's first byte, or midway through a
// 128 MiB copy. On Windows the held folder cannot be renamed (payload_copy_test
// shows a Windows program refused), nor can a folder above it. Under Wine a
// Unix program can rename it, and every name of ours is taken relative to the
// folder held, now at the moved name: nothing is written through the link.
// Wine 8 then refuses to put the file in place, either way (it renames a file
// by the path it was opened under, the folder's path at its opening joined
// with the name, which now leads through the link to no file): the setup
// reports a failed copy and registers nothing; the file written stays in the
// moved folder (Wine deletes by that path too). A Wine that renames through
// the handle puts the plug-in in place in the moved folder, the one checked.
struct FolderSwapCase {
  const char* name;
  const char* folder;  // under the fixture's folder
  bool midway;
};

class HostFolderSwapTest : public FaultTest, public ::testing::WithParamInterface<FolderSwapCase> {};

TEST_P(HostFolderSwapTest, GetsNothingWrittenThroughTheLink) {
  const std::string fixture = FixtureFolder("KELVARA_PLANTED_LINKS");
  const std::string swap = fixture + "\\" + GetParam().folder;
  const std::string outside = fixture + "\\outside-folder-swap";
  const std::string otherPlugin = ReadWholeFile(outside + kPlugin);
  ASSERT_FALSE(otherPlugin.empty());
  InstallHost(swap + "\\host");

  Wizard wizard("", LargeSetupExePath());
  ASSERT_TRUE(wizard.Shown());
  FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  ASSERT_TRUE(worker.IsHeld());
  if (GetParam().midway) {
    ASSERT_NO_FATAL_FAILURE(HoldMidwayThroughTheCopy(wizard, worker));
  } else {
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kCopyText));
  }
  ASSERT_NO_FATAL_FAILURE(HaveTheWatcherChange(swap + "\\request", swap + "\\done"));
  worker.Release();

  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = wizard.Box()) != nullptr || wizard.PageText() == kFinishText; }, 120000))
      << "the copy ended without a word";
  const std::string moved = swap + "\\host-moved";
  if (box) {
    std::printf("the copy failed with \"%s\"; left in the moved host folder:", WindowText(box).c_str());
    for (const std::string& name : EntriesOf(moved)) std::printf(" %s", name.c_str());
    std::printf("\n");
    EXPECT_EQ(WindowText(box), "CREATE FILE: Error ");
    Answer(box, IDOK);
    EXPECT_EQ(wizard.WaitForQuietExit(box), 0u);
    EXPECT_TRUE(PluginKeyValues().empty());
  } else {
    std::printf("the plug-in was put in place in the moved host folder\n");
    EXPECT_TRUE(ReadWholeFile(moved + kPlugin) == ReadWholeFile(LargeSetupPayloadPath()));
    EXPECT_EQ(EntriesOf(moved), std::vector<std::string>{"Kelvmark.plgn"});
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
  }
  EXPECT_EQ(ReadWholeFile(outside + kPlugin), otherPlugin);
  EXPECT_EQ(EntriesOf(outside), std::vector<std::string>{"Kelvmark.plgn"});
}

INSTANTIATE_TEST_SUITE_P(Moments, HostFolderSwapTest,
                         ::testing::Values(FolderSwapCase{"BeforeTheCopyStarts", "folder-swap-at-start", false},
                                           FolderSwapCase{"MidwayThroughTheCopy", "folder-swap-midway", true}),
                         [](const ::testing::TestParamInfo<FolderSwapCase>& info) {
                           return std::string(info.param.name);
                         });

// A host folder that is a link made before the run, as a user who may write
// beside the host folder could put one in its place: refused as a folder that
// may not be written, when the link's owner is no administrator. Under Wine
// every file and link reads as owned by the signed-in user
// (S-1-5-21-0-0-0-1000), so every link on the way to a host folder is refused
// there; on Windows one an administrator made (owned by the Administrators
// group, SYSTEM or TrustedInstaller) is followed (AdministratorsOwner below).
TEST_F(FaultTest, AHostFolderThatIsALinkNoAdministratorMadeIsRefused) {
  const std::string fixture = FixtureFolder("KELVARA_PLANTED_LINKS");
  InstallHost(fixture + "\\link-at-host");
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  ExpectBox(wizard, "Install", kLinkRefusedText);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_TRUE(EntriesOf(fixture + "\\linked-host-target").empty());
  EXPECT_TRUE(PluginKeyValues().empty());
}

// Whose links are followed: those of the accounts only administrators act as.
TEST(AdministratorsOwner, IsTheAdministratorsGroupSystemOrTrustedInstaller) {
  struct Row {
    const wchar_t* sid;
    bool accepted;
  };
  for (const Row& r : {Row{L"S-1-5-32-544", true},  // BUILTIN\Administrators
                       Row{L"S-1-5-18", true},      // NT AUTHORITY\SYSTEM
                       Row{L"S-1-5-80-956008885-3425870976-2464631224-331299290-2287434281", true},  // TrustedInstaller
                       Row{L"S-1-5-21-0-0-0-1000", false},  // a user (Wine's owner of every file)
                       Row{L"S-1-5-21-1-2-3-500", false},   // the built-in Administrator account itself
                       Row{L"S-1-5-32-545", false},         // BUILTIN\Users
                       Row{L"S-1-5-11", false},             // Authenticated Users
                       Row{L"S-1-1-0", false},              // Everyone
                       Row{L"S-1-5-80-0", false}}) {        // all services
    PSID sid = nullptr;
    ASSERT_TRUE(::ConvertStringSidToSidW(r.sid, &sid)) << r.sid;
    EXPECT_EQ(IsAdministratorsOwner(sid), r.accepted) << r.sid;
    ::LocalFree(sid);
  }
  EXPECT_FALSE(IsAdministratorsOwner(nullptr));
}

// Who may change a link, read from its security descriptor and its parent
// folder's, as a table: a link is followed only when nobody but the
// Administrators group, SYSTEM and TrustedInstaller can lead it elsewhere,
// give itself the right to, or put another in its place.
TEST(LinkTrust, FollowsOnlyLinksNobodyButAnAdministratorCanChange) {
  // The folders an administrator's own programs make in the root of a drive.
  const wchar_t* adminOnly = L"O:BAD:(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200a9;;;BU)";
  // C:\ itself: Authenticated Users may make folders in it, not delete them.
  const wchar_t* driveRoot =
      L"O:S-1-5-80-956008885-3425870976-2464631224-331299290-2287434281"
      L"D:(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x4;;;AU)(A;;0x1200a9;;;BU)";
  struct Row {
    const char* name;
    const wchar_t* link;    // null: a null DACL, owned by the Administrators group
    const wchar_t* parent;  // likewise
    bool othersCanChange;
  };
  const Row rows[] = {
      {"admin only, in the drive's root", adminOnly, driveRoot, false},
      {"admin only, in an admin's folder", adminOnly, adminOnly, false},
      {"inherited Modify for Authenticated Users", L"O:BAD:(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;AU)", driveRoot,
       true},
      {"a user allowed write-attributes only", L"O:BAD:(A;;FA;;;BA)(A;;0x100;;;S-1-5-21-1-2-3-1001)", adminOnly, true},
      {"the signed-in user allowed write-data only", L"O:BAD:(A;;FA;;;BA)(A;;0x2;;;S-1-5-21-0-0-0-1000)", adminOnly,
       true},
      {"Users allowed delete", L"O:BAD:(A;;FA;;;BA)(A;;0x10000;;;BU)", adminOnly, true},
      {"Everyone allowed write-DAC", L"O:BAD:(A;;FA;;;BA)(A;;0x40000;;;WD)", adminOnly, true},
      {"INTERACTIVE allowed write-owner", L"O:BAD:(A;;FA;;;BA)(A;;0x80000;;;IU)", adminOnly, true},
      {"Users allowed GENERIC_WRITE", L"O:BAD:(A;;FA;;;BA)(A;;GW;;;BU)", adminOnly, true},
      {"Users allowed read and append only", L"O:BAD:(A;;FA;;;BA)(A;;0x1200ad;;;BU)", adminOnly, false},
      {"delete-child and add-subdirectory on the parent", adminOnly, L"O:BAD:(A;;FA;;;BA)(A;;0x44;;;AU)", true},
      {"delete-child alone on the parent", adminOnly, L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;AU)", false},
      {"a null DACL on the link", nullptr, adminOnly, true},
      {"a null DACL on the parent", adminOnly, nullptr, true},
      {"an empty DACL", L"O:BAD:", adminOnly, false},
      {"Modify denied to Everyone first", L"O:BAD:(D;;0xd0102;;;WD)(A;;0x1301bf;;;AU)(A;;FA;;;BA)", adminOnly, false},
      {"Modify denied after it was allowed", L"O:BAD:(A;;0x1301bf;;;AU)(D;;0xd0102;;;WD)(A;;FA;;;BA)", adminOnly, true},
      {"denied to one user, allowed to all", L"O:BAD:(D;;FA;;;S-1-5-21-1-2-3-1001)(A;;FA;;;AU)", adminOnly, true},
      {"CREATOR OWNER's inherit-only entry", L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;CO)", adminOnly, false},
      {"CREATOR OWNER's entry on the link itself", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;CO)", adminOnly, true},
      {"Backup Operators allowed write-data", L"O:BAD:(A;;FA;;;BA)(A;;0x2;;;BO)", adminOnly, true},
      {"SYSTEM and TrustedInstaller only",
       L"O:SYD:(A;;FA;;;SY)(A;;FA;;;S-1-5-80-956008885-3425870976-2464631224-331299290-2287434281)", adminOnly, false},
      {"owned by a user", L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", adminOnly, true},
      {"the parent owned by a user", adminOnly, L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", true},
  };
  PSID user = nullptr;
  ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-21-0-0-0-1000", &user));
  // A descriptor owned by the Administrators group with a null DACL.
  SECURITY_DESCRIPTOR nullDacl{};
  PSID administrators = nullptr;
  ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-32-544", &administrators));
  ASSERT_TRUE(::InitializeSecurityDescriptor(&nullDacl, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorOwner(&nullDacl, administrators, FALSE));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&nullDacl, TRUE, nullptr, FALSE));
  auto descriptor = [&](const wchar_t* sddl) -> PSECURITY_DESCRIPTOR {
    if (!sddl) return &nullDacl;
    PSECURITY_DESCRIPTOR made = nullptr;
    EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &made, nullptr))
        << "the table's descriptor does not convert";
    return made;
  };
  for (const Row& r : rows) {
    PSECURITY_DESCRIPTOR link = descriptor(r.link);
    PSECURITY_DESCRIPTOR parent = descriptor(r.parent);
    EXPECT_EQ(OthersCanChangeLink(link, parent, user), r.othersCanChange) << r.name;
    if (r.link) ::LocalFree(link);
    if (r.parent) ::LocalFree(parent);
  }
  // A descriptor that cannot be read is one others can change.
  PSECURITY_DESCRIPTOR admin = descriptor(adminOnly);
  EXPECT_TRUE(OthersCanChangeLink(nullptr, admin, user));
  EXPECT_TRUE(OthersCanChangeLink(admin, nullptr, user));
  EXPECT_FALSE(OthersCanChangeLink(admin, admin, nullptr));
  ::LocalFree(admin);
  ::LocalFree(administrators);
  ::LocalFree(user);
}

// A host folder value, a full path, that names no folder (a device, a file)
// is refused at the check with a box naming it; nothing is written, and the
// window stays on the welcome page. (A bare "NUL" or "CON" is no full path,
// refused before the check.)
TEST_F(FaultTest, AFolderValueThatNamesNoFolderIsRefusedNamingIt) {
  const std::string file = kHostRoot + "\\a-file";
  WriteWholeFile(file, "not a folder");
  for (const std::string& value : {kHostRoot + "\\NUL", kHostRoot + "\\CON", file}) {
    SCOPED_TRACE(value);
    InstallHost(value);
    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr) << "no box came";
    EXPECT_EQ(WindowText(box), "Install");
    EXPECT_EQ(MessageBoxText(box), NotAFolderMessage(value.c_str()).c_str());
    EXPECT_TRUE(WaitUntil([&] { return ShownMessageBoxIcon(box) == IDI_HAND; }))
        << "not the stop icon: " << DescribeShownIcon(box);
    Answer(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
    EXPECT_FALSE(wizard.WaitForExit(300).has_value());
    EXPECT_EQ(wizard.PageText(), kWelcomeText);
    ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
    HWND question = wizard.WaitForBox();
    ASSERT_NE(question, nullptr);
    Answer(question, IDYES);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
    EXPECT_EQ(ReadWholeFile(file), "not a folder");
    EXPECT_TRUE(EntriesOf(kHostFolder).empty());
    EXPECT_TRUE(PluginKeyValues().empty());
  }
}

// The copy writes only into a folder the check's one way of holding looked
// at: a host folder missing at Next that a link takes the place of before the
// copy starts is refused by the worker (the copy's box, nothing written
// through the link, nothing registered).
TEST_F(FaultTest, AHostFolderMissingAtNextThatBecomesALinkGetsNothingWritten) {
  const std::string fixture = FixtureFolder("KELVARA_PLANTED_LINKS");
  const std::string swap = fixture + "\\missing-at-next";
  const std::string outside = fixture + "\\outside-folder-swap";
  const std::string otherPlugin = ReadWholeFile(outside + kPlugin);
  ASSERT_FALSE(otherPlugin.empty());
  InstallHost(swap + "\\host");
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  ASSERT_TRUE(worker.IsHeld());
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kCopyText));
  ASSERT_NO_FATAL_FAILURE(HaveTheWatcherChange(swap + "\\request", swap + "\\done"));
  worker.Release();
  HWND box = wizard.WaitForBox(60000);
  ASSERT_NE(box, nullptr) << "the copy ended without a word: " << wizard.PageText();
  EXPECT_EQ(WindowText(box), "CREATE FILE: Error ");
  EXPECT_EQ(MessageBoxText(box), ShowSystemError(false, ERROR_ACCESS_DENIED, "", "").c_str());
  Answer(box, IDOK);
  EXPECT_EQ(wizard.WaitForQuietExit(box), 0u);
  EXPECT_TRUE(PluginKeyValues().empty());
  EXPECT_EQ(ReadWholeFile(outside + kPlugin), otherPlugin);
  EXPECT_EQ(EntriesOf(outside), std::vector<std::string>{"Kelvmark.plgn"});
}

TEST_F(FaultTest, ADirectoryAtTheTargetsNameIsLeftAsItIs) {
  const std::string host = FixtureFolder("KELVARA_PLANTED_LINKS") + "\\directory-at-target";
  InstallHost(host);
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  ExpectBox(wizard, "Install", kNeedRightsText);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_EQ(EntriesOf(host), std::vector<std::string>{"Kelvmark.plgn"});
  EXPECT_NE(::GetFileAttributesA((host + kPlugin).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(PluginKeyValues().empty());
}

// The setup killed at several moments of a large copy, with and without an
// earlier plug-in: the host never finds an empty or partial plug-in (only the
// earlier one, none, or, killed just after the copy, the complete one), and
// the next run installs completely and removes what the killed one left.
struct KillCase {
  const char* name;
  int percent;
  bool earlier;
};

class KilledDuringTheCopyTest : public FaultTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledDuringTheCopyTest, LeavesTheEarlierPluginOrNoneAndTheNextRunCompletes) {
  const std::string target = kHostFolder + kPlugin;
  if (GetParam().earlier) WriteWholeFile(target, kEarlier);
  InstallHost();
  {
    Wizard wizard("", LargeSetupExePath());
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(WaitUntil([&] { return GaugePercent(wizard) >= GetParam().percent; }));
  }  // the wizard's process is ended here, as by a kill
  // The unfinished file went with the process: nothing but the earlier
  // plug-in is left, or nothing.
  EXPECT_EQ(EntriesOf(kHostFolder),
            GetParam().earlier ? std::vector<std::string>{"Kelvmark.plgn"} : std::vector<std::string>{});
  if (GetParam().earlier) {
    EXPECT_EQ(ReadWholeFile(target), kEarlier);
  }
  EXPECT_TRUE(PluginKeyValues().empty());

  InstallThroughTheWizard();
  ExpectInstalled(kHostFolder, Payload());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledDuringTheCopyTest,
    ::testing::Values(KillCase{"EarlyWithoutEarlier", 5, false}, KillCase{"HalfwayWithoutEarlier", 50, false},
                      KillCase{"LateWithoutEarlier", 90, false}, KillCase{"EarlyWithEarlier", 5, true},
                      KillCase{"HalfwayWithEarlier", 50, true}, KillCase{"LateWithEarlier", 90, true}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

TEST_F(FaultTest, ATargetPathOf255CharactersInstalls) {
  const std::string folder = kHostRoot + "\\" + std::string(255 - kHostRoot.size() - 1 - strlen(kPlugin), 'b');
  ASSERT_EQ((folder + kPlugin).size(), 255u);
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  InstallHost(folder);
  InstallThroughTheWizard();
  ExpectInstalled(folder, Payload());
  RemoveFolder(folder);
}

// A disk that fills up during the copy, with and without an earlier plug-in.
class FullDiskTest : public FaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FullDiskTest, ShowsTheSystemsTextAndLeavesTheEarlierPluginOrNone) {
  const char* mounted = std::getenv("KELVARA_SMALL_DISK");
  ASSERT_NE(mounted, nullptr) << "run through ctest, which mounts the small disk";
  const std::string disk = WinePath(mounted);
  RemoveFolder(disk + "\\host");
  ASSERT_TRUE(::CreateDirectoryA((disk + "\\host").c_str(), nullptr));
  const std::string host = disk + "\\host";
  if (GetParam()) WriteWholeFile(host + kPlugin, kEarlier);
  InstallHost(host);

  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  ExpectBox(wizard, "WRITE TO FILE: Error ", ShowSystemError(false, ERROR_DISK_FULL, "", ""));
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_EQ(EntriesOf(host), GetParam() ? std::vector<std::string>{"Kelvmark.plgn"} : std::vector<std::string>{});
  if (GetParam()) {
    EXPECT_EQ(ReadWholeFile(host + kPlugin), kEarlier);
  }
  EXPECT_TRUE(PluginKeyValues().empty());
  RemoveFolder(host);
}

INSTANTIATE_TEST_SUITE_P(EarlierPlugin, FullDiskTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithEarlier" : "WithoutEarlier");
                         });

// The session ends as Windows ends it, by the documentation of
// WM_QUERYENDSESSION and WM_ENDSESSION: a window that agrees is told that the
// session ends (WM_ENDSESSION, TRUE), and its process is then ended. One that
// refuses stays on the shutdown screen; when the user ends the session all
// the same, it is asked again with ENDSESSION_CRITICAL, which it cannot
// refuse, and then told WM_ENDSESSION(FALSE), or nothing, before its process
// is ended; a forced end may also end it with no word more. When the user
// cancels, it is told WM_ENDSESSION(FALSE) and the session goes on. The
// Restart Manager's close (ENDSESSION_CLOSEAPP) ends no session: a window
// that agrees must close itself, and one that refused is ended when the
// close is forced.
//
// The setup refuses only while the copy runs (and says why); a forced end
// stops the copy before it is answered. Whatever comes, only the earlier
// plug-in is left, or none, and nothing is registered, but where the copy
// has finished: the plug-in put in place there is registered before the
// session ends or the window closes. The Restart Manager's close ends the
// setup within 5 seconds.
enum class SessionEndPage { kWelcome, kWarning, kCopy, kFinish };
enum class SessionEndSequence {
  kAgreed,                // yes; WM_ENDSESSION(TRUE); the end
  kForcedThenToldFalse,   // no; asked again, forced: yes; WM_ENDSESSION(FALSE); the end
  kForcedThenNothing,     // no; asked again, forced: yes; the end
  kRefusedThenEnded,      // no; the end
  kRefusedThenCancelled,  // no; WM_ENDSESSION(FALSE); the session goes on
};

struct SessionEndCase {
  const char* name;
  SessionEndPage page;
  LPARAM kind;  // 0 for a shutdown, ENDSESSION_LOGOFF, ENDSESSION_CLOSEAPP
  SessionEndSequence sequence;
  bool earlier;
};

class SessionEndTest : public FaultTest, public ::testing::WithParamInterface<SessionEndCase> {
 protected:
  // Brings `wizard` to the case's page.
  void ReachPage(Wizard& wizard) const {
    if (GetParam().page == SessionEndPage::kWelcome) return;
    wizard.Press(kIdBtnNext);
    switch (GetParam().page) {
      case SessionEndPage::kWarning:
        ASSERT_TRUE(wizard.WaitForPage(kWarningText));
        break;
      case SessionEndPage::kCopy:
        ASSERT_TRUE(WaitUntil([&] { return GaugePercent(wizard) >= 5; }));
        break;
      default:
        ASSERT_TRUE(wizard.WaitForPage(kFinishText));
        break;
    }
  }

  // Sends `message` as Windows does, to the window's thread; the answer, or
  // nothing when the window did not answer within 10 seconds.
  static std::optional<LRESULT> SendAsWindows(const Wizard& wizard, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutA(wizard.Window(), message, wParam, lParam, SMTO_NORMAL, 10000, &answer))
      return std::nullopt;
    return static_cast<LRESULT>(answer);
  }
};

TEST_P(SessionEndTest, LeavesOnlyTheEarlierPluginOrNone) {
  const SessionEndCase& c = GetParam();
  const std::string target = kHostFolder + kPlugin;
  if (c.earlier) WriteWholeFile(target, kEarlier);
  if (c.page != SessionEndPage::kWarning) InstallHost();
  const bool copy = c.page == SessionEndPage::kCopy;
  const std::vector<std::string> earlierOnly =
      c.earlier ? std::vector<std::string>{"Kelvmark.plgn"} : std::vector<std::string>{};
  {
    Wizard wizard("", copy ? LargeSetupExePath() : "");
    ASSERT_TRUE(wizard.Shown());
    ReachPage(wizard);
    if (HasFatalFailure()) return;

    const std::optional<LRESULT> mayEnd = SendAsWindows(wizard, WM_QUERYENDSESSION, 0, c.kind);
    ASSERT_TRUE(mayEnd.has_value()) << "no answer to WM_QUERYENDSESSION";
    EXPECT_EQ(*mayEnd != FALSE, !copy);
    EXPECT_EQ(wizard.Box(), nullptr) << "a box came up";
    if (copy) {
      // Refused, the copy goes on.
      const int percent = GaugePercent(wizard);
      EXPECT_TRUE(WaitUntil([&] { return GaugePercent(wizard) > percent; }));
    }
    switch (c.sequence) {
      case SessionEndSequence::kAgreed: {
        const std::optional<LRESULT> told = SendAsWindows(wizard, WM_ENDSESSION, TRUE, c.kind);
        EXPECT_TRUE(told.has_value()) << "no answer to WM_ENDSESSION";
        if (c.kind & ENDSESSION_CLOSEAPP) {
          // No session's end follows to end the process: the setup ends itself.
          const DWORD start = ::GetTickCount();
          EXPECT_EQ(wizard.WaitForQuietExit(), std::optional<DWORD>(0));
          const DWORD took = ::GetTickCount() - start;
          std::printf("the setup ended %lu ms after the Restart Manager's close\n", took);
          EXPECT_LT(took, 5000u) << "the setup did not end within 5 seconds of the close";
        }
        break;
      }
      case SessionEndSequence::kForcedThenToldFalse:
      case SessionEndSequence::kForcedThenNothing: {
        const DWORD start = ::GetTickCount();
        const std::optional<LRESULT> forced =
            SendAsWindows(wizard, WM_QUERYENDSESSION, 0, c.kind | ENDSESSION_CRITICAL);
        std::printf("the forced WM_QUERYENDSESSION answered in %lu ms\n", ::GetTickCount() - start);
        ASSERT_TRUE(forced.has_value()) << "no answer to the forced WM_QUERYENDSESSION";
        EXPECT_NE(*forced, FALSE) << "a forced end cannot be refused";
        // The process may be ended as soon as the window has answered.
        EXPECT_EQ(EntriesOf(kHostFolder), earlierOnly) << "the copy had not stopped when the window answered";
        EXPECT_EQ(wizard.Box(), nullptr) << "a box came up";
        if (c.sequence == SessionEndSequence::kForcedThenToldFalse) {
          EXPECT_TRUE(SendAsWindows(wizard, WM_ENDSESSION, FALSE, c.kind | ENDSESSION_CRITICAL).has_value())
              << "no answer to WM_ENDSESSION";
        }
        break;
      }
      case SessionEndSequence::kRefusedThenEnded:
        break;
      case SessionEndSequence::kRefusedThenCancelled:
        EXPECT_TRUE(SendAsWindows(wizard, WM_ENDSESSION, FALSE, c.kind).has_value()) << "no answer to WM_ENDSESSION";
        ASSERT_TRUE(wizard.WaitForPage(kFinishText)) << "the copy did not go on";
        wizard.Press(kIdBtnNext);
        EXPECT_EQ(wizard.WaitForQuietExit(), std::optional<DWORD>(0));
        ExpectInstalled(kHostFolder, ReadWholeFile(LargeSetupPayloadPath()));
        return;
    }
  }  // the wizard's process is ended here, as Windows ends it
  const bool finished = c.page == SessionEndPage::kFinish;
  EXPECT_EQ(EntriesOf(kHostFolder), finished ? std::vector<std::string>{"Kelvmark.plgn"} : earlierOnly);
  if (finished) {
    EXPECT_TRUE(ReadWholeFile(target) == Payload()) << "the plug-in file is not the whole payload";
  } else if (c.earlier) {
    EXPECT_EQ(ReadWholeFile(target), kEarlier);
  }
  // The plug-in in place is registered before the session ends.
  using Values = std::map<std::string, std::string>;
  EXPECT_EQ(PluginKeyValues(), finished ? CompletePluginKey(target) : Values());
}

INSTANTIATE_TEST_SUITE_P(
    PagesAndSequences, SessionEndTest,
    ::testing::Values(
        SessionEndCase{"ShutdownOnTheWelcomePage", SessionEndPage::kWelcome, 0, SessionEndSequence::kAgreed, true},
        SessionEndCase{"LogOffOnTheWelcomePage", SessionEndPage::kWelcome, ENDSESSION_LOGOFF,
                       SessionEndSequence::kAgreed, true},
        SessionEndCase{"ShutdownOnTheWarningPage", SessionEndPage::kWarning, 0, SessionEndSequence::kAgreed, true},
        SessionEndCase{"LogOffOnTheWarningPage", SessionEndPage::kWarning, ENDSESSION_LOGOFF,
                       SessionEndSequence::kAgreed, true},
        SessionEndCase{"ShutdownOnTheFinishPage", SessionEndPage::kFinish, 0, SessionEndSequence::kAgreed, true},
        SessionEndCase{"LogOffOnTheFinishPage", SessionEndPage::kFinish, ENDSESSION_LOGOFF, SessionEndSequence::kAgreed,
                       true},
        SessionEndCase{"ShutdownForcedDuringTheCopyThenToldFalse", SessionEndPage::kCopy, 0,
                       SessionEndSequence::kForcedThenToldFalse, true},
        SessionEndCase{"LogOffForcedDuringTheCopyThenToldFalse", SessionEndPage::kCopy, ENDSESSION_LOGOFF,
                       SessionEndSequence::kForcedThenToldFalse, false},
        SessionEndCase{"ShutdownForcedDuringTheCopyThenNothing", SessionEndPage::kCopy, 0,
                       SessionEndSequence::kForcedThenNothing, false},
        SessionEndCase{"LogOffForcedDuringTheCopyThenNothing", SessionEndPage::kCopy, ENDSESSION_LOGOFF,
                       SessionEndSequence::kForcedThenNothing, true},
        SessionEndCase{"ShutdownRefusedDuringTheCopyThenEnded", SessionEndPage::kCopy, 0,
                       SessionEndSequence::kRefusedThenEnded, true},
        SessionEndCase{"LogOffRefusedDuringTheCopyThenEnded", SessionEndPage::kCopy, ENDSESSION_LOGOFF,
                       SessionEndSequence::kRefusedThenEnded, false},
        SessionEndCase{"ShutdownRefusedDuringTheCopyThenCancelled", SessionEndPage::kCopy, 0,
                       SessionEndSequence::kRefusedThenCancelled, true},
        SessionEndCase{"RestartManagerCloseOnTheWelcomePage", SessionEndPage::kWelcome, ENDSESSION_CLOSEAPP,
                       SessionEndSequence::kAgreed, true},
        SessionEndCase{"RestartManagerCloseOnTheWarningPage", SessionEndPage::kWarning, ENDSESSION_CLOSEAPP,
                       SessionEndSequence::kAgreed, false},
        SessionEndCase{"RestartManagerCloseOnTheFinishPage", SessionEndPage::kFinish, ENDSESSION_CLOSEAPP,
                       SessionEndSequence::kAgreed, true},
        SessionEndCase{"RestartManagerCloseRefusedDuringTheCopyThenForced", SessionEndPage::kCopy, ENDSESSION_CLOSEAPP,
                       SessionEndSequence::kRefusedThenEnded, true}),
    [](const ::testing::TestParamInfo<SessionEndCase>& info) { return std::string(info.param.name); });

// Whether the session may end, by page and by the message's bits, each
// looked at alone: refused only during the copy, and then only when it is
// not forced, whatever else the bits say.
TEST(SessionMayEnd, IsRefusedOnlyDuringTheCopyAndNeverWhenForced) {
  struct Row {
    int page;
    LPARAM reason;
    bool mayEnd;
  };
  for (const Row& r : {Row{0, 0, true}, Row{1, ENDSESSION_LOGOFF, true}, Row{3, ENDSESSION_CLOSEAPP, true},
                       Row{2, 0, false}, Row{2, ENDSESSION_LOGOFF, false}, Row{2, ENDSESSION_CLOSEAPP, false},
                       Row{2, ENDSESSION_CRITICAL, true}, Row{2, ENDSESSION_LOGOFF | ENDSESSION_CRITICAL, true},
                       Row{2, ENDSESSION_CLOSEAPP | ENDSESSION_CRITICAL, true}}) {
    EXPECT_EQ(SessionMayEnd(r.page, r.reason), r.mayEnd) << "page " << r.page << ", reason " << std::hex << r.reason;
  }
}

// Sends `message` as Windows does, to the window's thread; the answer, or
// nothing when the window did not answer within 10 seconds. `took` gets how
// long the answer took.
std::optional<LRESULT> SendAsWindows(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD* took = nullptr) {
  const DWORD start = ::GetTickCount();
  DWORD_PTR answer = 0;
  const bool answered = ::SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 10000, &answer) != 0;
  if (took) *took = ::GetTickCount() - start;
  if (!answered) return std::nullopt;
  return static_cast<LRESULT>(answer);
}

// An earlier version of the plug-in, as a host holds it loaded (the sample
// plug-in under another name, built beside the tests).
std::string EarlierPluginModule() { return ReadWholeFile(TestsFolder() + "\\earlier.plgn"); }

// The question about the plug-in file in use, as the wizard asks it: the
// application's title as caption, the file and the programs the system names
// for it (the Restart Manager, asked here as the setup asks it), Retry the
// default button and Cancel beside it.
HWND ExpectInUseQuestion(const Wizard& wizard, const std::string& target) {
  HWND box = wizard.WaitForBox();
  EXPECT_NE(box, nullptr) << "no question came";
  if (!box) return nullptr;
  EXPECT_EQ(WindowText(box), "Install");
  EXPECT_EQ(MessageBoxText(box), FileInUseQuestion(target.c_str(), ProgramsUsingFile(target.c_str())).c_str());
  EXPECT_EQ(::GetWindowLongA(::GetDlgItem(box, IDRETRY), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_NE(::GetDlgItem(box, IDCANCEL), nullptr);
  // What the user sees, the box over the wizard, for the documentation (when
  // the run keeps screenshots).
  if (const std::string folder = FolderFromEnvironment("KELVARA_SCREENSHOTS"); !folder.empty()) {
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::Sleep(300);
    SaveBitmap(CaptureFromScreen(wizard.Window()), folder + "\\file-in-use.bmp");
  }
  return box;
}

// The question's text names the programs the system names, or the host.
TEST(FileInUseQuestionText, NamesTheProgramsOrElseTheHost) {
  const char* file = "C:\\Program Files\\Brisvale\\Kelvmark.plgn";
  const std::string lead = "The plug-in file \"C:\\Program Files\\Brisvale\\Kelvmark.plgn\" is in use";
  const std::string tail = ", then click Retry to continue or Cancel to quit from Setup program.";
  fw::TStringList none;
  fw::TStringList one;
  one.Add("Brisvale 1.60");
  fw::TStringList several;
  several.Add("Brisvale 1.60");
  several.Add("Notepad");
  EXPECT_EQ(FileInUseQuestion(file, none).c_str(), lead + ".\r\n\r\nPlease close \"Brisvale\"" + tail);
  EXPECT_EQ(FileInUseQuestion(file, one).c_str(),
            lead + " by \"Brisvale 1.60\".\r\n\r\nPlease close \"Brisvale 1.60\"" + tail);
  EXPECT_EQ(FileInUseQuestion(file, several).c_str(),
            lead + " by these programs:\r\n\r\nBrisvale 1.60\r\nNotepad\r\n\r\nPlease close them" + tail);
}

// The identity of a file on its volume; 0 when it cannot be read.
ULONGLONG FileIdentity(const std::string& path) {
  fw::UniqueFile file(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.Get(), &info)) return 0;
  return (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

ULONGLONG FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The host runs while the plug-in is installed: another program holds the
// earlier plug-in file, from before Next or from midway through the copy of
// 128 MiB (so that only putting the written file in place is refused). The
// wizard asks to close it and offers Retry and Cancel. Retry once the holder
// has ended installs (without writing again where the file was written);
// Retry while it holds asks again; Cancel (Escape) leaves the earlier plug-in
// byte for byte, nothing else, and no key.
enum class InUseMoment { kBeforeNext, kDuringTheCopy };
enum class InUseAnswer { kRetryOnceFree, kRetryWhileHeldThenCancel, kCancel };

struct InUseCase {
  const char* name;
  HoldKind hold;
  InUseMoment moment;
  InUseAnswer answer;
};

class FileInUseTest : public FaultTest, public ::testing::WithParamInterface<InUseCase> {};

TEST_P(FileInUseTest, IsAQuestionThatRetriesOrLeavesTheEarlierPlugin) {
  const InUseCase& c = GetParam();
  const std::string target = kHostFolder + kPlugin;
  const std::string earlier = EarlierPluginModule();
  ASSERT_FALSE(earlier.empty());
  WriteWholeFile(target, earlier);
  InstallHost();
  const bool during = c.moment == InUseMoment::kDuringTheCopy;
  const std::string payload = ReadWholeFile(during ? LargeSetupPayloadPath() : WinePath(KELVARA_SETUP_PAYLOAD));

  Wizard wizard("", during ? LargeSetupExePath() : "");
  ASSERT_TRUE(wizard.Shown());
  std::optional<FileHolder> holder;
  if (!during) {
    holder.emplace(target, c.hold);
    ASSERT_TRUE(holder->Holding());
    wizard.Press(kIdBtnNext);
  } else {
    FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
    ASSERT_TRUE(worker.IsHeld());
    worker.Release();
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(WaitUntil([&] { return GaugePercent(wizard) >= 5; }));
    worker.Hold();
    holder.emplace(target, c.hold);
    ASSERT_TRUE(holder->Holding());
  }
  HWND question = ExpectInUseQuestion(wizard, target);
  ASSERT_NE(question, nullptr);
  if (during) {
    // Written whole beside the target; only its putting in place waits.
    EXPECT_EQ(FileSize(kHostFolder + kTemporary), payload.size());
  }
  const ULONGLONG written = FileIdentity(kHostFolder + kTemporary);

  switch (c.answer) {
    case InUseAnswer::kRetryOnceFree:
      holder->Release();
      Answer(question, IDRETRY);
      ASSERT_TRUE(wizard.WaitForPage(kFinishText));
      wizard.Press(kIdBtnNext);
      EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
      ExpectInstalled(kHostFolder, payload);
      return;
    case InUseAnswer::kRetryWhileHeldThenCancel:
      Answer(question, IDRETRY);
      ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
      question = ExpectInUseQuestion(wizard, target);
      ASSERT_NE(question, nullptr);
      if (during) {
        EXPECT_EQ(FileIdentity(kHostFolder + kTemporary), written) << "the file was written again";
      }
      [[fallthrough]];
    case InUseAnswer::kCancel:
      PressKey(question, VK_ESCAPE);
      EXPECT_EQ(wizard.WaitForQuietExit(question), 0u);
      break;
  }
  holder->Release();
  EXPECT_EQ(EntriesOf(kHostFolder), std::vector<std::string>{"Kelvmark.plgn"});
  EXPECT_TRUE(ReadWholeFile(target) == earlier) << "the earlier plug-in changed";
  EXPECT_TRUE(PluginKeyValues().empty());
}

INSTANTIATE_TEST_SUITE_P(
    HoldsMomentsAnswers, FileInUseTest,
    ::testing::Values(InUseCase{"OpenBeforeNextRetryOnceFree", HoldKind::kOpenWithoutSharing, InUseMoment::kBeforeNext,
                                InUseAnswer::kRetryOnceFree},
                      InUseCase{"OpenBeforeNextRetryWhileHeld", HoldKind::kOpenWithoutSharing, InUseMoment::kBeforeNext,
                                InUseAnswer::kRetryWhileHeldThenCancel},
                      InUseCase{"OpenBeforeNextCancel", HoldKind::kOpenWithoutSharing, InUseMoment::kBeforeNext,
                                InUseAnswer::kCancel},
                      InUseCase{"OpenDuringTheCopyRetryOnceFree", HoldKind::kOpenWithoutSharing,
                                InUseMoment::kDuringTheCopy, InUseAnswer::kRetryOnceFree},
                      InUseCase{"OpenDuringTheCopyRetryWhileHeld", HoldKind::kOpenWithoutSharing,
                                InUseMoment::kDuringTheCopy, InUseAnswer::kRetryWhileHeldThenCancel},
                      InUseCase{"OpenDuringTheCopyCancel", HoldKind::kOpenWithoutSharing, InUseMoment::kDuringTheCopy,
                                InUseAnswer::kCancel},
                      InUseCase{"LoadedBeforeNextRetryOnceFree", HoldKind::kLoadedAsModule, InUseMoment::kBeforeNext,
                                InUseAnswer::kRetryOnceFree},
                      InUseCase{"LoadedBeforeNextRetryWhileHeld", HoldKind::kLoadedAsModule, InUseMoment::kBeforeNext,
                                InUseAnswer::kRetryWhileHeldThenCancel},
                      InUseCase{"LoadedBeforeNextCancel", HoldKind::kLoadedAsModule, InUseMoment::kBeforeNext,
                                InUseAnswer::kCancel},
                      InUseCase{"LoadedDuringTheCopyRetryOnceFree", HoldKind::kLoadedAsModule,
                                InUseMoment::kDuringTheCopy, InUseAnswer::kRetryOnceFree},
                      InUseCase{"LoadedDuringTheCopyRetryWhileHeld", HoldKind::kLoadedAsModule,
                                InUseMoment::kDuringTheCopy, InUseAnswer::kRetryWhileHeldThenCancel},
                      InUseCase{"LoadedDuringTheCopyCancel", HoldKind::kLoadedAsModule, InUseMoment::kDuringTheCopy,
                                InUseAnswer::kCancel}),
    [](const ::testing::TestParamInfo<InUseCase>& info) { return std::string(info.param.name); });

// A host folder that another program holds without sharing at Next is in use:
// the question names it and offers Retry and Cancel. Retry once it is free
// installs; Retry while it is held asks again; Cancel writes nothing.
struct FolderInUseCase {
  const char* name;
  InUseAnswer answer;
};

class FolderInUseTest : public FaultTest, public ::testing::WithParamInterface<FolderInUseCase> {};

TEST_P(FolderInUseTest, IsAQuestionThatRetriesOrWritesNothing) {
  InstallHost();
  FileHolder holder(kHostFolder, HoldKind::kFolderWithoutSharing);
  ASSERT_TRUE(holder.Holding());
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  auto expectQuestion = [&] {
    HWND box = wizard.WaitForBox();
    EXPECT_NE(box, nullptr) << "no question came";
    if (!box) return box;
    EXPECT_EQ(WindowText(box), "Install");
    EXPECT_EQ(MessageBoxText(box), FolderInUseQuestion(kHostFolder.c_str()).c_str());
    EXPECT_EQ(::GetWindowLongA(::GetDlgItem(box, IDRETRY), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_NE(::GetDlgItem(box, IDCANCEL), nullptr);
    return box;
  };
  HWND question = expectQuestion();
  ASSERT_NE(question, nullptr);
  switch (GetParam().answer) {
    case InUseAnswer::kRetryOnceFree:
      holder.Release();
      Answer(question, IDRETRY);
      ASSERT_TRUE(wizard.WaitForPage(kFinishText));
      wizard.Press(kIdBtnNext);
      EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
      ExpectInstalled(kHostFolder, Payload());
      return;
    case InUseAnswer::kRetryWhileHeldThenCancel:
      Answer(question, IDRETRY);
      ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
      question = expectQuestion();
      ASSERT_NE(question, nullptr);
      [[fallthrough]];
    case InUseAnswer::kCancel:
      PressKey(question, VK_ESCAPE);
      EXPECT_EQ(wizard.WaitForQuietExit(question), 0u);
      break;
  }
  holder.Release();
  EXPECT_TRUE(EntriesOf(kHostFolder).empty());
  EXPECT_TRUE(PluginKeyValues().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, FolderInUseTest,
                         ::testing::Values(FolderInUseCase{"RetryOnceFree", InUseAnswer::kRetryOnceFree},
                                           FolderInUseCase{"RetryWhileHeld", InUseAnswer::kRetryWhileHeldThenCancel},
                                           FolderInUseCase{"Cancel", InUseAnswer::kCancel}),
                         [](const ::testing::TestParamInfo<FolderInUseCase>& info) {
                           return std::string(info.param.name);
                         });

// A file whose deletion is pending (a scanner holds a file just deleted): at
// the plug-in's name it is in use, asked about, and Retry once it is gone
// installs; at the temporary name, the copy takes the next name and installs.
TEST_F(FaultTest, AFilePendingDeletionIsInUseAtTheTargetAndGivesWayAtTheTemporaryName) {
  const std::string payload = Payload();
  {
    SCOPED_TRACE("at the plug-in's name");
    const std::string target = kHostFolder + kPlugin;
    WriteWholeFile(target, kEarlier);
    InstallHost();
    FileHolder holder(target, HoldKind::kPendingDeletion);
    ASSERT_TRUE(holder.Holding());
    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    HWND question = ExpectInUseQuestion(wizard, target);
    ASSERT_NE(question, nullptr);
    holder.Release();
    Answer(question, IDRETRY);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
    ExpectInstalled(kHostFolder, payload);
  }
  ResetMachine(kHostFolder, kHostRoot);
  {
    SCOPED_TRACE("at the temporary name");
    WriteWholeFile(kHostFolder + kTemporary, "left by a scanner");
    InstallHost();
    FileHolder holder(kHostFolder + kTemporary, HoldKind::kPendingDeletion);
    ASSERT_TRUE(holder.Holding());
    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText)) << wizard.PageText();
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
    holder.Release();
    ExpectInstalled(kHostFolder, payload);
  }
}

// A program that has the earlier plug-in open for its attributes alone
// (sharing everything, as an indexer or a scanner does): the check and the
// look before the copy cannot see it, and only the rename can. Windows 10
// 1709 and later replace the file with the POSIX rename; where the system
// has only the classic rename (Wine, FAT, older Windows) the rename is
// refused for the open handle and the question comes, the written file kept
// whole beside the target until the answer. Never a plain failure.
TEST_F(FaultTest, APluginOpenForItsAttributesAloneIsReplacedOrAskedAbout) {
  const std::string target = kHostFolder + kPlugin;
  const std::string payload = Payload();
  WriteWholeFile(target, kEarlier);
  InstallHost();
  FileHolder holder(target, HoldKind::kAttributesOnly);
  ASSERT_TRUE(holder.Holding());
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = wizard.Box()) != nullptr || wizard.PageText() == kFinishText; }, 60000));
  if (box) {
    std::printf("the rename was refused for the open handle: the question came\n");
    HWND question = ExpectInUseQuestion(wizard, target);
    ASSERT_EQ(question, box);
    EXPECT_EQ(FileSize(kHostFolder + kTemporary), payload.size()) << "the written file was not kept whole";
    EXPECT_EQ(ReadWholeFile(target), kEarlier);
    holder.Release();
    Answer(question, IDRETRY);
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
  } else {
    std::printf("the plug-in was replaced while open (the POSIX rename)\n");
  }
  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
  holder.Release();
  ExpectInstalled(kHostFolder, payload);
}

// A host folder held without sharing at Next and swapped for a link while
// the question is up is refused at the Retry, as a link others can change.
TEST_F(FaultTest, AHostFolderHeldAtNextAndSwappedForALinkIsRefusedAtTheRetry) {
  const std::string fixture = FixtureFolder("KELVARA_PLANTED_LINKS");
  const std::string swap = fixture + "\\held-at-next";
  const std::string outside = fixture + "\\outside-folder-swap";
  const std::string otherPlugin = ReadWholeFile(outside + kPlugin);
  InstallHost(swap + "\\host");
  FileHolder holder(swap + "\\host", HoldKind::kFolderWithoutSharing);
  ASSERT_TRUE(holder.Holding());
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  HWND question = wizard.WaitForBox();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(MessageBoxText(question), FolderInUseQuestion((swap + "\\host").c_str()).c_str());
  ASSERT_NO_FATAL_FAILURE(HaveTheWatcherChange(swap + "\\request", swap + "\\done"));
  holder.Release();
  Answer(question, IDRETRY);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
  ExpectBox(wizard, "Install", kLinkRefusedText);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_TRUE(PluginKeyValues().empty());
  EXPECT_EQ(ReadWholeFile(outside + kPlugin), otherPlugin);
  EXPECT_EQ(EntriesOf(outside), std::vector<std::string>{"Kelvmark.plgn"});
  EXPECT_TRUE(EntriesOf(swap + "\\host-moved").empty());
}

// A close from outside (a task manager's End task: WM_CLOSE, then Yes to the
// question), a session's end (WM_QUERYENDSESSION refused, then asked again
// with ENDSESSION_CRITICAL, then the process ended as Windows ends it) or a
// kill while a box of the copy is up, the error box of a full disk or the
// question about the file in use (after the copy: with the written file
// waiting for its rename): the window answers at once, the setup ends
// within seconds after a close, and nothing
// is left but the earlier plug-in.
// (No box: the close or the session's end during the copy itself, for the
// times. The question comes before Next, or after a 128 MiB copy was written,
// when only its putting in place is refused.)
enum class CopyBoxKind { kNone, kFullDiskError, kFileInUse, kFileInUseAfterTheCopy };
enum class CopyBoxEnd { kClose, kSessionEnd, kKill };

struct CopyBoxCase {
  const char* name;
  CopyBoxKind box;
  CopyBoxEnd end;
};

class EndBeneathACopyBoxTest : public FaultTest, public ::testing::WithParamInterface<CopyBoxCase> {};

TEST_P(EndBeneathACopyBoxTest, EndsTheSetupAndLeavesTheEarlierPlugin) {
  const CopyBoxCase& c = GetParam();
  std::string host = kHostFolder;
  std::string earlier = kEarlier;
  if (c.box == CopyBoxKind::kFullDiskError) {
    const char* mounted = std::getenv("KELVARA_SMALL_DISK");
    ASSERT_NE(mounted, nullptr) << "run through ctest, which mounts the small disk";
    host = WinePath(mounted) + "\\host";
    RemoveFolder(host);
    ASSERT_TRUE(::CreateDirectoryA(host.c_str(), nullptr));
  } else {
    earlier = EarlierPluginModule();
  }
  const std::string target = host + kPlugin;
  WriteWholeFile(target, earlier);
  InstallHost(host);
  std::optional<FileHolder> holder;
  if (c.box == CopyBoxKind::kFileInUse) holder.emplace(target, HoldKind::kOpenWithoutSharing);

  const bool large = c.box == CopyBoxKind::kNone || c.box == CopyBoxKind::kFileInUseAfterTheCopy;
  Wizard wizard("", large ? LargeSetupExePath() : "");
  ASSERT_TRUE(wizard.Shown());
  std::optional<FrozenWorker> worker;
  worker.emplace(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  ASSERT_TRUE(worker->IsHeld());
  worker->Release();
  wizard.Press(kIdBtnNext);
  if (large) {
    ASSERT_TRUE(WaitUntil([&] { return GaugePercent(wizard) >= 5; }));
  }
  if (c.box == CopyBoxKind::kFileInUseAfterTheCopy) {
    worker->Hold();
    holder.emplace(target, HoldKind::kOpenWithoutSharing);
    worker->Release();
  }
  HWND box = nullptr;
  if (c.box != CopyBoxKind::kNone) {
    box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), c.box == CopyBoxKind::kFullDiskError ? "WRITE TO FILE: Error " : "Install");
  }
  if (c.box == CopyBoxKind::kFileInUseAfterTheCopy) {
    EXPECT_EQ(EntriesOf(host), (std::vector<std::string>{"Kelvmark.plgn", "Kelvmark.plg~"}))
        << "the question came before the copy was written";
  }

  DWORD took = 0;
  const DWORD start = ::GetTickCount();
  if (c.end == CopyBoxEnd::kClose) {
    ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
    HWND question = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      question = FindTopLevel("#32770", wizard.ProcessId(), 0, box);
      return question && WindowText(question) == "Confirmation";
    }));
    Answer(question, IDYES);
  } else if (c.end == CopyBoxEnd::kKill) {
    // The unfinished file, written whole or cut short, goes with the process.
    wizard.EndProcess();
  } else {
    // Refused, then forced: asked again with ENDSESSION_CRITICAL.
    const std::optional<LRESULT> mayEnd = SendAsWindows(wizard.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    ASSERT_TRUE(mayEnd.has_value()) << "no answer to WM_QUERYENDSESSION";
    EXPECT_EQ(*mayEnd, FALSE) << "the copy has not ended";
    const std::optional<LRESULT> forced =
        SendAsWindows(wizard.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF | ENDSESSION_CRITICAL, &took);
    ASSERT_TRUE(forced.has_value()) << "no answer to the forced WM_QUERYENDSESSION";
    EXPECT_NE(*forced, FALSE) << "a forced end cannot be refused";
    std::printf("the forced WM_QUERYENDSESSION answered in %lu ms\n", took);
    // Windows may end the process as soon as the window has answered. With
    // no box the copy has stopped by then, its file removed; beneath one,
    // the box is ended and the worker removes its file as it goes on, or the
    // file goes with the process (below).
    if (c.box == CopyBoxKind::kNone) {
      EXPECT_EQ(EntriesOf(host), std::vector<std::string>{"Kelvmark.plgn"});
    }
  }
  if (c.end == CopyBoxEnd::kClose) {
    EXPECT_EQ(wizard.WaitForExit(10000), std::optional<DWORD>(0)) << "the setup did not end";
    std::printf("the setup ended %lu ms after Yes to the close question\n", ::GetTickCount() - start);
  }

  wizard.EndProcess();
  if (holder) holder->Release();
  EXPECT_EQ(EntriesOf(host), std::vector<std::string>{"Kelvmark.plgn"});
  EXPECT_TRUE(ReadWholeFile(target) == earlier) << "the earlier plug-in changed";
  EXPECT_TRUE(PluginKeyValues().empty());
  if (c.box == CopyBoxKind::kFullDiskError) RemoveFolder(host);
}

INSTANTIATE_TEST_SUITE_P(
    BoxesAndEnds, EndBeneathACopyBoxTest,
    ::testing::Values(
        CopyBoxCase{"CloseDuringTheCopy", CopyBoxKind::kNone, CopyBoxEnd::kClose},
        CopyBoxCase{"SessionEndDuringTheCopy", CopyBoxKind::kNone, CopyBoxEnd::kSessionEnd},
        CopyBoxCase{"CloseBeneathTheFullDisksError", CopyBoxKind::kFullDiskError, CopyBoxEnd::kClose},
        CopyBoxCase{"SessionEndBeneathTheFullDisksError", CopyBoxKind::kFullDiskError, CopyBoxEnd::kSessionEnd},
        CopyBoxCase{"CloseBeneathTheInUseQuestion", CopyBoxKind::kFileInUse, CopyBoxEnd::kClose},
        CopyBoxCase{"SessionEndBeneathTheInUseQuestion", CopyBoxKind::kFileInUse, CopyBoxEnd::kSessionEnd},
        CopyBoxCase{"CloseBeneathTheInUseQuestionAfterTheCopy", CopyBoxKind::kFileInUseAfterTheCopy,
                    CopyBoxEnd::kClose},
        CopyBoxCase{"SessionEndBeneathTheInUseQuestionAfterTheCopy", CopyBoxKind::kFileInUseAfterTheCopy,
                    CopyBoxEnd::kSessionEnd},
        CopyBoxCase{"KillBeneathTheFullDisksError", CopyBoxKind::kFullDiskError, CopyBoxEnd::kKill},
        CopyBoxCase{"KillBeneathTheInUseQuestionAfterTheCopy", CopyBoxKind::kFileInUseAfterTheCopy, CopyBoxEnd::kKill}),
    [](const ::testing::TestParamInfo<CopyBoxCase>& info) { return std::string(info.param.name); });

// A close answered Yes, the session's end (refused, then forced) or a kill
// that comes once the last chunk has been written (the gauge at 100 %), while
// the file is flushed and before it is put in place: nothing is put in place.
// The earlier plug-in stays byte for byte (or there is none), nothing of ours
// is left beside it, no key.
enum class LastChunkEnd { kClose, kSessionEnd, kKill };

struct LastChunkCase {
  const char* name;
  LastChunkEnd end;
  bool earlier;
};

class StopAfterTheLastChunkTest : public FaultTest, public ::testing::WithParamInterface<LastChunkCase> {
 protected:
  // Starts the 128 MiB copy and holds the worker as soon as the gauge shows
  // the last chunk's report, before the file is put in place. False when the
  // worker had put it in place before it could be held (the wizard is then
  // ended): the run says nothing and is made again.
  bool HoldAfterTheLastChunk(Wizard& wizard, std::optional<FrozenWorker>& worker, const std::string& earlier) {
    worker.emplace(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
    EXPECT_TRUE(worker->IsHeld());
    worker->Release();
    wizard.Press(kIdBtnNext);
    const DWORD start = ::GetTickCount();
    while (GaugePercent(wizard) < 100 && ::GetTickCount() - start < 60000) {
    }
    worker->Hold();
    EXPECT_EQ(GaugePercent(wizard), 100);
    const std::string target = kHostFolder + kPlugin;
    const bool inTime =
        Exists(kHostFolder + kTemporary) && (GetParam().earlier ? ReadWholeFile(target) == earlier : !Exists(target));
    if (!inTime) {
      worker->Release();
      wizard.EndProcess();
    }
    return inTime;
  }
};

TEST_P(StopAfterTheLastChunkTest, PutsNothingInPlace) {
  const LastChunkCase& c = GetParam();
  const std::string target = kHostFolder + kPlugin;
  const std::string earlier = c.earlier ? EarlierPluginModule() : "";
  for (int attempt = 1;; ++attempt) {
    ASSERT_LE(attempt, 5) << "the worker could not be held between its last report and the rename";
    ResetMachine(kHostFolder, kHostRoot);
    if (c.earlier) WriteWholeFile(target, earlier);
    InstallHost();
    Wizard wizard("", LargeSetupExePath());
    ASSERT_TRUE(wizard.Shown());
    std::optional<FrozenWorker> worker;
    if (!HoldAfterTheLastChunk(wizard, worker, earlier)) continue;
    ASSERT_FALSE(HasFailure());
    std::printf("held after the last chunk in attempt %d\n", attempt);

    if (c.end == LastChunkEnd::kKill) {
      wizard.EndProcess();
    } else if (c.end == LastChunkEnd::kClose) {
      ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
      HWND question = wizard.WaitForBox();
      ASSERT_NE(question, nullptr);
      EXPECT_EQ(WindowText(question), "Confirmation");
      Answer(question, IDYES);
      ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question); }));
      worker->Release();
      EXPECT_EQ(wizard.WaitForExit(), std::optional<DWORD>(0));
    } else {
      const std::optional<LRESULT> mayEnd = SendAsWindows(wizard.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      ASSERT_TRUE(mayEnd.has_value()) << "no answer to WM_QUERYENDSESSION";
      EXPECT_EQ(*mayEnd, FALSE) << "the copy has not ended";
      // The window waits in the forced question for the held worker: sent
      // from another thread, and the worker let go once the window is in
      // there. Meanwhile the window still answers what is sent to it.
      std::optional<LRESULT> forced;
      std::atomic<bool> answered{false};
      std::thread session([&] {
        forced = SendAsWindows(wizard.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF | ENDSESSION_CRITICAL);
        answered = true;
      });
      ::Sleep(1000);
      DWORD_PTR unused = 0;
      EXPECT_TRUE(::SendMessageTimeoutA(wizard.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 3000, &unused))
          << "the window did not answer while it waited for the worker";
      EXPECT_FALSE(answered) << "the forced question was answered before the worker had stopped";
      worker->Release();
      session.join();
      ASSERT_TRUE(forced.has_value()) << "no answer to the forced WM_QUERYENDSESSION";
      EXPECT_NE(*forced, FALSE) << "a forced end cannot be refused";
      wizard.EndProcess();
    }
    break;
  }
  EXPECT_EQ(EntriesOf(kHostFolder), c.earlier ? std::vector<std::string>{"Kelvmark.plgn"} : std::vector<std::string>{});
  if (c.earlier) {
    EXPECT_TRUE(ReadWholeFile(target) == earlier) << "the earlier plug-in changed";
  }
  EXPECT_TRUE(PluginKeyValues().empty());
}

INSTANTIATE_TEST_SUITE_P(EndsAndEarlierPlugins, StopAfterTheLastChunkTest,
                         ::testing::Values(LastChunkCase{"CloseWithEarlier", LastChunkEnd::kClose, true},
                                           LastChunkCase{"CloseWithoutEarlier", LastChunkEnd::kClose, false},
                                           LastChunkCase{"SessionEndWithEarlier", LastChunkEnd::kSessionEnd, true},
                                           LastChunkCase{"SessionEndWithoutEarlier", LastChunkEnd::kSessionEnd, false},
                                           LastChunkCase{"KillWithEarlier", LastChunkEnd::kKill, true},
                                           LastChunkCase{"KillWithoutEarlier", LastChunkEnd::kKill, false}),
                         [](const ::testing::TestParamInfo<LastChunkCase>& info) {
                           return std::string(info.param.name);
                         });

// A host folder whose name the system's code page cannot hold ("Brisvale Ωα"
// where Ω and α are no characters of it): read as 8-bit text it is "Brisvale
// Oa", another folder's name. The check refuses it as a registry error, before
// anything is written, also where that other folder exists; the wizard stays
// on the welcome page.
class HostFolderOutsideTheCodePageTest : public FaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HostFolderOutsideTheCodePageTest, IsAnErrorBeforeAnythingIsWritten) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the names are for code page 1252, this is " << ::GetACP();
  const std::wstring stored = L"C:\\KelvaraFaultHost\\Brisvale \u03a9\u03b1";
  const std::string lookAlike = kHostRoot + "\\Brisvale Oa";
  RemoveFolder(lookAlike);  // what an earlier run may have left
  ::RemoveDirectoryW(stored.c_str());
  ASSERT_TRUE(::CreateDirectoryW(stored.c_str(), nullptr));
  if (GetParam()) {
    ASSERT_TRUE(::CreateDirectoryA(lookAlike.c_str(), nullptr));
  }
  InstallHost();
  ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brisvale",
                              L"SourceDirectory", REG_SZ, stored.c_str(),
                              static_cast<DWORD>((stored.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  {
    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(kIdBtnNext);
    std::string reason = ShowSystemError(false, ERROR_NO_UNICODE_TRANSLATION, "", "");
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    ExpectBox(wizard, "Install", "Failed to get data for 'SourceDirectory': " + reason);
    EXPECT_EQ(wizard.PageText(), kWelcomeText);
  }
  // Each folder, still empty, can be removed.
  EXPECT_TRUE(::RemoveDirectoryW(stored.c_str())) << "something was written in the host's folder";
  if (GetParam()) {
    EXPECT_TRUE(::RemoveDirectoryA(lookAlike.c_str())) << "something was written in the look-alike folder";
  }
  EXPECT_TRUE(PluginKeyValues().empty());
}

INSTANTIATE_TEST_SUITE_P(LookAlikeFolder, HostFolderOutsideTheCodePageTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Present" : "Absent");
                         });

// Each failure that ends a step of the page flow, as the user sees it: the
// default handler's box (the failure's text with the period rule, the
// application's title as caption, the stop icon), then the window on the page
// where the step began, answering, its buttons as they were; a refused
// registration may be tried again with Finish. A version that cannot be read
// is no failure: it counts as 0, and the warning page shows without a box.
// (The plug-in key is refused by making its parent key volatile: Windows
// makes no lasting key under a volatile one, ERROR_CHILD_MUST_BE_VOLATILE.)
enum class StepFault { kRegistrationRefused, kFolderOfAnotherType, kFolderOutsideTheCodePage, kUnreadableVersion };

struct StepFaultCase {
  const char* name;
  StepFault fault;
};

class StepFailureTest : public FaultTest, public ::testing::WithParamInterface<StepFaultCase> {
 protected:
  static constexpr const char* kPluginsKey = "Software\\Quillmere\\BrsVl\\Plugins";

  // The system's reason for a name outside the code page, as the check gives it.
  static std::string NotInCodePageReason() {
    std::string reason = ShowSystemError(false, ERROR_NO_UNICODE_TRANSLATION, "", "");
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason;
  }
};

TEST_P(StepFailureTest, ShowsTheDefaultHandlersBoxAndTheWindowStaysOnItsPage) {
  const StepFault fault = GetParam().fault;
  const std::wstring outside = L"C:\\KelvaraFaultHost\\Brisvale \u03a9\u03b1";
  std::string text;
  switch (fault) {
    case StepFault::kRegistrationRefused: {
      InstallHost();
      HKEY plugins = nullptr;
      ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPluginsKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &plugins, nullptr),
                ERROR_SUCCESS);
      ::RegCloseKey(plugins);
      text = "Failed to set data for 'SourceFile1'";
      break;
    }
    case StepFault::kFolderOfAnotherType:
      InstallHost(kHostFolder, REG_DWORD);
      text = "Invalid data type for 'SourceDirectory'";
      break;
    case StepFault::kFolderOutsideTheCodePage:
      if (::GetACP() != 1252) GTEST_SKIP() << "the name is for code page 1252, this is " << ::GetACP();
      ::RemoveDirectoryW(outside.c_str());
      ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
      InstallHost();
      ASSERT_EQ(
          ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brisvale",
                            L"SourceDirectory", REG_SZ, outside.c_str(),
                            static_cast<DWORD>((outside.size() + 1) * sizeof(wchar_t))),
          ERROR_SUCCESS);
      text = "Failed to get data for 'SourceDirectory': " + NotInCodePageReason();
      break;
    case StepFault::kUnreadableVersion:
      InstallHost();
      ASSERT_EQ(
          ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, "Software\\Quillmere\\brsvl\\MainProgram", "VersionHi", REG_SZ, "1", 2),
          ERROR_SUCCESS);
      break;
  }

  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  wizard.Press(kIdBtnNext);
  if (fault == StepFault::kUnreadableVersion) {
    ASSERT_TRUE(wizard.WaitForPage(kWarningText));
    EXPECT_EQ(wizard.Box(), nullptr);
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
    EXPECT_TRUE(EntriesOf(kHostFolder).empty());
    EXPECT_TRUE(PluginKeyValues().empty());
    return;
  }
  const bool finish = fault == StepFault::kRegistrationRefused;
  if (finish) {
    ASSERT_TRUE(wizard.WaitForPage(kFinishText));
    wizard.Press(kIdBtnNext);
  }
  // Twice where the step may be taken again: the same box each time.
  for (int time = 0; time < (finish ? 2 : 1); ++time) {
    SCOPED_TRACE(time);
    if (time > 0) wizard.Press(kIdBtnNext);
    HWND box = wizard.WaitForBox();
    ASSERT_NE(box, nullptr) << "no box came";
    EXPECT_EQ(WindowText(box), "Install");
    EXPECT_EQ(MessageBoxText(box), text);
    // Read from the screen once the box has drawn itself.
    EXPECT_TRUE(WaitUntil([&] { return ShownMessageBoxIcon(box) == IDI_HAND; }))
        << "not the stop icon: " << DescribeShownIcon(box);
    std::printf("box: \"%s\" captioned \"%s\"\n", MessageBoxText(box).c_str(), WindowText(box).c_str());
    Answer(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
    EXPECT_FALSE(wizard.WaitForExit(300).has_value()) << "the setup ended";
    EXPECT_TRUE(wizard.Responds());
    EXPECT_EQ(wizard.PageText(), finish ? kFinishText : kWelcomeText);
    EXPECT_EQ(WindowText(wizard.Control(kIdBtnNext)), finish ? "Finish" : "&Next");
    EXPECT_TRUE(wizard.IsEnabled(kIdBtnNext));
    EXPECT_EQ(wizard.IsEnabled(kIdBtnCancel), !finish);
  }
  if (finish) {
    // Once the key can be made, Finish registers the plug-in and ends.
    ASSERT_EQ(::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPluginsKey), ERROR_SUCCESS);
    wizard.Press(kIdBtnNext);
    EXPECT_EQ(wizard.WaitForExit(), 0u);
    ExpectInstalled(kHostFolder, Payload());
    return;
  }
  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  HWND question = wizard.WaitForBox();
  ASSERT_NE(question, nullptr);
  Answer(question, IDYES);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
  EXPECT_TRUE(EntriesOf(kHostFolder).empty());
  EXPECT_TRUE(PluginKeyValues().empty());
  if (fault == StepFault::kFolderOutsideTheCodePage) {
    EXPECT_TRUE(::RemoveDirectoryW(outside.c_str())) << "something was written in the host's folder";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StepFailureTest,
    ::testing::Values(StepFaultCase{"RegistrationRefusedAtTheFirstValue", StepFault::kRegistrationRefused},
                      StepFaultCase{"FolderValueOfAnotherType", StepFault::kFolderOfAnotherType},
                      StepFaultCase{"FolderOutsideTheCodePage", StepFault::kFolderOutsideTheCodePage},
                      StepFaultCase{"UnreadableVersion", StepFault::kUnreadableVersion}),
    [](const ::testing::TestParamInfo<StepFaultCase>& info) { return std::string(info.param.name); });

// Stored in a folder whose name lies outside the system's code page, and
// needing to relaunch: the relaunched copy shows the wizard.
TEST_F(FaultTest, ARelaunchWorksFromAFolderOutsideTheCodePage) {
  const std::wstring folder = L"C:\\KelvaraFaultHost\\\x0417\x0430\x0433\x0440\x0443\x0437\x043A\x0438";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const HandOverFromFolder run = StartCopyThatHandsOver(folder);
  EXPECT_NE(run.wizard, nullptr) << "no relaunched copy showed a wizard";
  EXPECT_EQ(run.firstExitCode, static_cast<DWORD>(ExitCode::kHandedOver));
  EndStraySetups();
  ::RemoveDirectoryW(folder.c_str());
}

// A second start while a relaunched copy's wizard is open: no relaunch (a
// chain of them came before), the open wizard in front, and an exit code of its own.
TEST_F(FaultTest, ASecondStartWhileAWizardIsOpenBringsItForwardAndEnds) {
  LeftoverProbeFolder probe;
  InstallerProcess first = InstallerProcess::Start();
  HWND wizard = WaitForWindow([&] { return FindTopLevel("TfrmInstall", 0, first.Id()); });
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(first.WaitForExit(20000), static_cast<DWORD>(ExitCode::kHandedOver));
  ASSERT_EQ(SetupProcessIds().size(), 1u);

  InstallerProcess second = InstallerProcess::Start();
  EXPECT_EQ(second.WaitForExit(20000), static_cast<DWORD>(ExitCode::kWizardAlreadyOpen));
  EXPECT_EQ(::GetForegroundWindow(), wizard);
  // Nothing else is started, now or a little later.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(SetupProcessIds().size(), 1u);
    ::Sleep(200);
  }
}

// Two installers started at once, both pressing Next together: one installs,
// the other installs too or says why not; the machine ends up complete.
TEST_F(FaultTest, TwoInstallersAtOnceLeaveACompleteInstallation) {
  InstallHost();
  Wizard one;
  Wizard two;
  ASSERT_TRUE(one.Shown());
  ASSERT_TRUE(two.Shown());
  one.Press(kIdBtnNext);
  two.Press(kIdBtnNext);
  for (Wizard* wizard : {&one, &two}) {
    std::optional<DWORD> exit;
    ASSERT_TRUE(WaitUntil([&] {
      if (HWND box = wizard->Box()) Answer(box, IDOK);
      if (wizard->PageText() == kFinishText && wizard->IsEnabled(kIdBtnNext)) wizard->Press(kIdBtnNext);
      return (exit = wizard->WaitForExit(0)).has_value();
    }));
    EXPECT_EQ(exit, 0u);
  }
  ExpectInstalled(kHostFolder, Payload());
}

}  // namespace
