// Builds many small random file pairs whose lines repeat often and checks what must hold for
// every comparison (support/TableInvariants.h), under every combination of the comparison options.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/engine/UserOptions.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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
        // Now and then one file, or both, has no lines: it is empty or starts with a Ctrl-Z.
        if (round % 7 == 2 || round % 49 == 5)
            a = round % 2 ? "" : "\x1A" + a;
        if (round % 7 == 5)
            b = round % 3 ? "" : "\x1A" + b;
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

// Pairs of 40,000 lines a file, well past any fixed limit: lines drawn from a few hundred texts
// (so that most repeat), file B made from file A by moving blocks far, deleting and inserting
// lines and changing blanks and case, under each blank and case option.
TEST_F(InvariantsTest, PairsPastSixtyFiveThousandLinesKeepEveryLine) {
    std::mt19937 random(70000);
    std::uniform_int_distribution<int> word(0, 299);
    std::uniform_int_distribution<int> roll(0, 99);
    auto line = [&] {
        const int w = word(random);
        return std::string(static_cast<size_t>(w % 4), ' ') + (w % 7 == 0 ? "Line " : "line ") +
               std::to_string(w) + (w % 5 == 0 ? " \r\n" : "\n");
    };
    std::vector<std::string> a;
    for (int i = 0; i < 40000; ++i)
        a.push_back(line());
    for (int round = 0; round < 4; ++round) {
        std::vector<std::string> b = a;
        for (size_t at = 0; at + 200 < b.size(); at += 150) {
            const int r = roll(random);
            if (r < 20) { // a block of 50 lines moved 20,000 lines further
                const size_t to = std::min(b.size(), at + 20000);
                std::rotate(b.begin() + static_cast<long>(at),
                            b.begin() + static_cast<long>(at + 50),
                            b.begin() + static_cast<long>(to));
            } else if (r < 40) {
                b.erase(b.begin() + static_cast<long>(at));
            } else if (r < 60) {
                b.insert(b.begin() + static_cast<long>(at), line());
            } else if (r < 80) {
                b[at] = " " + b[at];
            }
        }
        uoUserOptions.fIgnoreLeadingBlanks = round == 1;
        uoUserOptions.fIgnoreTrailingBlanks = round == 2;
        uoUserOptions.fIgnoreAllBlanks = round == 3;
        uoUserOptions.fCaseSensitive = round % 2;
        uoUserOptions.fInterleaveUniqueLines = round >= 2;
        std::string textA, textB;
        for (const auto& l : a)
            textA += l;
        for (const auto& l : b)
            textB += l;
        ASSERT_EQ(build(textA, textB), 1);
        ASSERT_GT(lTotalLines, 65535);
        ASSERT_EQ(CheckTableInvariants(), "") << "round " << round;
        ASSERT_EQ(CheckFreshBuild(), "") << "round " << round;
        engine.ReleaseMemory();
    }
}
} // namespace
