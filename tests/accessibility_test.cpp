// The wizard as a blind user's screen reader gets it: read from this process
// through Active Accessibility only, on every page, and the events its process
// raises as the pages change. The setup's own classes must say what they are;
// what Wine's proxies make of the system's button class (the generic client
// role) is not the setup's to answer, so buttons and the group box are judged
// on their names, shortcuts and states only.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/handles.h"
#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_reader.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/page_texts.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraReaderHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";

enum class Page { kWelcome, kWarning, kCopy, kFinish };

const char* PageName(Page page) {
  switch (page) {
    case Page::kWelcome:
      return "welcome";
    case Page::kWarning:
      return "warning";
    case Page::kCopy:
      return "copy";
    case Page::kFinish:
      return "finish";
  }
  return "";
}

// What a reader must be told of one object on one page.
struct Expected {
  const char* object;
  int id;             // 0 for the wizard itself
  LONG role;          // 0 where the window is of the system's class: not judged
  std::string name;   // compared without trailing blanks, which no one hears
  std::string value;  // empty: no value
  LONG states;        // each must be set
  LONG absentStates;  // none may be set
  std::string shortcut;
};

constexpr LONG kHidden = STATE_SYSTEM_INVISIBLE;
constexpr LONG kDisabled = STATE_SYSTEM_UNAVAILABLE;
constexpr LONG kReadOnly = STATE_SYSTEM_READONLY;
constexpr LONG kFocusable = STATE_SYSTEM_FOCUSABLE;

// The objects of `page`; `gauge` is the percentage the gauge shows on the copy page.
std::vector<Expected> ObjectsOf(Page page, const std::string& gauge) {
  const bool warning = page == Page::kWarning;
  const bool copy = page == Page::kCopy;
  const bool last = page == Page::kWarning || page == Page::kFinish;
  const char* text = page == Page::kWelcome ? kWelcomeText : warning ? kWarningText : copy ? kCopyText : kFinishText;
  const LONG onWarning = warning ? 0 : kHidden;
  const LONG offWarning = warning ? kHidden : 0;
  const LONG onCopy = copy ? 0 : kHidden;
  const LONG offCopy = copy ? kHidden : 0;
  const std::string gaugeValue = copy ? gauge : page == Page::kFinish ? "100%" : "0%";
  return {
      {"wizard", 0, ROLE_SYSTEM_DIALOG, "Install", "", 0, kHidden, ""},
      {"lblCaption", kIdLblCaption, ROLE_SYSTEM_STATICTEXT, "Kelvara V1.5 Install", "", kReadOnly, kHidden | kFocusable,
       ""},
      {"imgLabel", kIdImgLabel, ROLE_SYSTEM_GRAPHIC, "", "", kReadOnly, kHidden | kFocusable, ""},
      {"pb", kIdPb, ROLE_SYSTEM_STATICTEXT, text, "", kReadOnly, kHidden | kFocusable, ""},
      {"Label2", kIdLabel2, ROLE_SYSTEM_STATICTEXT, "Warning!", "", kReadOnly | onWarning, offWarning | kFocusable, ""},
      {"Label3", kIdLabel3, ROLE_SYSTEM_STATICTEXT, "Installation aborted!!!", "", kReadOnly | onWarning,
       offWarning | kFocusable, ""},
      {"gbxProgress", kIdGbxProgress, 0, "Copy files progress", "", onCopy, offCopy, ""},
      {"gProgress", kIdGProgress, ROLE_SYSTEM_PROGRESSBAR, "Copy files progress", gaugeValue, kReadOnly | onCopy,
       offCopy | kFocusable, ""},
      {"btnNext", kIdBtnNext, 0, last ? "Finish" : "Next", "", copy ? kDisabled : 0, kHidden | (copy ? 0 : kDisabled),
       last ? "" : "Alt+N"},
      {"btnCancel", kIdBtnCancel, 0, "Cancel", "", last ? kDisabled : 0, kHidden | (last ? 0 : kDisabled), ""},
      {"btnDownLoad", kIdBtnDownLoad, 0, "Download \"Brisvale\"", "", onWarning, offWarning, ""},
      {"btnHomePage", kIdBtnHomePage, 0, "Quillmere homepage", "", onWarning, offWarning, ""},
  };
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The text of `window` once two readings 200 ms apart agree.
std::string SettledText(HWND window) {
  std::string before = WindowText(window);
  for (;;) {
    ::Sleep(200);
    std::string now = WindowText(window);
    if (now == before) return now;
    before = now;
  }
}

int Percent(const std::string& text) { return text.empty() ? -1 : std::atoi(text.c_str()); }

class ScreenReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(kHostFolder, kHostRoot); }
  void TearDown() override { ResetMachine(kHostFolder); }
  static void InstallHost() { WriteHostInstallation({kHostFolder, REG_SZ, 1, 60}); }

  ComApartment apartment_;
};

