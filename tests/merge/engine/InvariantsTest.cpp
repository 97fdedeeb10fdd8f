// Builds many small random file pairs whose lines repeat often and checks what must hold for
// every comparison: symmetric pairs across the files, and a composite list that holds every line
// of file A and exactly those lines of file B whose partner is not placed.
#include "support/EngineFixture.h"

#include "merge/engine/UserOptions.h"

#include <random>
#include <set>

namespace {
class InvariantsTest : public EngineTest {
  protected:
    static std::string randomFile(std::mt19937& random, int alphabet, int maxLines) {
        std::uniform_int_distribution<int> lines(1, maxLines);
        std::uniform_int_distribution<int> letter(0, alphabet - 1);
        std::string text;
        for (int n = lines(random); n > 0; --n)
            text += std::string(1, static_cast<char>('a' + letter(random))) + "\n";
        return text;
    }

    static void checkInvariants(const std::string& what) {
        const LineIndex nA = lNumLines[FILE_A];
        for (LineIndex i = 1; i <= lTotalLines; ++i) {
            LineIndex p = ltLinePair[i];
            if (p == 0)
                continue;
            ASSERT_EQ(ltLinePair[p], i) << what;
            ASSERT_EQ(i <= nA, p > nA) << what << ": pair inside one file at " << i;
            ASSERT_LE(p, lTotalLines) << what;
        }
        std::set<LineIndex> inComposite;
        LineIndex previous = 0;
        int32_t count = 0;
        for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
            ASSERT_EQ(ltLinePrev[lt], previous) << what;
            ASSERT_TRUE(inComposite.insert(lt).second) << what << ": line twice " << lt;
            ASSERT_LE(++count, lTotalLines) << what << ": list does not end";
            previous = lt;
        }
        ASSERT_EQ(ltLinePrev[0], previous) << what;
        ASSERT_EQ(count, lNumLines[COMPOSITE]) << what;
        for (LineIndex a = 1; a <= nA; ++a)
            ASSERT_TRUE(inComposite.count(a)) << what << ": A line missing " << a;
        for (LineIndex b = nA + 1; b <= lTotalLines; ++b) {
            LineIndex p = ltLinePair[b];
            bool partnerPlaced = p != 0 && usBackCol[p] == ROLE_BACK_MATCHED;
            ASSERT_EQ(inComposite.count(b) == 1, !partnerPlaced) << what << ": B line " << b;
        }
    }
};

TEST_F(InvariantsTest, RandomPairsKeepEveryLine) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        const int alphabet = 2 + round % 6;
        std::string a = randomFile(random, alphabet, 30);
        std::string b = randomFile(random, alphabet, 30);
        uoUserOptions.fInterleaveUniqueLines = static_cast<uint16_t>(round % 2);
        ASSERT_EQ(build(a, b), 1);
        std::string what = "round " + std::to_string(round) + " A=" + a + " B=" + b;
        checkInvariants(what);
        if (HasFatalFailure())
            return;
        engine.ReleaseMemory();
    }
}
} // namespace
