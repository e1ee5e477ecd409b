// Every text of every page, read from the real window's pixels, in the
// default colours, in Windows's two high-contrast schemes and in one whose
// window text and button text differ (a dark page, light buttons): each reaches
// WCAG 2 AA against what it is drawn on (4.5:1, 3:1 for large text). A
// scheme is set as Windows keeps it, in HKCU "Control Panel\Colors", which a
// new process reads. Wine cannot turn the high-contrast flag itself on, so
// these hold from the colours alone. Last, a scheme changed while the wizard
// is open, as the Control Panel changes it, with SetSysColors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/application.h"
#include "framework/colors.h"
#include "resources/install_form_ids.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/painted_text.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/mainpas.h"
#include "wizard/page_texts.h"

using namespace testing_support;

namespace {

const std::string kHostRoot = "C:\\KelvaraTestHost";
const std::string kHostFolder = kHostRoot + "\\Brisvale";

// A colour scheme as HKCU "Control Panel\Colors" holds it (value name, "R G B"),
// each colour with its index for GetSysColor.
struct SchemeColor {
  const char* name;
  int index;
  const char* rgb;
};
struct Scheme {
  const char* name;
  std::vector<SchemeColor> colors;
};

// Windows 10's two high-contrast themes: their window, button, highlight and
// grey-text colours; the 3-D edge colours, which draw no text, white or grey
// on black and black on white. The default leaves the colours as they are.
const Scheme kDefault{"Default", {}};
const Scheme kHighContrastBlack{"HighContrastBlack",
                                {{"ButtonFace", COLOR_BTNFACE, "0 0 0"},
                                 {"ButtonText", COLOR_BTNTEXT, "255 255 255"},
                                 {"Window", COLOR_WINDOW, "0 0 0"},
                                 {"WindowText", COLOR_WINDOWTEXT, "255 255 255"},
                                 {"Hilight", COLOR_HIGHLIGHT, "26 235 255"},
                                 {"HilightText", COLOR_HIGHLIGHTTEXT, "0 0 0"},
                                 {"GrayText", COLOR_GRAYTEXT, "63 242 63"},
                                 {"HotTrackingColor", COLOR_HOTLIGHT, "255 255 0"},
                                 {"ButtonHilight", COLOR_BTNHIGHLIGHT, "255 255 255"},
                                 {"ButtonLight", COLOR_3DLIGHT, "255 255 255"},
                                 {"ButtonShadow", COLOR_BTNSHADOW, "128 128 128"},
                                 {"ButtonDkShadow", COLOR_3DDKSHADOW, "128 128 128"}}};
const Scheme kHighContrastWhite{"HighContrastWhite",
                                {{"ButtonFace", COLOR_BTNFACE, "255 255 255"},
                                 {"ButtonText", COLOR_BTNTEXT, "0 0 0"},
                                 {"Window", COLOR_WINDOW, "255 255 255"},
                                 {"WindowText", COLOR_WINDOWTEXT, "0 0 0"},
                                 {"Hilight", COLOR_HIGHLIGHT, "55 0 110"},
                                 {"HilightText", COLOR_HIGHLIGHTTEXT, "255 255 255"},
                                 {"GrayText", COLOR_GRAYTEXT, "96 0 0"},
                                 {"HotTrackingColor", COLOR_HOTLIGHT, "0 0 159"},
                                 {"ButtonHilight", COLOR_BTNHIGHLIGHT, "0 0 0"},
                                 {"ButtonLight", COLOR_3DLIGHT, "0 0 0"},
                                 {"ButtonShadow", COLOR_BTNSHADOW, "0 0 0"},
                                 {"ButtonDkShadow", COLOR_3DDKSHADOW, "0 0 0"}}};

// A scheme of the kind Windows's contrast-theme editor makes, where "Text" and
// "Button text" differ: a dark page with light buttons. Every text of the
// wizard lies on the button face, so each must be in the button text's
// colour, not the window text's (white on white here).
const Scheme kDarkPageLightButtons{"DarkPageLightButtons",
                                   {{"ButtonFace", COLOR_BTNFACE, "255 255 255"},
                                    {"ButtonText", COLOR_BTNTEXT, "0 0 0"},
                                    {"Window", COLOR_WINDOW, "0 0 0"},
                                    {"WindowText", COLOR_WINDOWTEXT, "255 255 255"},
                                    {"Hilight", COLOR_HIGHLIGHT, "26 235 255"},
                                    {"HilightText", COLOR_HIGHLIGHTTEXT, "0 0 0"},
                                    {"GrayText", COLOR_GRAYTEXT, "96 96 96"},
                                    {"HotTrackingColor", COLOR_HOTLIGHT, "0 0 159"},
                                    {"ButtonHilight", COLOR_BTNHIGHLIGHT, "0 0 0"},
                                    {"ButtonLight", COLOR_3DLIGHT, "0 0 0"},
                                    {"ButtonShadow", COLOR_BTNSHADOW, "128 128 128"},
                                    {"ButtonDkShadow", COLOR_3DDKSHADOW, "0 0 0"}}};

void PrintTo(const Scheme& scheme, std::ostream* out) { *out << scheme.name; }

COLORREF ParseColor(const char* rgb) {
  int r = 0, g = 0, b = 0;
  std::sscanf(rgb, "%d %d %d", &r, &g, &b);
  return RGB(r, g, b);
}

// Sets a scheme's colours for the processes started from now on, and puts
// the values that were there back at the end.
class SchemeInRegistry {
 public:
  explicit SchemeInRegistry(const Scheme& scheme) {
    ::RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                      nullptr);
    for (const auto& [name, index, rgb] : scheme.colors) {
      char old[32] = {};
      DWORD size = sizeof(old) - 1;
      const bool had = ::RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) == 0;
      saved_.push_back({name, had ? std::optional<std::string>(old) : std::nullopt});
      ::RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(rgb), static_cast<DWORD>(strlen(rgb) + 1));
    }
  }
  ~SchemeInRegistry() {
    for (const auto& [name, old] : saved_) {
      if (old)
        ::RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(old->c_str()),
                         static_cast<DWORD>(old->size() + 1));
      else
        ::RegDeleteValueA(key_, name.c_str());
    }
    ::RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