// Every object of `page` read as a reader reads it.
void ExpectPageReads(const Wizard& wizard, Page page, const std::string& gauge = "") {
  for (const Expected& e : ObjectsOf(page, gauge)) {
    SCOPED_TRACE(std::string(PageName(page)) + " page, " + e.object);
    const HWND window = e.id == 0 ? wizard.Window() : wizard.Control(e.id);
    ASSERT_NE(window, nullptr);
    const ObjectReading r = ReadClientObject(window);
    ASSERT_TRUE(r.found) << "no object was handed over";
    if (e.role != 0) {
      EXPECT_EQ(r.role, e.role);
    }
    EXPECT_EQ(WithoutTrailingBlanks(r.name), e.name);
    EXPECT_EQ(r.value, e.value);
    EXPECT_EQ(r.state & e.states, e.states) << "state 0x" << std::hex << r.state;
    EXPECT_EQ(r.state & e.absentStates, 0) << "state 0x" << std::hex << r.state;
    EXPECT_EQ(r.shortcut, e.shortcut);
  }
}

TEST_F(ScreenReaderTest, EveryPageReadsAsItShows) {
  for (Page page : {Page::kWelcome, Page::kWarning, Page::kCopy, Page::kFinish}) {
    SCOPED_TRACE(PageName(page));
    ResetMachine(kHostFolder, kHostRoot);
    if (page != Page::kWarning) InstallHost();
    // The copy page is read with the copy held midway, the finish page once
    // the copy has ended.
    Wizard wizard("", page == Page::kCopy ? LargeSetupExePath() : "");
    ASSERT_TRUE(wizard.Shown());
    std::optional<FrozenWorker> worker;
    if (page == Page::kCopy) {
      worker.emplace(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
      ASSERT_TRUE(worker->IsHeld());
      worker->Release();
    }
    if (page != Page::kWelcome) wizard.Press(kIdBtnNext);
    std::string gauge;
    switch (page) {
      case Page::kWelcome:
        break;
      case Page::kWarning:
        ASSERT_TRUE(wizard.WaitForPage(kWarningText));
        break;
      case Page::kCopy:
        ASSERT_TRUE(WaitUntil([&] { return Percent(WindowText(wizard.Control(kIdGProgress))) >= 5; }));
        worker->Hold();
        // A worker held while it waited for the window to take its last step
        // still has that step shown: the gauge is read once it stays.
        gauge = SettledText(wizard.Control(kIdGProgress));
        ASSERT_LT(Percent(gauge), 100);
        break;
      case Page::kFinish:
        ASSERT_TRUE(wizard.WaitForPage(kFinishText));
        break;
    }
    ExpectPageReads(wizard, page, gauge);
  }
}

// A reader reads a dialog's texts by walking down from its children.
TEST_F(ScreenReaderTest, TheWizardListsItsChildren) {
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  // In the stacking order, as the system lists them: the buttons over the panel.
  const std::vector<HWND> children = ChildWindowsOfClientObject(wizard.Window());
  EXPECT_EQ(children,
            (std::vector<HWND>{wizard.Control(kIdBtnCancel), wizard.Control(kIdBtnNext), wizard.Control(kIdPnlMain)}));
}

// A copy of that list starts where the list stands, and is the wizard's own
// object too: asked as an object, it reads as the dialog, not as the bare
// pane the system's object is (the copy the system's list makes on Windows).
TEST_F(ScreenReaderTest, ACopyOfTheChildListIsTheWizardsOwnFromTheSamePlace) {
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  const ClonedChildList copy = CloneChildListAfterFirst(wizard.Window());
  EXPECT_EQ(copy.first, wizard.Control(kIdBtnCancel));
  ASSERT_EQ(copy.answer, S_OK);
  EXPECT_EQ(copy.role, ROLE_SYSTEM_DIALOG);
  EXPECT_EQ(copy.rest, (std::vector<HWND>{wizard.Control(kIdBtnNext), wizard.Control(kIdPnlMain)}));
}

// UI Automation's bridge ties an object to its window through what the
// system's standard object offers besides IAccessible: each object offers
// what the standard object of its window offers, with the same answers, and
// asked back for IAccessible through any of them, it is still the setup's
// object (its role). (From here COM's proxy answers that last question
// itself; framework_test asks it in the setup's own process.)
TEST_F(ScreenReaderTest, EachObjectTiesItselfToItsWindowAsTheSystemsObjectDoes) {
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  struct Row {
    const char* object;
    HWND window;
    LONG role;
  };
  for (const Row& row : {Row{"wizard", wizard.Window(), ROLE_SYSTEM_DIALOG},
                         Row{"lblCaption", wizard.Control(kIdLblCaption), ROLE_SYSTEM_STATICTEXT},
                         Row{"gProgress", wizard.Control(kIdGProgress), ROLE_SYSTEM_PROGRESSBAR}}) {
    SCOPED_TRACE(row.object);
    const ObjectTies ours = TiesOfClientObject(row.window);
    const ObjectTies system = TiesOfStandardObject(row.window);
    EXPECT_EQ(ours.window, system.window);
    if (ours.window) {
      EXPECT_EQ(ours.windowNamed, row.window);
      EXPECT_EQ(ours.roleThroughWindow, row.role);
    }
    EXPECT_EQ(ours.services, system.services);
    if (ours.services) {
      EXPECT_EQ(SUCCEEDED(ours.proxyService), SUCCEEDED(system.proxyService));
      if (SUCCEEDED(ours.proxyService)) {
        EXPECT_EQ(ours.roleThroughService, row.role);
      }
    }
    EXPECT_EQ(ours.identity, system.identity);
    if (ours.identity) {
      EXPECT_EQ(ours.identityString, system.identityString);
      EXPECT_FALSE(ours.identityString.empty());
      EXPECT_EQ(ours.roleThroughIdentity, row.role);
    }
    // What the system's object offers here, so that the run shows what was compared.
    std::printf("%-10s IOleWindow %d, IServiceProvider %d (oleacc proxy 0x%08lx), IAccIdentity %d\n", row.object,
                system.window, system.services, static_cast<unsigned long>(system.proxyService), system.identity);
  }
}

TEST_F(ScreenReaderTest, NextThroughTheCopyToTheFinishIsHeard) {
  InstallHost();
  Wizard wizard("", LargeSetupExePath());
  ASSERT_TRUE(wizard.Shown());
  const HWND text = wizard.Control(kIdPb);
  const HWND gauge = wizard.Control(kIdGProgress);
  const HWND next = wizard.Control(kIdBtnNext);
  EventRecorder recorder(wizard.ProcessId());
  ASSERT_TRUE(recorder.Listening());
  // The copy waits until the copy page's text has been heard.
  FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  ASSERT_TRUE(worker.IsHeld());
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(PumpUntil([&] { return !recorder.On(text, EVENT_OBJECT_NAMECHANGE).empty(); }));
  worker.Release();
  ASSERT_TRUE(PumpUntil([&] { return !recorder.On(next, EVENT_OBJECT_NAMECHANGE).empty(); }));
  PumpUntil([] { return false; }, 300);  // anything that comes after

  const auto texts = recorder.On(text, EVENT_OBJECT_NAMECHANGE);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].name, kCopyText);
  EXPECT_EQ(texts[1].name, kFinishText);
  const auto values = recorder.On(gauge, EVENT_OBJECT_VALUECHANGE);
  // One change for each percentage from 1 to 100; each value read when its
  // event came is no less than the one before.
  ASSERT_EQ(values.size(), 100u);
  int before = 0;
  for (const RecordedEvent& e : values) {
    EXPECT_EQ(e.name, "Copy files progress");
    EXPECT_GE(Percent(e.value), before) << e.value;
    before = Percent(e.value);
  }
  EXPECT_EQ(values.back().value, "100%");
  const auto names = recorder.On(next, EVENT_OBJECT_NAMECHANGE);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].name, "Finish");
  EXPECT_EQ(FocusOf(wizard.Window()), next) << "the new name is heard on the focused button";

  // In the order they were raised: the copy text, the gauge, the finish text, the button.
  std::vector<std::string> order;
  for (const RecordedEvent& e : recorder.Events()) {
    if (e.object != OBJID_CLIENT) continue;
    const std::string what = e.window == text ? "text" : e.window == gauge ? "gauge" : e.window == next ? "next" : "";
    if (!what.empty() && e.event != EVENT_OBJECT_FOCUS && (order.empty() || order.back() != what))
      order.push_back(what);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"text", "gauge", "text", "next"}));

  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForExit(), 0u);
}

