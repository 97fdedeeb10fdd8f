// Displayed lines and RelLine over a composite with excluded lines.
#include "support/EngineFixture.h"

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
} // namespace
