// The composite construction against a plain one that walks every range's lines to find its
// longest run: both must give the same list, links, backgrounds and count, line for line, on
// random pairs with moved, repeated and equally long blocks, under the options, with empty files
// and on pairs of a hundred thousand lines and more.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/engine/UserOptions.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {
// The construction written as simply as it can be: each range walks its A lines for the longest
// run of lines paired inside the range (on equal length the one nearest the middle in both files
// together, then the first), places it and goes on with the parts before and after it.
class PlainComposite {
  public:
    void build(LineIndex ltTopA, LineIndex ltBottomA, LineIndex ltTopB, LineIndex ltBottomB) {
        std::vector<Range> pending{{ltTopA, ltBottomA, ltTopB, ltBottomB, 0, 0}};
        while (!pending.empty()) {
            const Range r = pending.back();
            pending.pop_back();
            int32_t maxLength = 0, curLength = 0;
            LineIndex maxStart = 0, curStart = 0;
            for (LineIndex i = r.topA; i <= r.bottomA; ++i) {
                const LineIndex p = ltLinePair[i];
                if (p < r.topB || p > r.bottomB)
                    continue;
                if (i == r.topA || usLineCol[i] != usLineCol[i - 1]) {
                    curLength = 1;
                    curStart = i;
                } else {
                    ++curLength;
                }
                if (curLength == maxLength &&
                    distance(r, curStart, curLength) < distance(r, maxStart, curLength))
                    maxStart = curStart;
                if (curLength > maxLength) {
                    maxLength = curLength;
                    maxStart = curStart;
                }
            }
            if (maxLength > 0) {
                const LineIndex maxStop = maxStart + maxLength - 1;
                for (LineIndex a = maxStart; a <= maxStop; ++a) {
                    if (a > maxStart)
                        ltLinePrev[a] = a - 1;
                    if (a < maxStop)
                        ltLineNext[a] = a + 1;
                    usBackCol[a] = ROLE_BACK_MATCHED;
                    usBackCol[ltLinePair[a]] = ROLE_BACK_MATCHED;
                }
                lNumLines[COMPOSITE] += maxLength;
                pending.push_back(
                    {maxStop + 1, r.bottomA, ltLinePair[maxStop] + 1, r.bottomB, maxStop, r.fol});
                pending.push_back(
                    {r.topA, maxStart - 1, r.topB, ltLinePair[maxStart] - 1, r.prec, maxStart});
                continue;
            }
            LineIndex a = r.topA, b = r.topB, last = r.prec;
            auto inA = [&] { return a <= r.bottomA; };
            auto inB = [&] { return b <= r.bottomB; };
            while (inA() || inB()) {
                if (uoUserOptions.fInterleaveUniqueLines)
                    while (inA() && inB() && !ltLinePair[a] && !ltLinePair[b]) {
                        add(a, last);
                        add(b, last);
                    }
                while (inA() && !ltLinePair[a])
                    add(a, last);
                while (inB() && !ltLinePair[b])
                    add(b, last);
                if (inA())
                    for (const int16_t role = usLineCol[a]; inA() && usLineCol[a] == role;)
                        add(a, last);
                if (inB())
                    for (const int16_t role = usLineCol[b]; inB() && usLineCol[b] == role;)
                        add(b, last);
            }
            ltLineNext[last] = r.fol;
            ltLinePrev[r.fol] = last;
        }
    }

  private:
    struct Range {
        LineIndex topA, bottomA, topB, bottomB, prec, fol;
    };
    static int64_t distance(const Range& r, LineIndex start, int32_t length) {
        return std::llabs(int64_t{r.topA} + r.bottomA - length - 2 * int64_t{start}) +
               std::llabs(int64_t{r.topB} + r.bottomB - 2 * int64_t{ltLinePair[start]} - length);
    }
    static void add(LineIndex& lt, LineIndex& last) {
        ltLinePrev[lt] = last;
        ltLineNext[last] = lt;
        last = lt++;
        ++lNumLines[COMPOSITE];
    }
};

// Everything the construction writes, for every line of both files and the head.
struct Written {
    std::vector<LineIndex> next, prev;
    std::vector<int16_t> back;
    int32_t count;
    bool operator==(const Written&) const = default;
};

