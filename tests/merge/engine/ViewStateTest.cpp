// Displayed lines and RelLine over a composite with excluded lines.
#include "support/EngineFixture.h"

#include "merge/composite/NewLines.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

namespace {
class ViewStateTest : public EngineTest {
  protected:
    // Composite p, q, r, s, t (all unique lines of A, then B's), with `excluded` lines excluded.
    void buildWithExcluded(std::initializer_list<LineIndex> excluded) {
        ASSERT_EQ(build(Lines({"p", "q", "r"}), Lines({"s", "t"})), 1);
        ASSERT_EQ(compositeOrder(), (std::vector<LineIndex>{1, 2, 3, 4, 5}));
        for (LineIndex lt : excluded) {
            fFlag[lt] |= FLAG_EXCLUDED;
            ++lExcluded;
        }
    }
};

TEST_F(ViewStateTest, FilesAUseIndexArithmetic) {
    ASSERT_EQ(build(Lines({"a", "b"}), Lines({"c"})), 1);
    file = FILE_A;
    EXPECT_EQ(RelLine(2, 1), 3); // runs into file B: no bounds test
    EXPECT_EQ(RelLine(2, -5), -3);
    file = FILE_B;
    EXPECT_EQ(FirstDisplayedLine(), 3);
    uoUserOptions.fShowExcludedLines = 0;
    EXPECT_EQ(DisplayedLineCount(), 1);
}

TEST_F(ViewStateTest, HiddenLinesAreSkipped) {
    buildWithExcluded({1, 3, 5});
    uoUserOptions.fShowExcludedLines = 0;
    EXPECT_EQ(FirstDisplayedLine(), 2);
    EXPECT_EQ(DisplayedLineCount(), 2);
    EXPECT_EQ(LineAtPosition(1), 2);
    EXPECT_EQ(LineAtPosition(2), 4);
    EXPECT_EQ(RelLine(2, 1), 4);
    EXPECT_EQ(RelLine(4, 1), 0); // only hidden lines follow
    EXPECT_EQ(RelLine(4, -1), 2);
    EXPECT_EQ(RelLine(2, -1), 0);
    EXPECT_EQ(RelLine(0, 3), 0);
    EXPECT_EQ(RelLine(4, 0), 4);
    EXPECT_EQ(engine.RelLine(2, 1), 4);
}

TEST_F(ViewStateTest, ShownExcludedLinesCountLikeOthers) {
    buildWithExcluded({1, 3, 5});
    uoUserOptions.fShowExcludedLines = 1;
    EXPECT_EQ(FirstDisplayedLine(), 1);
    EXPECT_EQ(DisplayedLineCount(), 5);
    EXPECT_EQ(RelLine(1, 2), 3);
    EXPECT_EQ(RelLine(5, -4), 1);
    EXPECT_EQ(RelLine(5, 1), 0);
}

// File A: m1 a1 m2 a2 (1-4); file B: m1 b1 m2 (5-7); the composite: m1 a1 b1 m2 a2, and an
// added line x after a2 (8).
struct CounterpartCase {
    const char* name;
    FileNumber shown;
    FileNumber from;
    LineIndex line;
    std::vector<LineIndex> hidden; // excluded and hidden
    LineIndex expected;
};

class CounterpartTest : public EngineTest, public ::testing::WithParamInterface<CounterpartCase> {};

TEST_P(CounterpartTest, LineThenPartnerThenNearestBefore) {
    const CounterpartCase& c = GetParam();
    ASSERT_EQ(build(Lines({"m1", "a1", "m2", "a2"}), Lines({"m1", "b1", "m2"})), 1);
    ASSERT_TRUE(InsertNewLines(engine, 4, "x\n", "\n"));
    ASSERT_EQ(compositeOrder(), (std::vector<LineIndex>{1, 2, 6, 3, 4, 8}));
    uoUserOptions.fShowExcludedLines = c.hidden.empty() ? 1 : 0;
    for (LineIndex lt : c.hidden) {
        fFlag[lt] |= FLAG_EXCLUDED;
        ++lExcluded;
    }
    file = c.shown;
    EXPECT_EQ(DisplayedCounterpart(c.line, c.from), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CounterpartTest,
    ::testing::Values(
        CounterpartCase{"ShownLineItself", FILE_A, COMPOSITE, 4, {}, 4},
        CounterpartCase{"PartnerInFileB", FILE_B, COMPOSITE, 3, {}, 7},
        CounterpartCase{"UniqueBInFileAIsTheLineBefore", FILE_A, COMPOSITE, 6, {}, 2},
        CounterpartCase{"UniqueAInFileBIsThePartnerBefore", FILE_B, COMPOSITE, 4, {}, 7},
        CounterpartCase{"AddedLineInFileA", FILE_A, COMPOSITE, 8, {}, 4},
        CounterpartCase{"UniqueAInFileBFromFileA", FILE_B, FILE_A, 2, {}, 5},
        CounterpartCase{"MatchedBInTheCompositeIsItsPartner", COMPOSITE, FILE_B, 7, {}, 3},
        CounterpartCase{"HiddenLineGivesTheLineBefore", COMPOSITE, FILE_A, 4, {4}, 3},
        CounterpartCase{"HiddenPartnerGivesTheLineBefore", COMPOSITE, FILE_B, 7, {3}, 6},
        CounterpartCase{"NothingBeforeGivesTheFirstDisplayedLine", COMPOSITE, FILE_B, 5, {1}, 2},
        CounterpartCase{"NoLineGivesTheFirstDisplayedLine", FILE_B, COMPOSITE, 0, {}, 5},
        CounterpartCase{"NothingDisplayedGivesNone", COMPOSITE, FILE_A, 2, {1, 2, 6, 3, 4, 8}, 0}),
    [](const ::testing::TestParamInfo<CounterpartCase>& p) { return std::string(p.param.name); });

// A changed line stands for the line it is changed from, while differences inside lines are
// shown. A: m1 "a = 1;" m2 (1-3); B: m1 "a = 2;" m2 (4-6).
TEST_F(ViewStateTest, ChangedLineStandsForItsPartner) {
    ASSERT_EQ(build(Lines({"m1", "a = 1;", "m2"}), Lines({"m1", "a = 2;", "m2"})), 1);
    file = FILE_B;
    EXPECT_EQ(DisplayedCounterpart(2, FILE_A), 5);
    file = FILE_A;
    EXPECT_EQ(DisplayedCounterpart(5, FILE_B), 2);
    // Off, they are unique lines: the partner of the line before stands for them.
    fShowInnerDifferences = false;
    EXPECT_EQ(DisplayedCounterpart(5, FILE_B), 1);
    file = FILE_B;
    EXPECT_EQ(DisplayedCounterpart(2, FILE_A), 4);
}

TEST_F(ViewStateTest, DisplayedPositionCountsShownLinesOnly) {
    buildWithExcluded({1, 3});
    uoUserOptions.fShowExcludedLines = 0;
    EXPECT_EQ(DisplayedPosition(2), 1);
    EXPECT_EQ(DisplayedPosition(5), 3);
    EXPECT_EQ(DisplayedPosition(3), 0); // hidden
    file = FILE_B;
    EXPECT_EQ(DisplayedPosition(5), 2);
    EXPECT_EQ(DisplayedPosition(2), 0); // file A's
}
} // namespace