COLORREF AsColorRef(DWORD pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

// A text as the screen shows it: its colour and the colour under it.
struct Reading {
  std::string text;
  COLORREF color;
  COLORREF background;
  bool large;
  double Ratio() const { return fw::ContrastRatio(color, background); }
  double Required() const { return large ? 3.0 : 4.5; }
};

std::string Hex(COLORREF c) {
  char s[8];
  std::snprintf(s, sizeof(s), "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return s;
}

// The pixels of `rows` of `window` (from the top of its window rectangle), by colour.
std::map<COLORREF, int> ColorCounts(const Pixels& shot, int top, int bottom, int left, int right) {
  std::map<COLORREF, int> counts;
  for (int y = std::max(top, 0); y < std::min(bottom, shot.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, shot.width); ++x)
      ++counts[AsColorRef(shot.rgb[static_cast<size_t>(y) * shot.width + x])];
  return counts;
}

COLORREF Commonest(const std::map<COLORREF, int>& counts, COLORREF except, bool skip) {
  COLORREF best = except;
  int most = 0;
  for (const auto& [color, count] : counts)
    if ((!skip || color != except) && count > most) {
      best = color;
      most = count;
    }
  return best;
}

// Serves this thread's messages (a wizard of this process's) until none is left.
void ServeMessages() {
  for (int round = 0; round < 20; ++round) {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    ::Sleep(20);
  }
}

// The control as the screen shows it once its painting is done. Wine puts
// what a window painted on the screen when the window's thread next serves
// its messages: a wizard of this thread serves them here; another process's
// wizard is made to paint its whole window now and to answer a message after.
// Then two captures a little apart alike.
Pixels Settled(HWND control) {
  HWND window = ::GetAncestor(control, GA_ROOT);
  if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
    ServeMessages();
  } else {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  }
  Pixels shot = CaptureFromScreen(control);
  WaitUntil(
      [&] {
        ::Sleep(50);
        Pixels again = CaptureFromScreen(control);
        return std::exchange(shot, again) == again;
      },
      3000);
  return shot;
}

// A text alone in a part of a control: the part's commonest colour is what it
// is drawn on, the commonest of the others the text's (its glyphs' solid
// pixels outnumber their smoothed edges). A text that cannot be seen reads as
// the background's own colour.
Reading ReadText(const std::string& text, HWND control, RECT part, bool large) {
  Pixels shot = Settled(control);
  std::map<COLORREF, int> counts = ColorCounts(shot, part.top, part.bottom, part.left, part.right);
  const COLORREF background = Commonest(counts, 0, false);
  return {text, Commonest(counts, background, true), background, large};
}

RECT Whole(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  return {0, 0, r.right - r.left, r.bottom - r.top};
}

RECT Inset(RECT r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The gauge's text, read where it lies over the bar and where over the rest:
// each column's colour just inside the frame, where no text reaches, is
// what that column's text is drawn on.
std::vector<Reading> ReadGaugeText(HWND gauge) {
  Pixels shot = Settled(gauge);
  std::map<COLORREF, std::map<COLORREF, int>> textByBackground;
  for (int x = 1; x < shot.width - 1; ++x) {
    const DWORD under = shot.rgb[static_cast<size_t>(1) * shot.width + x];
    for (int y = 2; y < shot.height - 1; ++y) {
      const DWORD pixel = shot.rgb[static_cast<size_t>(y) * shot.width + x];
      if (pixel != under) ++textByBackground[AsColorRef(under)][AsColorRef(pixel)];
    }
  }
  std::vector<Reading> readings;
  for (const auto& [background, colors] : textByBackground)
    readings.push_back({"gauge \"" + WindowText(gauge) + "\" on " + Hex(background),
                        Commonest(colors, background, true), background, false});
  if (readings.empty()) {
    const COLORREF rest = AsColorRef(shot.rgb[static_cast<size_t>(1) * shot.width + shot.width / 2]);
    readings.push_back({"gauge text", rest, rest, false});
  }
  return readings;
}

// What the page shows in its text box, from the first line's top down (the
// warning labels lie above it), less the last rows, where the group box begins.
Reading ReadPageText(HWND pb, int tag) {
  RECT part = Whole(pb);
  part.top = tag - 2;
  part.bottom -= 3;
  return ReadText("page text", pb, part, false);
}

// The caption of each button the user can press; a disabled one's is greyed
// as Windows greys it, which WCAG exempts. The inset leaves the border and
// the focus rectangle out.
void ReadButtons(const Wizard& wizard, std::vector<Reading>& readings) {
  for (int id : {kIdBtnNext, kIdBtnCancel, kIdBtnDownLoad, kIdBtnHomePage}) {
    HWND button = wizard.Control(id);
    if (!::IsWindowVisible(button) || !::IsWindowEnabled(button)) continue;
    readings.push_back(ReadText("button \"" + WindowText(button) + "\"", button, Inset(Whole(button), 5), false));
  }
}

std::vector<Reading> ReadPage(const Wizard& wizard, int tag) {
  std::vector<Reading> readings;
  readings.push_back(ReadText("title", wizard.Control(kIdLblCaption), Whole(wizard.Control(kIdLblCaption)), true));
  readings.push_back(ReadPageText(wizard.Control(kIdPb), tag));
  ReadButtons(wizard, readings);
  return readings;
}

void ReadWarningLabels(const Wizard& wizard, std::vector<Reading>& readings) {
  HWND warning = wizard.Control(kIdLabel2);
  HWND aborted = wizard.Control(kIdLabel3);
  readings.push_back(ReadText("\"Warning!\"", warning, Whole(warning), true));
  readings.push_back(ReadText("\"Installation aborted!!!\"", aborted, Whole(aborted), false));
}

// The group box's caption sits on its top edge, from a few pixels in: the
// part of the top rows that the caption's width covers, the frame's line left out.
void ReadProgressBox(const Wizard& wizard, std::vector<Reading>& readings) {
  HWND box = wizard.Control(kIdGbxProgress);
  readings.push_back(ReadText("\"Copy files progress\"", box, {10, 0, 100, 13}, false));
  for (const Reading& r : ReadGaugeText(wizard.Control(kIdGProgress))) readings.push_back(r);
}

void ExpectReadable(const std::vector<Reading>& readings, const char* scheme, const char* page) {
  for (const Reading& r : readings) {
    std::printf("%-18s %-8s %-34s %s on %s  %5.2f:1\n", scheme, page, r.text.c_str(), Hex(r.color).c_str(),
                Hex(r.background).c_str(), r.Ratio());
    EXPECT_GE(r.Ratio(), r.Required()) << page << ": " << r.text << " is " << Hex(r.color) << " on "
                                       << Hex(r.background);
  }
}

void Screenshot(const Wizard& wizard, const char* scheme, const char* page) {
  wizard.Screenshot((std::string("contrast-") + scheme + "-" + page).c_str());
}

constexpr int kPageTextTop = 22;
constexpr int kWarningTextTop = 38;

class SchemeTest : public ::testing::TestWithParam<Scheme> {
 protected:
  void SetUp() override { ResetMachine(kHostFolder, kHostRoot); }
  void TearDown() override { ResetMachine(kHostFolder); }

  // The scheme reached the setup: its panel is in the scheme's button face.
  void ExpectSchemeShown(const Wizard& wizard) {
    for (const auto& [name, index, rgb] : GetParam().colors) {
      if (index != COLOR_BTNFACE) continue;
      EXPECT_EQ(Hex(ReadText("panel", wizard.Control(kIdPnlProgress), {2, 2, 6, 6}, false).background),
                Hex(ParseColor(rgb)));
    }
  }

  const char* Name() const { return GetParam().name; }
  SchemeInRegistry scheme_{GetParam()};
};

TEST_P(SchemeTest, WelcomeAndWarningPagesCanBeRead) {
  RemoveHostInstallation();
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"));
  ASSERT_TRUE(wizard.Shown());
  ExpectSchemeShown(wizard);
  ExpectReadable(ReadPage(wizard, kPageTextTop), Name(), "welcome");

  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kWarningText));
  std::vector<Reading> readings = ReadPage(wizard, kWarningTextTop);
  ReadWarningLabels(wizard, readings);
  ExpectReadable(readings, Name(), "warning");
  Screenshot(wizard, Name(), "warning");
  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
}

