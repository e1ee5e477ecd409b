// Breaking the page text into justified lines, with a measure the test controls:
// every character is 10 pixels wide, so every position can be worked out by hand.
#include <gtest/gtest.h>

#include "wizard/text_panel.h"

// Shown in failures as {"text", x, y}.
void PrintTo(const TextPiece& p, std::ostream* out) { *out << "{\"" << p.text << "\", " << p.x << ", " << p.y << "}"; }

namespace {

std::vector<TextPiece> Pieces(const fw::List<TextPiece>& pieces) { return {pieces.begin(), pieces.end()}; }

const auto TenPerCharacter = [](const fw::String& text) { return 10 * static_cast<int>(text.size()); };

struct Case {
  const char* name;
  const char* text;
  int limit;
  int top;
  std::vector<TextPiece> pieces;
};

class BreakJustifiedTest : public ::testing::TestWithParam<Case> {};

TEST_P(BreakJustifiedTest, PlacesEveryPiece) {
  const Case& c = GetParam();
  EXPECT_EQ(Pieces(BreakJustified(c.text, TenPerCharacter, 12, c.limit, 10, 20, c.top)), c.pieces);
}

// Space 10, line height 20, margin 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakJustifiedTest,
    ::testing::Values(
        Case{"EmptyText", "", 100, 22, {}}, Case{"OneWordAtTheTag", "Hello", 100, 22, {{"Hello", 12, 22}}},
        Case{"Tag38StartsSixteenLower", "Hello", 100, 38, {{"Hello", 12, 38}}},
        Case{"LastWordThatFitsWithRoomStays", "aa bb cc", 81, 22, {{"aa", 12, 22}, {"bb", 42, 22}, {"cc", 72, 22}}},
        // aa bb cc would end exactly at 80: cc moves down and aa bb is justified, gap 40.
        Case{"LastWordEndingExactlyAtTheLimitMovesDown",
             "aa bb cc",
             80,
             22,
             {{"aa", 12, 22}, {"bb", 72, 22}, {"cc", 12, 42}}},
        // cc ends exactly at 80 and stays; dd moves down; gap (80 - 80 + 2*10) / 2.
        Case{"EarlierWordEndingExactlyAtTheLimitStays",
             "aa bb cc dd",
             80,
             22,
             {{"aa", 12, 22}, {"bb", 42, 22}, {"cc", 72, 22}, {"dd", 12, 42}}},
        // The gap (101 - 80 + 2*10) / 2 = 20 drops the remainder 1.
        Case{"GapDropsTheRemainder",
             "aa bb cc dddd",
             101,
             22,
             {{"aa", 12, 22}, {"bb", 52, 22}, {"cc", 92, 22}, {"dddd", 12, 42}}},
        Case{"OverWideWordAtTheStartIsDrawnAlone",
             "abcdefghijkl xy",
             100,
             22,
             {{"abcdefghijkl", 12, 22}, {"xy", 12, 42}}},
        // aa bb justified with gap 60; the wide word carried down is joined by cc.
        Case{"OverWideWordAfterAJustifiedLineIsJoinedByTheNext",
             "aa bb abcdefghijkl cc",
             100,
             22,
             {{"aa", 12, 22}, {"bb", 92, 22}, {"abcdefghijkl", 12, 42}, {"cc", 142, 42}}},
        Case{"OverWideWordAfterASingleWordJoinsItsLine",
             "aa abcdefghijkl bb",
             100,
             22,
             {{"aa", 12, 22}, {"abcdefghijkl", 42, 22}, {"bb", 12, 42}}},
        // Two leading blanks make two empty words: an indent of two gaps.
        Case{"LeadingDoubleBlankIndentsByTwoGaps",
             "  aa bb cc",
             101,
             22,
             {{"aa", 32, 22}, {"bb", 62, 22}, {"cc", 92, 22}}},
        // The empty word between the two blanks counts: gap (100 - 90 + 3*10) / 3 = 13.
        Case{"DoubleBlankInsideAddsAGapWhenJustified",
             "aa  bb cc dddddddd",
             100,
             22,
             {{"aa", 12, 22}, {"bb", 58, 22}, {"cc", 91, 22}, {"dddddddd", 12, 42}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(BreakJustified, EveryLineStartsAtTheMargin) {
  std::vector<TextPiece> expected = {{"aa", 18, 33}, {"bb", 78, 33}, {"cc", 18, 53}};
  EXPECT_EQ(Pieces(BreakJustified("aa bb cc", TenPerCharacter, 18, 80, 10, 20, 33)), expected);
}

// The fixed distances are the design's at 96 pixels per inch and scale with
// the setting, rounded to the nearest pixel.
TEST(PanelMetrics, ScaleWithThePixelsPerInch) {
  struct Row {
    int tag, ppi, margin, allowance, spacing, top;
  };
  for (const Row& r : {Row{22, 96, 12, 28, 5, 22}, Row{38, 96, 12, 28, 5, 38}, Row{22, 120, 15, 35, 6, 28},
                       Row{38, 120, 15, 35, 6, 48}, Row{22, 144, 18, 42, 8, 33}, Row{38, 144, 18, 42, 8, 57}}) {
    PanelMetrics m = PanelMetricsFor(r.tag, r.ppi);
    EXPECT_EQ(m.margin, r.margin) << r.ppi;
    EXPECT_EQ(m.rightAllowance, r.allowance) << r.ppi;
    EXPECT_EQ(m.lineSpacing, r.spacing) << r.ppi;
    EXPECT_EQ(m.top, r.top) << r.tag << " at " << r.ppi;
  }
}

}  // namespace
