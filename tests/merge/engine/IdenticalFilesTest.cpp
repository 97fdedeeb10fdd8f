// Files alike line for line are paired in place without the matching passes (and files of the
// same bytes without hashes): the tables must be exactly those of the full matching.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"
#include "support/TableSnapshot.h"

#include "merge/engine/UserOptions.h"

#include <random>
#include <string>
#include <vector>

namespace {
class IdenticalFilesTest : public EngineTest {
  protected:
    // Builds with and without the shortcuts and expects the same tables.
    void expectSameTables(const std::string& a, const std::string& b, const std::string& what) {
        engine.fShortcuts = false;
        ASSERT_EQ(build(a, b), 1) << what;
        const Tables full = Tables::Take();
        engine.ReleaseMemory();
        engine.fShortcuts = true;
        ASSERT_EQ(build(a, b), 1) << what;
        EXPECT_TRUE(Tables::Take() == full) << what;
        EXPECT_EQ(CheckTableInvariants(), "") << what;
        engine.ReleaseMemory();
    }
};

TEST_F(IdenticalFilesTest, SameTablesAsTheFullMatching) {
    std::mt19937 random(2020);
    // Few texts, so that lines repeat; variants that the options may or may not ignore.
    const char* const variants[] = {"", " ", "\t", "\r", "  "};
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_int_distribution<int> text(0, 5);
    auto line = [&](int t, bool vary) {
        std::string l = vary ? variants[pick(random)] : "";
        l += static_cast<char>((vary && pick(random) == 0 ? 'A' : 'a') + t);
        if (vary)
            l += variants[pick(random)];
        return l + "\n";
    };
    for (int round = 0; round < 400; ++round) {
        const int lines = 1 + round % 40;
        std::vector<int> texts;
        for (int i = 0; i < lines; ++i)
            texts.push_back(text(random));
        std::string a, b;
        const int kind = round % 4;
        for (int i = 0; i < lines; ++i) {
            a += line(texts[static_cast<size_t>(i)], kind != 0);
            // 0: the same bytes; 1, 2: the same texts, blanks and case varied; 3: one text changed.
            const bool changed = kind == 3 && i == round % lines;
            b += line(changed ? (texts[static_cast<size_t>(i)] + 1) % 6
                              : texts[static_cast<size_t>(i)],
                      kind != 0);
        }
        if (kind == 0)
            b = a;
        if (round % 5 == 0) { // no line end after the last line, in one file or both
            a.pop_back();
            if (round % 10 == 0)
                b.pop_back();
        }
        const int options = round % 32;
        uoUserOptions.fInterleaveUniqueLines = options & 1;
        uoUserOptions.fIgnoreLeadingBlanks = (options >> 1) & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (options >> 2) & 1;
        uoUserOptions.fIgnoreAllBlanks = (options >> 3) & 1;
        uoUserOptions.fCaseSensitive = (options >> 4) & 1;
        expectSameTables(a, b, "round " + std::to_string(round) + " A=" + a + " B=" + b);
        if (HasFatalFailure())
            return;
    }
}

// The same bytes need no hashes; alike under the options they are hashed but not matched.
TEST_F(IdenticalFilesTest, AlikeFilesAreNeitherChainedNorExpanded) {
    const std::string a = "x\n y\nx\n";
    ASSERT_EQ(build(a, a), 1);
    const size_t sameBytes = engine.TableBytes();
    EXPECT_EQ(ltLinePair[2], 5);
    engine.ReleaseMemory();

    uoUserOptions.fIgnoreLeadingBlanks = 1;
    ASSERT_EQ(build(a, "x\ny\nx\n"), 1);
    EXPECT_EQ(engine.TableBytes(), sameBytes + 7 * sizeof(uint32_t)); // the hashes, no buckets
    EXPECT_EQ(ltLinePair[2], 5);
    engine.ReleaseMemory();

    engine.fShortcuts = false;
    ASSERT_EQ(build(a, a), 1);
    EXPECT_EQ(engine.TableBytes(), sameBytes + 7 * sizeof(uint32_t) + 12 * sizeof(LineIndex));
}
} // namespace