// The gauge is read twice: at the start, its text over the bar's white rest,
// and past the middle, over the bar.
TEST_P(SchemeTest, CopyAndFinishPagesCanBeRead) {
  WriteHostInstallation({kHostFolder, REG_SZ, 1, 60});
  Wizard wizard(FolderFromEnvironment("KELVARA_SCREENSHOTS"), LargeSetupExePath());
  ASSERT_TRUE(wizard.Shown());
  FrozenWorker worker(wizard.ProcessId(), ::GetWindowThreadProcessId(wizard.Window(), nullptr));
  ASSERT_TRUE(worker.IsHeld());
  wizard.Press(kIdBtnNext);
  ASSERT_TRUE(wizard.WaitForPage(kCopyText));
  std::vector<Reading> readings = ReadPage(wizard, kPageTextTop);
  ReadProgressBox(wizard, readings);
  ExpectReadable(readings, Name(), "copy");

  worker.Release();
  ASSERT_TRUE(WaitUntil([&] { return std::atoi(WindowText(wizard.Control(kIdGProgress)).c_str()) >= 60; }));
  worker.Hold();
  readings.clear();
  ReadProgressBox(wizard, readings);
  ExpectReadable(readings, Name(), "copy");
  Screenshot(wizard, Name(), "copy");
  worker.Release();

  ASSERT_TRUE(wizard.WaitForPage(kFinishText));
  ExpectReadable(ReadPage(wizard, kPageTextTop), Name(), "finish");
  wizard.Press(kIdBtnNext);
  EXPECT_EQ(wizard.WaitForQuietExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeTest,
                         ::testing::Values(kDefault, kHighContrastBlack, kHighContrastWhite, kDarkPageLightButtons),
                         [](const ::testing::TestParamInfo<Scheme>& info) { return std::string(info.param.name); });

// The system's colours of this process set to a scheme's, as the Control
// Panel sets them (SetSysColors, which sends every window WM_SYSCOLORCHANGE),
// and put back at the end.
class SchemeInThisProcess {
 public:
  explicit SchemeInThisProcess(const Scheme& scheme) {
    std::vector<COLORREF> colors;
    for (const SchemeColor& c : scheme.colors) {
      indices_.push_back(c.index);
      saved_.push_back(::GetSysColor(c.index));
      colors.push_back(ParseColor(c.rgb));
    }
    ::SetSysColors(static_cast<int>(indices_.size()), indices_.data(), colors.data());
  }
  ~SchemeInThisProcess() { ::SetSysColors(static_cast<int>(indices_.size()), indices_.data(), saved_.data()); }

 private:
  std::vector<int> indices_;
  std::vector<COLORREF> saved_;
};

std::vector<Reading> ReadInProcess(const TfrmInstall& wizard, int tag) {
  ServeMessages();
  std::vector<Reading> readings;
  readings.push_back(ReadText("title", wizard.lblCaption->Handle(), Whole(wizard.lblCaption->Handle()), true));
  readings.push_back(ReadPageText(wizard.pb->Handle(), tag));
  return readings;
}

// The wizard open in this process through a change to High Contrast Black
// and back: every text is read in the new colours without a restart, the
// group box's caption too (shown here as the copy page shows it).
TEST(SchemeChange, TheOpenWizardFollowsTheColoursAsTheyChange) {
  ResetMachine(kHostFolder);
  fw::Application.Initialize();
  fw::Application.SetTitle("Install");
  auto* wizard = new TfrmInstall();  // kept, as the program keeps it: this case runs alone
  wizard->Show();
  std::vector<Reading> readings;
  {
    SchemeInThisProcess black(kHighContrastBlack);
    ExpectReadable(ReadInProcess(*wizard, kPageTextTop), "toHighContrastBlack", "welcome");
    wizard->gbxProgress->SetVisible(true);
    ServeMessages();
    HWND box = wizard->gbxProgress->Handle();
    ExpectReadable({ReadText("\"Copy files progress\"", box, {10, 0, 100, 13}, false)}, "toHighContrastBlack",
                   "welcome");
    wizard->gbxProgress->SetVisible(false);

    EXPECT_FALSE(wizard->btnNextClick());  // no host: the warning page
    readings = ReadInProcess(*wizard, kWarningTextTop);
    readings.push_back(
        ReadText("\"Installation aborted!!!\"", wizard->Label3->Handle(), Whole(wizard->Label3->Handle()), false));
    ExpectReadable(readings, "toHighContrastBlack", "warning");
  }
  // Back in the default colours, the page text is blue again.
  readings = ReadInProcess(*wizard, kWarningTextTop);
  EXPECT_EQ(Hex(readings.back().color), Hex(RGB(0, 0, 255)));
  ExpectReadable(readings, "backToDefault", "warning");

  // Turning high contrast on or off changes no colour but what the wizard
  // draws: Windows repaints nothing for it, so the wizard repaints itself.
  ServeMessages();
  ::SendMessageA(wizard->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  RECT update{};
  EXPECT_TRUE(::GetUpdateRect(wizard->pb->Handle(), &update, FALSE));
}

}  // namespace
