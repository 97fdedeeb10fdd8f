// Files of any length: the tables are sized from the two files, with no fixed number of lines.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include <string>

namespace {
class LargePairsTest : public EngineTest {
  protected:
    // `lines` lines "l0", "l1", ... each with a line feed.
    static std::string numberedLines(int lines, int first = 0) {
        std::string text;
        text.reserve(static_cast<size_t>(lines) * 8);
        for (int i = first; i < first + lines; ++i)
            text += "l" + std::to_string(i) + "\n";
        return text;
    }
    static int countRole(int16_t role) {
        int n = 0;
        for (LineIndex lt = 1; lt <= lTotalLines; ++lt)
            n += usBackCol[lt] == role;
        return n;
    }
};

TEST_F(LargePairsTest, PairsPastSixtyFiveThousandLinesBuild) {
    ASSERT_EQ(build(numberedLines(40000), numberedLines(30000, 20000)), 1);
    EXPECT_EQ(lNumLines[FILE_A], 40000);
    EXPECT_EQ(lNumLines[FILE_B], 30000);
    EXPECT_EQ(lTotalLines, 70000);
    EXPECT_EQ(ltFreeIndex, 70001);
    // l20000 ... l39999 are matched; the rest of each file is unique.
    EXPECT_EQ(ltLinePair[20001], 40001);
    EXPECT_EQ(ltLinePair[40000], 60000);
    EXPECT_EQ(countRole(ROLE_BACK_MATCHED), 40000);
    EXPECT_EQ(lNumLines[COMPOSITE], 50000);
    EXPECT_EQ(CheckTableInvariants(), "");
    EXPECT_EQ(CheckFreshBuild(), "");
}

// Every line is the same line: one chain of 140,000 lines, paired in order from the start.
TEST_F(LargePairsTest, SeventyThousandEmptyLines) {
    const std::string empty(70000, '\n');
    ASSERT_EQ(build(empty, empty), 1);
    EXPECT_EQ(lNumLines[FILE_A], 70000);
    EXPECT_EQ(ltLinePair[1], 70001);
    EXPECT_EQ(ltLinePair[70000], 140000);
    EXPECT_EQ(lNumLines[COMPOSITE], 70000);
    EXPECT_EQ(CheckTableInvariants(), "");
    engine.ReleaseMemory();

    // One more empty line in file B stays unique at the end.
    ASSERT_EQ(build(empty, empty + "\n"), 1);
    EXPECT_EQ(lNumLines[FILE_B], 70001);
    EXPECT_EQ(ltLinePair[140001], 0);
    EXPECT_EQ(usBackCol[140001], ROLE_BACK_B);
    EXPECT_EQ(CheckTableInvariants(), "");
}

// One changed byte halfway through a 100,000-line pair: only that line differs, on both sides.
TEST_F(LargePairsTest, IdenticalButOneByteInTheMiddle) {
    const std::string a = numberedLines(50000);
    std::string b = a;
    const size_t middle = a.find("l25000\n");
    b[middle + 1] = '9'; // "l95000"
    ASSERT_EQ(build(a, b), 1);
    EXPECT_EQ(ltLinePair[25001], 0);
    EXPECT_EQ(ltLinePair[75001], 0);
    EXPECT_EQ(usBackCol[25001], ROLE_BACK_A);
    EXPECT_EQ(usBackCol[75001], ROLE_BACK_B);
    EXPECT_EQ(countRole(ROLE_BACK_MATCHED), 2 * 49999);
    // The two versions stand together between the matched lines around them.
    EXPECT_EQ(ltLineNext[25000], 25001);
    EXPECT_EQ(ltLineNext[25001], 75001);
    EXPECT_EQ(ltLineNext[75001], 25002);
    EXPECT_EQ(lNumLines[COMPOSITE], 50001);
    EXPECT_EQ(CheckTableInvariants(), "");
}

// A pair of one line each used to take tables for 65,536 lines (768 KB for the line starts and
// hashes alone); now every table has one entry for each line and slot 0, and the hash table two
// buckets for each line: at most 37 bytes in all.
TEST_F(LargePairsTest, TablesGrowWithTheLines) {
    for (int lines : {1, 1000, 70000}) {
        ASSERT_EQ(build(numberedLines(lines), numberedLines(lines, 1)), 1);
        EXPECT_LE(engine.TableBytes(), 37u * static_cast<size_t>(lTotalLines + 1))
            << lines << " lines";
        engine.ReleaseMemory();
    }
    ASSERT_EQ(build("a\n", "b\n"), 1);
    EXPECT_LE(engine.TableBytes(), 3 * 29u + 4 * sizeof(LineIndex)); // three slots, four buckets
}
} // namespace