TEST_F(ScreenReaderTest, NextToTheWarningIsHeard) {
  Wizard wizard;
  ASSERT_TRUE(wizard.Shown());
  EventRecorder recorder(wizard.ProcessId());
  ASSERT_TRUE(recorder.Listening());
  const HWND text = wizard.Control(kIdPb);
  const HWND next = wizard.Control(kIdBtnNext);
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(PumpUntil([&] {
    return !recorder.On(text, EVENT_OBJECT_NAMECHANGE).empty() && !recorder.On(next, EVENT_OBJECT_NAMECHANGE).empty();
  }));
  const auto texts = recorder.On(text, EVENT_OBJECT_NAMECHANGE);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].name, kWarningText);
  EXPECT_EQ(recorder.On(next, EVENT_OBJECT_NAMECHANGE)[0].name, "Finish");
  EXPECT_TRUE(recorder.On(wizard.Control(kIdGProgress), EVENT_OBJECT_VALUECHANGE).empty());
  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(wizard.WaitForExit().has_value()) << "the warning page closes without a question";
}

// A folder that holds a copy of the setup and, beside it, a DLL named
// oleacc.dll that leaves a marker when anything loads it; removed again.
class PlantFolder {
 public:
  PlantFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "kelvara-oleacc-plant";
    RemoveFolder(path_);
    ::CreateDirectoryA(path_.c_str(), nullptr);
    ::CopyFileA(SetupExePath().c_str(), Setup().c_str(), FALSE);
    ::CopyFileA((TestsFolder() + "\\kelvara_planted.dll").c_str(), Plant().c_str(), FALSE);
    ::CopyFileA((TestsFolder() + "\\hold_file.exe").c_str(), Loader().c_str(), FALSE);
  }
  ~PlantFolder() { RemoveFolder(path_); }
  const std::string& Path() const { return path_; }
  std::string Setup() const { return path_ + "\\KelvaraSetup.exe"; }
  std::string Plant() const { return path_ + "\\oleacc.dll"; }
  std::string Loader() const { return path_ + "\\hold_file.exe"; }
  bool PlantRan() const { return ::GetFileAttributesA((Plant() + ".loaded").c_str()) != INVALID_FILE_ATTRIBUTES; }
  void ForgetPlantRan() const { ::DeleteFileA((Plant() + ".loaded").c_str()); }

 private:
  std::string path_;
};

