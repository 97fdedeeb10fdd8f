// Matched-block colours, the display width and what a build tells the frame.
#include "support/EngineFixture.h"

#include "merge/engine/UserOptions.h"

#include <cstdint>

namespace {
class ColouringTest : public EngineTest {
  protected:
    static std::vector<int16_t> roles(LineIndex first, LineIndex last) {
        return {usLineCol + first, usLineCol + last + 1};
    }
};

TEST_F(ColouringTest, IdenticalFilesAreOneBlockOfRoleZero) {
    ASSERT_EQ(build(Lines({"a", "b", "c"}), Lines({"a", "b", "c"})), 1);
    EXPECT_EQ(roles(1, 6), (std::vector<int16_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(ColouringTest, NeighbouringBlocksDiffer) {
    // Blocks (a, b) at A 1-2 / B 7-8 and (c, d) at A 3-4 / B 5-6.
    ASSERT_EQ(build(Lines({"a", "b", "c", "d"}), Lines({"c", "d", "a", "b"})), 1);
    EXPECT_EQ(roles(1, 8), (std::vector<int16_t>{0, 0, 1, 1, 1, 1, 0, 0}));
}

TEST_F(ColouringTest, UnmatchedLinesKeepRoleFour) {
    ASSERT_EQ(build(Lines({"a", "x", "b"}), Lines({"a", "y", "b"})), 1);
    // a and b are separate blocks; b sees the unmatched y above it in B, so both get 0.
    EXPECT_EQ(roles(1, 6), (std::vector<int16_t>{0, 4, 0, 0, 4, 0}));
}

TEST_F(ColouringTest, FourBlocksCycleThroughDistinctRoles) {
    // Four one-line blocks in reverse order: each must differ from the A line above it and
    // from the B lines around its partner.
    ASSERT_EQ(build(Lines({"a", "b", "c", "d"}), Lines({"d", "c", "b", "a"})), 1);
    const int nA = 4;
    for (LineIndex i = 1; i <= nA; ++i) {
        ASSERT_NE(ltLinePair[i], 0);
        EXPECT_EQ(usLineCol[i], usLineCol[ltLinePair[i]]);
        EXPECT_LE(usLineCol[i], 3);
        if (i > 1) {
            EXPECT_NE(usLineCol[i], usLineCol[i - 1]) << i;
        }
    }
}

// The widest line any view shows, in the columns the rows draw, plus 7, however long it is.
TEST_F(ColouringTest, MaxLengthMeasuresTheWidestShownLineWhole) {
    std::string eAcutes;
    for (int i = 0; i < 1000; ++i)
        eAcutes += "\xC3\xA9";
    // The widest line is a line of file B shown only in the composite; the CR ends it.
    const std::string crLine = std::string(20, 'b') + "\r" + std::string(30, 'c') + "\n";
    struct Case {
        const char* name;
        int32_t cbTab;
        uint16_t ignoreAllBlanks;
        std::string fileA, fileB;
        int32_t expected;
    } cases[] = {
        {"tabs", 8, 0, "\t\tx\nshort\n", "short\n", 17 + 7},
        {"2,000 columns, no cut", 4, 0, std::string(2000, 'w') + "\n", "v\n", 2007},
        {"CR in the last line of B", 4, 0, "a\n", "a\n" + crLine, 27},
        {"CR in a line in the middle of B", 4, 0, "a\n", "a\n" + crLine + "z\n", 27},
        {"UTF-8: a column per character", 4, 0, eAcutes + "\n", "v\n", 1007},
        {"a stray byte: a column per byte", 4, 0, eAcutes + "\xFF\n", "v\n", 2008},
        {"a byte order mark takes none", 4, 0,
         "\xEF\xBB\xBF"
         "abc\n",
         "v\n", 10},
        {"file B's wider partner, shown in file B only", 4, 1, "a=b\nx\n", "a    =    b\ny\n",
         11 + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uoUserOptions.cbTab = c.cbTab;
        uoUserOptions.fIgnoreAllBlanks = c.ignoreAllBlanks;
        ASSERT_EQ(build(c.fileA, c.fileB), 1);
        EXPECT_EQ(lMaxLength, c.expected);
        engine.ReleaseMemory();
    }
}

// A hand-edited profile can hold any tab width. The width is kept as stored; lines are measured
// as the view draws them, where a negative width makes a tab disappear (as 0 does). No count
// wraps, however many tabs a line has: the width stops at the largest 32-bit value.
TEST_F(ColouringTest, MaxLengthUnderTabWidthsOutsideTheDialogsRange) {
    const std::string manyTabs = std::string(65536, '\t') + std::string(600, 'x') + "\n";
    struct Case {
        const char* name;
        int32_t cbTab;
        std::string fileA;
        int32_t expected;
    } cases[] = {
        {"negative, 65,536 tabs: the 600 x are drawn", -1, manyTabs, 600 + 7},
        {"negative, short line: the tab is drawn as nothing", -1,
         "\t" + std::string(20, 'x') + "\n", 20 + 7},
        {"lowest", INT32_MIN, manyTabs, 600 + 7},
        {"above 511", 600, "\tx\n", 601 + 7},
        {"highest, 65,536 tabs", INT32_MAX, manyTabs, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uoUserOptions.cbTab = c.cbTab;
        ASSERT_EQ(build(c.fileA, "b\n"), 1);
        EXPECT_EQ(lMaxLength, c.expected);
        EXPECT_EQ(uoUserOptions.cbTab, c.cbTab);
        engine.ReleaseMemory();
    }
}

// A build that fails leaves the tables invalid even when nobody cleared them before it.
TEST_F(ColouringTest, FailedBuildWithoutClearTablesLeavesTheTablesInvalid) {
    ASSERT_EQ(build("a\n", "a\n"), 1);
    ASSERT_TRUE(fTablesValid);
    files[FILE_B] = (dir / "missing.txt").string();
    EXPECT_EQ(engine.CreateTables(), 0);
    EXPECT_FALSE(fTablesValid);
    EXPECT_EQ(ltLineNext, nullptr);
}

// A negative tab width (a stored options record may hold one) draws a tab as nothing, so it is
// measured as no column however many tabs a line has: 65536 tabs and an x make one column.
TEST_F(ColouringTest, MaxLengthWithNegativeTabsOverAnyLength) {
    uoUserOptions.cbTab = -1;
    ASSERT_EQ(build(std::string(65536, '\t') + "x\nyy\n", "q\n"), 1);
    EXPECT_EQ(lMaxLength, 2 + 7);
}

TEST_F(ColouringTest, MakeTablesPostsItsOutcome) {
    files[FILE_A] = writeFile("a.txt", "a\n");
    files[FILE_B] = writeFile("b.txt", "a\n");
    engine.MakeTables();
    EXPECT_EQ(engine.posted, std::vector<int>{UM_TABLES_MADE});
    EXPECT_TRUE(fTablesValid);

    engine.posted.clear();
    engine.ClearTables();
    EXPECT_FALSE(fTablesValid);
    EXPECT_TRUE(engine.waitPointer);
    EXPECT_EQ(titles[COMPOSITE], "Composite");
    engine.ReleaseMemory();
    files[FILE_B] = (dir / "missing.txt").string();
    engine.MakeTables();
    EXPECT_EQ(engine.posted, std::vector<int>{UM_FAIL});

    engine.posted.clear();
    fsTableAction = TABLE_ACTION_CLOSING;
    engine.MakeTables();
    EXPECT_TRUE(engine.posted.empty());
}
} // namespace