class CompositeEquivalenceTest : public EngineTest {
  protected:
    // The tables as matching and colouring leave them for the construction: every link an
    // impossible value (so that a link one construction writes and the other leaves shows), each
    // file's own background, no composite lines.
    static void resetComposite() {
        for (LineIndex lt = 0; lt <= lTotalLines; ++lt) {
            ltLineNext[lt] = ltLinePrev[lt] = -7;
            usBackCol[lt] = lt == 0 ? 0 : lt <= lNumLines[FILE_A] ? ROLE_BACK_A : ROLE_BACK_B;
        }
        lNumLines[COMPOSITE] = 0;
    }
    static Written written() {
        const size_t n = static_cast<size_t>(lTotalLines) + 1;
        return {{ltLineNext, ltLineNext + n},
                {ltLinePrev, ltLinePrev + n},
                {usBackCol, usBackCol + n},
                lNumLines[COMPOSITE]};
    }
    // The first line where the two differ, or "".
    static std::string difference(const Written& ours, const Written& plain) {
        if (ours.count != plain.count)
            return "composite lines " + std::to_string(ours.count) + " against " +
                   std::to_string(plain.count);
        for (size_t lt = 0; lt < ours.next.size(); ++lt)
            if (ours.next[lt] != plain.next[lt] || ours.prev[lt] != plain.prev[lt] ||
                ours.back[lt] != plain.back[lt])
                return "line " + std::to_string(lt) + ": next " + std::to_string(ours.next[lt]) +
                       "/" + std::to_string(plain.next[lt]) + ", prev " +
                       std::to_string(ours.prev[lt]) + "/" + std::to_string(plain.prev[lt]) +
                       ", background " + std::to_string(ours.back[lt]) + "/" +
                       std::to_string(plain.back[lt]);
        return "";
    }

    // Builds the pair, checks the tables, then builds the composite again from the same pairs and
    // colours both ways and compares. "" when all is well.
    std::string compare(const std::string& a, const std::string& b) {
        if (build(a, b) != 1)
            return "the build failed";
        std::string fault = CheckTableInvariants();
        if (fault.empty())
            fault = CheckFreshBuild();
        if (!fault.empty())
            return fault;
        const Written built = written();
        resetComposite();
        engine.Composite(1, lNumLines[FILE_A], lNumLines[FILE_A] + 1, lTotalLines, 0, 0);
        const Written ours = written();
        resetComposite();
        PlainComposite().build(1, lNumLines[FILE_A], lNumLines[FILE_A] + 1, lTotalLines);
        const Written plain = written();
        engine.ReleaseMemory();
        if (ours.back != built.back || ours.count != built.count)
            return "the build's composite is not the one built again";
        return difference(ours, plain);
    }

    static void setOptions(int options) {
        uoUserOptions.fInterleaveUniqueLines = options & 1;
        uoUserOptions.fIgnoreLeadingBlanks = (options >> 1) & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (options >> 2) & 1;
        uoUserOptions.fIgnoreAllBlanks = (options >> 3) & 1;
        uoUserOptions.fCaseSensitive = (options >> 4) & 1;
    }

    static std::string join(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines)
            (text += line) += '\n';
        return text;
    }

    // File A cut into blocks of 1 to `longest` lines (few lengths, so that many blocks are as long
    // as each other) and file B made of the same blocks, some moved far or near, some dropped, some
    // twice, with new lines among them. Lines are unique but for a few that repeat everywhere
    // (blank lines and braces), and some differ from their copy only in blanks or case.
    static std::pair<std::string, std::string> blockPair(std::mt19937& random, int blocks,
                                                         int longest, int tag) {
        std::uniform_int_distribution<int> roll(0, 99);
        std::uniform_int_distribution<int> length(1, longest);
        static const char* const repeated[] = {"", "}", "{", "    return;"};
        std::vector<std::vector<std::string>> cut;
        int serial = 0;
        auto fresh = [&](const char* what) {
            const int r = roll(random);
            if (r < 8)
                return std::string(repeated[r % 4]);
            return std::string(r < 12 ? "  " : "") + (r < 16 ? "Line " : "line ") + what +
                   std::to_string(tag) + "_" + std::to_string(serial++) + (r > 95 ? " " : "");
        };
        std::vector<std::string> a, b;
        for (int k = 0; k < blocks; ++k) {
            std::vector<std::string> block;
            for (int n = length(random); n > 0; --n)
                block.push_back(fresh("a"));
            a.insert(a.end(), block.begin(), block.end());
            if (roll(random) < 15)
                a.push_back(fresh("onlyA"));
            cut.push_back(std::move(block));
        }
        // Some blocks move: a few far, most a step or two.
        std::vector<int> order(cut.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int>(k);
        for (size_t k = 0; k < order.size(); ++k) {
            const int r = roll(random);
            if (r < 10) {
                std::uniform_int_distribution<size_t> anywhere(0, order.size() - 1);
                std::swap(order[k], order[anywhere(random)]);
            } else if (r < 25 && k + 1 < order.size()) {
                std::swap(order[k], order[k + 1]);
            }
        }
        if (roll(random) < 10)
            std::reverse(order.begin(), order.end());
        for (int k : order) {
            const int r = roll(random);
            if (r < 8)
                continue; // dropped
            b.insert(b.end(), cut[k].begin(), cut[k].end());
            if (r < 12)
                b.insert(b.end(), cut[k].begin(), cut[k].end()); // twice
            if (r > 85)
                b.push_back(fresh("onlyB"));
            if (r > 97 && !b.empty()) { // a copy differing in blanks or case
                std::string& last = b.back();
                last = last.empty() ? " " : " " + last;
            }
        }
        return {join(a), join(b)};
    }
};

