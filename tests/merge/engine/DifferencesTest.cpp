// Finding the next and previous difference of the file shown.
#include "support/EngineFixture.h"

#include "merge/engine/Differences.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

namespace {
// File A: m1 a1 m2 a2 a3 m3 m4 a4 (indexes 1-8); file B: m1 b1 m2 m3 b2 m4 (9-14). m lines are
// matched, a and b lines unique. Rows of each view:
//   composite  1 m1  2 a1  3 b1  4 m2  5 a2  6 a3  7 m3  8 b2  9 m4  10 a4
//   file A     1 m1  2 a1  3 m2  4 a2  5 a3  6 m3  7 m4  8 a4
//   file B     1 m1  2 b1  3 m2  4 m3  5 b2  6 m4
constexpr LineIndex M2 = 3, M3 = 6, M4 = 7, B2 = 13;

struct DifferenceCase {
    const char* name;
    FileNumber shown;
    std::vector<LineIndex> hidden; // excluded, with excluded lines not shown
    int32_t fromRow;
    int32_t direction;
    int32_t row;  // the difference's first row; 0: none
    int32_t rows; // its length (limit 3)
};

class DifferencesTest : public EngineTest, public ::testing::WithParamInterface<DifferenceCase> {};

TEST_P(DifferencesTest, FindsTheNearestDifferenceStart) {
    const DifferenceCase& c = GetParam();
    ASSERT_EQ(build(Lines({"m1", "a1", "m2", "a2", "a3", "m3", "m4", "a4"}),
                    Lines({"m1", "b1", "m2", "m3", "b2", "m4"})),
              1);
    ASSERT_EQ(compositeTexts(), (std::vector<std::string>{"m1", "a1", "b1", "m2", "a2", "a3", "m3",
                                                          "b2", "m4", "a4"}));
    file = c.shown;
    uoUserOptions.fShowExcludedLines = c.hidden.empty() ? 1 : 0;
    for (LineIndex lt : c.hidden) {
        fFlag[lt] |= FLAG_EXCLUDED;
        ++lExcluded;
    }
    const DifferencePlace place =
        FindDifference(LineAtPosition(c.fromRow), c.fromRow, DisplayedLineCount(), c.direction, 3);
    if (c.row == 0) {
        EXPECT_EQ(place, DifferencePlace{});
        return;
    }
    EXPECT_EQ(place, (DifferencePlace{LineAtPosition(c.row), c.row, c.rows}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DifferencesTest,
    ::testing::Values(
        // A changed line's two versions are one difference.
        DifferenceCase{"NextFromMatched", COMPOSITE, {}, 1, 1, 2, 2},
        DifferenceCase{"NextFromADifferencesStart", COMPOSITE, {}, 2, 1, 5, 2},
        DifferenceCase{"NextFromItsBVersion", COMPOSITE, {}, 3, 1, 5, 2},
        DifferenceCase{"NextToTheLastLine", COMPOSITE, {}, 8, 1, 10, 1},
        DifferenceCase{"NoNextFromTheLast", COMPOSITE, {}, 10, 1, 0, 0},
        DifferenceCase{"PreviousFromInsideIsItsStart", COMPOSITE, {}, 6, -1, 5, 2},
        DifferenceCase{"PreviousFromAStart", COMPOSITE, {}, 5, -1, 2, 2},
        DifferenceCase{"PreviousFromMatchedBelow", COMPOSITE, {}, 9, -1, 8, 1},
        DifferenceCase{"NoPreviousFromTheFirst", COMPOSITE, {}, 2, -1, 0, 0},
        DifferenceCase{"NoPreviousFromTheTop", COMPOSITE, {}, 1, -1, 0, 0},
        DifferenceCase{"LengthStopsAtTheLimit", FILE_A, {}, 1, 1, 2, 1},
        DifferenceCase{"FileANext", FILE_A, {}, 4, 1, 8, 1},
        DifferenceCase{"FileANoNextAtItsEnd", FILE_A, {}, 8, 1, 0, 0},
        DifferenceCase{"FileAPrevious", FILE_A, {}, 8, -1, 4, 2},
        DifferenceCase{"FileBNext", FILE_B, {}, 2, 1, 5, 1},
        DifferenceCase{"FileBNoNextAfterTheLast", FILE_B, {}, 6, 1, 0, 0},
        DifferenceCase{"FileBNoPreviousAtItsStart", FILE_B, {}, 2, -1, 0, 0},
        // Hidden m2: a1 b1 a2 a3 become one difference (rows 2-5 of 9).
        DifferenceCase{"HiddenMatchedLineJoins", COMPOSITE, {M2}, 1, 1, 2, 3},
        DifferenceCase{"PastTheJoinedDifference", COMPOSITE, {M2}, 3, 1, 7, 1},
        DifferenceCase{"BackToTheJoinedStart", COMPOSITE, {M2}, 5, -1, 2, 3},
        // Hidden b2: no difference between m3 and a4.
        DifferenceCase{"HiddenDifferenceIsPassed", COMPOSITE, {B2}, 5, 1, 9, 1},
        DifferenceCase{"HiddenDifferenceIsPassedUp", COMPOSITE, {B2}, 9, -1, 5, 2},
        // Hidden m3, b2 and m4: a4 follows a3 directly, in one difference from a2 (rows 5-7).
        DifferenceCase{"NoNextPastHiddenLines", COMPOSITE, {M3, B2, M4}, 5, 1, 0, 0},
        DifferenceCase{"PreviousOverHiddenLines", COMPOSITE, {M3, B2, M4}, 7, -1, 5, 3}),
    [](const ::testing::TestParamInfo<DifferenceCase>& p) { return std::string(p.param.name); });
} // namespace
