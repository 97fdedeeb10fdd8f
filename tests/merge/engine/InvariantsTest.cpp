// Builds many small random file pairs whose lines repeat often and checks what must hold for
// every comparison (support/TableInvariants.h), under every combination of the comparison options.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/engine/UserOptions.h"

#include <random>

namespace {
class InvariantsTest : public EngineTest {
  protected:
    // Lines drawn from a small alphabet, so that they repeat; with `blanks`, lines also differ
    // only in blanks, case or carriage returns, which the options may or may not ignore.
    static std::string randomFile(std::mt19937& random, int alphabet, int maxLines, bool blanks) {
        static const char* const variants[] = {"", " ", "\t", "  ", "\r"};
        std::uniform_int_distribution<int> lines(1, maxLines);
        std::uniform_int_distribution<int> letter(0, alphabet - 1);
        std::uniform_int_distribution<int> variant(0, 4);
        std::string text;
        for (int n = lines(random); n > 0; --n) {
            char c = static_cast<char>('a' + letter(random));
            if (blanks && variant(random) == 0)
                c = static_cast<char>(c - 0x20);
            text += blanks
                        ? variants[variant(random)] + std::string(1, c) + variants[variant(random)]
                        : std::string(1, c);
            text += "\n";
        }
        if (blanks && variant(random) == 0)
            text.pop_back(); // no line end after the last line
        return text;
    }
};

TEST_F(InvariantsTest, RandomPairsKeepEveryLine) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 640; ++round) {
        const int alphabet = 2 + round % 6;
        const bool blanks = round % 3 == 0;
        std::string a = randomFile(random, alphabet, 30, blanks);
        std::string b = randomFile(random, alphabet, 30, blanks);
        const int options = round % 32;
        uoUserOptions.fInterleaveUniqueLines = options & 1;
        uoUserOptions.fIgnoreLeadingBlanks = (options >> 1) & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (options >> 2) & 1;
        uoUserOptions.fIgnoreAllBlanks = (options >> 3) & 1;
        uoUserOptions.fCaseSensitive = (options >> 4) & 1;
        ASSERT_EQ(build(a, b), 1);
        const std::string what = "round " + std::to_string(round) + " A=" + a + " B=" + b;
        ASSERT_EQ(CheckTableInvariants(), "") << what;
        ASSERT_EQ(CheckFreshBuild(), "") << what;
        ASSERT_EQ(CheckChangedLines(), "") << what;
        engine.ReleaseMemory();
    }
}
// Files far larger than the fuzzer makes: long runs of a few repeated lines nest matched blocks
// deeply and leave long stretches of moved and unpaired lines.
TEST_F(InvariantsTest, LargePairsKeepEveryLine) {
    std::mt19937 random(65535);
    for (int round = 0; round < 4; ++round) {
        const int alphabet = 2 + round;
        uoUserOptions.fInterleaveUniqueLines = round % 2;
        ASSERT_EQ(build(randomFile(random, alphabet, 30000, round >= 2),
                        randomFile(random, alphabet, 30000, round >= 2)),
                  1);
        ASSERT_EQ(CheckTableInvariants(), "") << "round " << round;
        engine.ReleaseMemory();
    }
}
} // namespace
