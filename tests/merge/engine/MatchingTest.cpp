// Which lines are paired, for the small file pairs that show each matching pass at work.
#include "support/EngineFixture.h"

namespace {
// Lines written one letter each; `pairs` lists every A line's partner as a file-B line number
// (1-based), 0 for unmatched.
struct MatchCase {
    const char* name;
    std::vector<std::string> a, b;
    std::vector<int> pairs;
};

class MatchingTest : public EngineTest {};

TEST_F(MatchingTest, PairsOfTheMatchingPasses) {
    // In "moved blocks" A's "a" pairs with B's third line, so pairs may cross. In "duplicates
    // paired in order" the first "b" of A takes the only "b" of B and the second is left with 0.
    const MatchCase cases[] = {
        {"identical unique lines", {"x", "y", "z"}, {"x", "y", "z"}, {1, 2, 3}},
        {"repeats grow from a unique pair",
         {"a", "b", "b", "c"},
         {"a", "b", "b", "c"},
         {1, 2, 3, 4}},
        {"surplus in A", {"b", "b"}, {"b"}, {1, 0}},
        {"surplus in B breaks a unique pair", {"b"}, {"b", "b"}, {1}},
        {"duplicates paired in order", {"p", "b", "b"}, {"b", "q"}, {0, 1, 0}},
        {"inserted line", {"1", "2", "3"}, {"1", "2", "x", "3"}, {1, 2, 4}},
        {"anchor at the start", {"b", "x", "b"}, {"b", "y"}, {1, 0, 0}},
        {"moved blocks", {"a", "b", "c", "d"}, {"c", "d", "a", "b"}, {3, 4, 1, 2}},
        {"anchor at the end", {"q", "e", "e"}, {"r", "e", "e"}, {0, 2, 3}},
        {"nothing in common", {"p", "q"}, {"r", "s"}, {0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(build(Lines(c.a), Lines(c.b)), 1) << c.name;
        const int nA = lNumLines[FILE_A];
        std::vector<int> pairs;
        // Turns table indexes into file-B line numbers: with nA = 4, partner 7 becomes 3. An
        // unmatched 0 is kept apart, or it would become -4.
        for (LineIndex i = 1; i <= nA; ++i)
            pairs.push_back(ltLinePair[i] == 0 ? 0 : ltLinePair[i] - nA);
        EXPECT_EQ(pairs, c.pairs) << c.name;
        // Runs over both files, so a B line that points to an A line without being its partner is
        // caught too.
        for (LineIndex i = 1; i <= lTotalLines; ++i) {
            if (ltLinePair[i] != 0) {
                EXPECT_EQ(ltLinePair[ltLinePair[i]], i) << c.name << " line " << i;
            }
        }
        engine.ReleaseMemory();
    }
}

TEST_F(MatchingTest, LinesRepeatedOnlyInBStayUnmatched) {
    ASSERT_EQ(build(Lines({"a", "c"}), Lines({"b", "b", "a"})), 1);
    EXPECT_EQ(ltLinePair[3], 0);
    EXPECT_EQ(ltLinePair[4], 0);
    EXPECT_EQ(ltLinePair[1], 5);
}
} // namespace