// Tells Wine to load a DLL file named `dll` in place of its own for the
// programs named `programs`, as Windows would, for the life of the object.
// (Wine takes its own DLL for any file named as one of them, unless told; a
// program's environment cannot tell it, its registry settings can.)
class PreferTheFile {
 public:
  PreferTheFile(const char* dll, std::vector<std::string> programs) : programs_(std::move(programs)) {
    for (const std::string& program : programs_) {
      HKEY opened = nullptr;
      if (::RegCreateKeyExA(HKEY_CURRENT_USER, KeyOf(program).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                            nullptr) != ERROR_SUCCESS)
        continue;
      const fw::UniqueHkey key(opened);
      const char order[] = "native,builtin";
      ::RegSetValueExA(key.Get(), dll, 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof(order));
    }
  }
  ~PreferTheFile() {
    for (const std::string& program : programs_)
      ::RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Wine\\AppDefaults\\" + program).c_str());
  }

 private:
  static std::string KeyOf(const std::string& program) {
    return "Software\\Wine\\AppDefaults\\" + program + "\\DllOverrides";
  }
  std::vector<std::string> programs_;
};

// Whether one of `modules` is the file `path`, or with `anyFolder`, a file of its name.
bool Holds(const std::vector<std::string>& modules, const std::string& path, bool anyFolder = false) {
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (anyFolder) lower = lower.substr(lower.rfind('\\'));
  for (const std::string& m : modules)
    if (anyFolder ? m.size() >= lower.size() && m.compare(m.size() - lower.size(), lower.size(), lower) == 0
                  : m == lower)
      return true;
  return false;
}

// oleacc.dll is no known DLL of Windows: one planted beside the setup would be
// found first by a load by bare name or an import. The setup loads it from the
// system folder, and only when a reader asks.
TEST_F(ScreenReaderTest, APlantedOleaccBesideTheSetupIsNotLoadedWhenAReaderAsks) {
  InstallHost();
  PlantFolder folder;
  PreferTheFile preferred("oleacc", {"KelvaraSetup.exe", "hold_file.exe"});
  {
    // The plant works: a program of that folder that loads oleacc.dll by its bare name runs it.
    InstallerProcess loader = InstallerProcess::Start(folder.Path(), folder.Loader(), "oleacc.dll kelvara-none module");
    ASSERT_TRUE(WaitUntil([&] { return folder.PlantRan(); }))
        << "the plant did not run in a program that loads it by name";
  }
  folder.ForgetPlantRan();

  Wizard wizard("", folder.Setup());
  ASSERT_TRUE(wizard.Shown());
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  const std::string systemOleacc = std::string(system) + "\\oleacc.dll";
  EXPECT_FALSE(Holds(LoadedModules(wizard.ProcessId()), systemOleacc, true))
      << "loaded at a start no reader asked about";
  EXPECT_FALSE(folder.PlantRan());

  const ObjectReading dialog = ReadClientObject(wizard.Window());
  EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG) << "the setup's own answer";
  const std::vector<std::string> modules = LoadedModules(wizard.ProcessId());
  EXPECT_TRUE(Holds(modules, systemOleacc));
  EXPECT_FALSE(Holds(modules, folder.Plant()));
  EXPECT_FALSE(folder.PlantRan());
  wizard.EndProcess();
}

}  // namespace