// Short pairs of a few letters: runs repeat, cross and tie all the time.
TEST_F(CompositeEquivalenceTest, ShortPairsOfFewLetters) {
    std::mt19937 random(2027);
    for (int round = 0; round < 3000; ++round) {
        const int alphabet = 2 + round % 7;
        std::uniform_int_distribution<int> letter(0, alphabet - 1);
        std::uniform_int_distribution<int> lines(0, 4 + round % 40);
        auto text = [&] {
            std::string t;
            for (int n = lines(random); n > 0; --n) {
                const char c = static_cast<char>('a' + letter(random));
                t += (n % 5 == 0 ? std::string(" ") : "") + (n % 7 == 0 ? char(c - 0x20) : c);
                t += '\n';
            }
            return t;
        };
        setOptions(round % 32);
        const std::string a = text(), b = text();
        ASSERT_EQ(compare(a, b), "") << "round " << round << "\nA:\n" << a << "B:\n" << b;
    }
}

// Pairs of up to a few hundred blocks with moves, drops, copies and new lines, one file or the
// other now and then empty.
TEST_F(CompositeEquivalenceTest, PairsOfMovedBlocks) {
    std::mt19937 random(20260104);
    for (int round = 0; round < 600; ++round) {
        const int blocks = 1 + static_cast<int>(random() % (round % 3 == 0 ? 300 : 40));
        auto [a, b] = blockPair(random, blocks, 1 + round % 4, round);
        if (round % 23 == 4)
            a.clear();
        if (round % 29 == 7)
            b = round % 2 ? "" : "\x1A" + b;
        if (round % 31 == 9)
            b = a;
        setOptions(round % 32);
        ASSERT_EQ(compare(a, b), "") << "round " << round << "\nA:\n" << a << "B:\n" << b;
    }
}

// Long pairs: blocks growing to the end (each range's longest block at one end of it), blocks
// all of one length, thousands of blocks moved about, and a file against itself reversed.
TEST_F(CompositeEquivalenceTest, LongPairs) {
    std::mt19937 random(1400);
    auto numbered = [](int from, int to, const char* what) {
        std::vector<std::string> lines;
        for (int i = from; i < to; ++i)
            lines.push_back(std::string(what) + std::to_string(i));
        return lines;
    };
    const std::vector<std::string> a = numbered(0, 60000, "line ");
    for (const bool growing : {true, false}) {
        std::vector<std::string> b = a;
        size_t at = 0;
        for (int k = 1; at < b.size(); ++k) {
            at += static_cast<size_t>(growing ? k : 150);
            if (at < b.size())
                b[at] += " changed";
        }
        uoUserOptions.fInterleaveUniqueLines = growing;
        EXPECT_EQ(compare(join(a), join(b)), "") << (growing ? "growing" : "even");
    }

    auto [movedA, movedB] = blockPair(random, 20000, 3, 0);
    EXPECT_EQ(compare(movedA, movedB), "") << "moved blocks";

    std::vector<std::string> reversed = numbered(0, 20000, "line ");
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(compare(join(numbered(0, 20000, "line ")), join(reversed)), "") << "reversed";
}
} // namespace
