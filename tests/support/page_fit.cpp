#include "tests/support/page_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/canvas.h"
#include "framework/handles.h"
#include "resources/install_form_ids.h"
#include "tests/support/painted_text.h"
#include "tests/support/windows_under_test.h"
#include "wizard/page_texts.h"
#include "wizard/text_panel.h"

namespace testing_support {
namespace {

// The text box's height and the client area's, and the one row by which the
// progress box lies over the text box, at 96 pixels per inch.
constexpr int kTextBoxTop = 1;
constexpr int kTextBoxHeight = 160;
constexpr int kClientHeight = 325;
constexpr int kProgressBoxTop = 160;

int Scaled(int pixels, int pixelsPerInch) { return ::MulDiv(pixels, pixelsPerInch, 96); }

RECT ClientRect(HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  return r;
}

bool IsVisible(HWND window) { return (::GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// Which pixels of the text box the other controls of its panel cover.
std::vector<bool> CoveredPixels(HWND box) {
  const RECT client = ClientRect(box);
  std::vector<bool> covered(static_cast<size_t>(client.right) * client.bottom, false);
  const RECT boxRect = RectInParent(box);
  for (HWND sibling : ChildrenTopDown(::GetParent(box))) {
    if (sibling == box || !IsVisible(sibling)) continue;
    RECT r = RectInParent(sibling);
    ::OffsetRect(&r, -boxRect.left, -boxRect.top);
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, client.bottom); ++y)
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, client.right); ++x)
        covered[static_cast<size_t>(y) * client.right + x] = true;
  }
  return covered;
}

// Pixels of `shown` that differ from `expected` from row `firstRow` on, where nothing covers the box.
int DifferingUncovered(const Pixels& shown, const Pixels& expected, const std::vector<bool>& covered,
                       int firstRow = 0) {
  if (shown.rgb.size() != expected.rgb.size() || shown.rgb.size() != covered.size()) return -1;
  int differing = 0;
  for (size_t i = static_cast<size_t>(firstRow) * shown.width; i < shown.rgb.size(); ++i)
    differing += !covered[i] && shown.rgb[i] != expected.rgb[i];
  return differing;
}

// The bottom of the page text's last line, from the wizard's own line breaking.
int TextBottom(const PageTextShown& page, int boxWidth, int pixelsPerInch) {
  fw::WindowDc screen(nullptr);
  fw::TFont font;
  font.Bold = true;
  fw::TCanvas canvas(screen.Dc(), font, pixelsPerInch);
  return JustifiedTextBottom(canvas, page.text, boxWidth, page.tag);
}

void ExpectTextBoxHoldsTheText(HWND box, const PageTextShown& page, int ppi, const Waiter& wait) {
  const RECT client = ClientRect(box);
  const int bottom = TextBottom(page, client.right, ppi);
  EXPECT_LE(bottom, client.bottom) << "the text's last line is cut by the box";
  EXPECT_EQ(client.bottom, std::max(Scaled(kTextBoxHeight, ppi), bottom)) << "the box is not as the text needs";

  // Drawn in a box twice as tall, the text leaves nothing below the real box's height.
  const Pixels unclipped = RenderPageText(page.text, client.right, 2 * client.bottom, page.tag, page.color, ppi);
  const Pixels blank = RenderPageText("", client.right, 2 * client.bottom, page.tag, page.color, ppi);
  EXPECT_EQ(DifferingPixels(RowsFrom(unclipped, client.bottom), RowsFrom(blank, client.bottom)), 0);

  Pixels expected = unclipped;
  expected.height = client.bottom;
  expected.rgb.resize(static_cast<size_t>(expected.width) * expected.height);
  Pixels empty = blank;
  empty.height = client.bottom;
  empty.rgb.resize(expected.rgb.size());
  const std::vector<bool> covered = CoveredPixels(box);
  Pixels shown;
  wait([&] { return DifferingUncovered(shown = CaptureFromScreen(box), expected, covered) == 0; });
  EXPECT_EQ(DifferingUncovered(shown, expected, covered), 0) << "the window shows other than the whole text";
  EXPECT_EQ(DifferingUncovered(shown, empty, covered, bottom), 0) << "glyphs in the box's last rows";
  // Not an empty box that happens to match.
  EXPECT_GT(DifferingUncovered(shown, empty, covered), 50);
}

// Whether two controls of one parent may overlap: the warning labels lie over
// the text box, and the progress box over its last row, as the layout has them.
bool OverlapIsDesigned(HWND a, HWND b, const RECT& overlap, int ppi) {
  auto is = [&](int first, int second) {
    return (::GetDlgCtrlID(a) == first && ::GetDlgCtrlID(b) == second) ||
           (::GetDlgCtrlID(a) == second && ::GetDlgCtrlID(b) == first);
  };
  if (is(kIdPb, kIdLabel2) || is(kIdPb, kIdLabel3)) return true;
  const int designedRows = Scaled(kTextBoxTop, ppi) + Scaled(kTextBoxHeight, ppi) - Scaled(kProgressBoxTop, ppi);
  return is(kIdPb, kIdGbxProgress) && overlap.bottom - overlap.top <= designedRows;
}

void ExpectControlsInsideAndApart(HWND parent, int ppi) {
  const RECT client = ClientRect(parent);
  std::vector<HWND> shown;
  for (HWND child : ChildrenTopDown(parent))
    if (IsVisible(child)) shown.push_back(child);
  for (size_t i = 0; i < shown.size(); ++i) {
    const RECT r = RectInParent(shown[i]);
    const std::string name = ClassName(shown[i]) + " " + std::to_string(::GetDlgCtrlID(shown[i]));
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << name << " lies outside its parent: " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    for (size_t j = i + 1; j < shown.size(); ++j) {
      RECT other = RectInParent(shown[j]);
      RECT overlap{};
      if (::IntersectRect(&overlap, &r, &other) && !OverlapIsDesigned(shown[i], shown[j], overlap, ppi))
        ADD_FAILURE() << name << " overlaps " << ClassName(shown[j]) << " " << ::GetDlgCtrlID(shown[j]);
    }
    ExpectControlsInsideAndApart(shown[i], ppi);
  }
}

}  // namespace

PageTextShown WelcomePage() { return {"welcome", kWelcomeText, 22, ::GetSysColor(COLOR_BTNTEXT)}; }
PageTextShown WarningPage() { return {"warning", kWarningText, 38, RGB(0, 0, 255)}; }
PageTextShown CopyPage() { return {"copy", kCopyText, 22, ::GetSysColor(COLOR_BTNTEXT)}; }
PageTextShown FinishPage() { return {"finish", kFinishText, 22, ::GetSysColor(COLOR_BTNTEXT)}; }

void ExpectPageFits(HWND wizard, const PageTextShown& page, int pixelsPerInch, const Waiter& wait) {
  SCOPED_TRACE(std::string(page.name) + " page at " + std::to_string(pixelsPerInch) + " pixels per inch");
  HWND box = FindControl(wizard, kIdPb);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(wait([&] { return WindowText(box) == page.text; }));
  ExpectTextBoxHoldsTheText(box, page, pixelsPerInch, wait);
  ExpectControlsInsideAndApart(wizard, pixelsPerInch);
  const int growth = ClientRect(box).bottom - Scaled(kTextBoxHeight, pixelsPerInch);
  EXPECT_EQ(ClientRect(wizard).bottom, Scaled(kClientHeight, pixelsPerInch) + growth);
}

}  // namespace testing_support
