#include "tests/support/wizard_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/font.h"
#include "framework/handles.h"
#include "resources/install_form_ids.h"
#include "tests/support/windows_under_test.h"

namespace testing_support {
namespace {

constexpr int kForm = 0;

// The extent of `text` in the font the layout names, as the library draws it
// at `pixelsPerInch` (framework_test checks which face that is).
SIZE TextSize(const char* face, int height, bool bold, bool italic, const std::string& text, int pixelsPerInch) {
  fw::TFont layoutFont;
  layoutFont.Name = face;
  layoutFont.Height = height;
  layoutFont.Bold = bold;
  layoutFont.Italic = italic;
  fw::UniqueGdiObject font = fw::CreateGdiFont(layoutFont, pixelsPerInch);
  fw::WindowDc screen(nullptr);
  fw::ScopedSelect select(screen.Dc(), font.Get());
  RECT r{0, 0, 0, 0};
  ::DrawTextA(screen.Dc(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  return SIZE{r.right, r.bottom};
}

struct Expected {
  int id;
  const char* className;
  int parent;
  RECT bounds;  // left, top, width, height at 96 pixels per inch
  const char* caption;
  bool visible;
  const char* autoSizeFont = nullptr;  // a label sized to its caption in this font
  int fontHeight = 0;
};

const Expected kControls[] = {
    {kIdPnlMain, "TPanel", kForm, {0, 0, 492, 290}, "", true},
    {kIdPnlProgress, "TPanel", kIdPnlMain, {8, 56, 476, 224}, "", true},
    {kIdPb, "TPaintBox", kIdPnlProgress, {1, 1, 474, 160}, nullptr, true},
    {kIdLabel2, "TLabel", kIdPnlProgress, {128, 4, 85, 24}, "Warning!", false, "MS Sans Serif", 19},
    {kIdLabel3, "TLabel", kIdPnlProgress, {226, 14, 122, 13}, "Installation aborted!!!", false, "MS Sans Serif", 12},
    {kIdGbxProgress, "TGroupBox", kIdPnlProgress, {9, 160, 457, 49}, "Copy files progress", false},
    {kIdGProgress, "TGauge", kIdGbxProgress, {8, 20, 441, 20}, "0%", true},
    {kIdBtnDownLoad, "TButton", kIdPnlProgress, {40, 184, 185, 25}, "Download \"Brisvale\"", false},
    {kIdBtnHomePage, "TButton", kIdPnlProgress, {248, 184, 185, 25}, "Quillmere homepage", false},
    {kIdBtnNext, "TButton", kForm, {320, 297, 75, 25}, "&Next", true},
    {kIdBtnCancel, "TButton", kForm, {408, 297, 75, 25}, "Cancel", true},
};

void ExpectControls(HWND wizard, int ppi) {
  auto control = [wizard](int id) { return id == kForm ? wizard : FindControl(wizard, id); };
  auto scaled = [ppi](int pixels) { return ::MulDiv(pixels, ppi, 96); };
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.className + std::string(" ") + std::to_string(e.id) + " at " + std::to_string(ppi));
    HWND window = control(e.id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ClassName(window), e.className);
    EXPECT_EQ(::GetParent(window), control(e.parent));
    RECT r = RectInParent(window);
    EXPECT_EQ(r.left, scaled(e.bounds.left));
    EXPECT_EQ(r.top, scaled(e.bounds.top));
    SIZE size{scaled(e.bounds.right), scaled(e.bounds.bottom)};
    if (e.autoSizeFont) size = TextSize(e.autoSizeFont, e.fontHeight, true, false, e.caption, ppi);
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);
    if (e.caption) {
      EXPECT_EQ(WindowText(window), e.caption);
    }
    EXPECT_EQ((::GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0, e.visible);
  }
}

void ExpectClientSize(HWND wizard, int ppi) {
  RECT client{};
  ::GetClientRect(wizard, &client);
  EXPECT_EQ(client.right, ::MulDiv(492, ppi, 96));
  EXPECT_EQ(client.bottom, ::MulDiv(325, ppi, 96));
}

void ExpectCaptionAndPictureCentred(HWND wizard, int ppi) {
  auto scaled = [ppi](int pixels) { return ::MulDiv(pixels, ppi, 96); };
  HWND caption = FindControl(wizard, kIdLblCaption);
  HWND picture = FindControl(wizard, kIdImgLabel);
  EXPECT_EQ(WindowText(caption), "Kelvara V1.5 Install ");
  SIZE text = TextSize("Tahoma", 19, true, true, "Kelvara V1.5 Install ", ppi);
  RECT c = RectInParent(caption);
  RECT p = RectInParent(picture);
  EXPECT_EQ(c.right - c.left, text.cx);
  EXPECT_EQ(c.bottom - c.top, text.cy);
  const int pictureSize = scaled(32);
  EXPECT_EQ(p.right - p.left, pictureSize);
  EXPECT_EQ(p.bottom - p.top, pictureSize);
  int left = (scaled(492) - pictureSize - text.cx - scaled(8)) / 2;
  EXPECT_EQ(p.left, left);
  EXPECT_EQ(c.left, left + pictureSize + scaled(8));
  EXPECT_EQ(p.top, scaled(16));
  EXPECT_EQ(c.top, scaled(20));
}

}  // namespace

void ExpectWizardLayout(HWND wizard, int pixelsPerInch) {
  ExpectControls(wizard, pixelsPerInch);
  ExpectClientSize(wizard, pixelsPerInch);
  ExpectCaptionAndPictureCentred(wizard, pixelsPerInch);
}

::testing::AssertionResult SessionAt(int pixelsPerInch) {
  const int screen = fw::ScreenPixelsPerInch();
  if (screen == pixelsPerInch) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the session's screen is at " << screen << " pixels per inch, the case's at "
                                       << pixelsPerInch << ": run the ctest entry named for it";
}

std::string ResolutionName(int pixelsPerInch) { return "_" + std::to_string(pixelsPerInch) + "dpi"; }

}  // namespace testing_support
