// Large pairs are built with a few threads: the tables must be exactly those of a build on one
// thread, whatever the files and options, also when the system starts no thread.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"
#include "support/TableSnapshot.h"

#include "merge/engine/BuildParts.h"
#include "merge/engine/UserOptions.h"

#include <random>
#include <string>
#include <vector>

namespace {
struct Case {
    const char* name;
    int texts;     // distinct texts file A draws its lines from
    int longShare; // per mille: lines past 512 bytes that share their first 520
    int crlfShare; // per mille: lines ended by CR LF
    int options;   // 1 ignore case, 2 leading, 4 trailing, 8 all blanks
    bool withBase; // three-way: file A is the base as well, each side edited from it
    bool refused;  // the system starts no thread
    bool ctrlZ;    // file A ends in a Ctrl-Z of its own, so file B's text moves up a byte
};

// Lines of file A; one to four words of a text, a long line now and then.
std::vector<std::string> linesOfA(std::mt19937& random, const Case& c, int lines) {
    std::uniform_int_distribution<int> text(0, c.texts - 1), mille(0, 999);
    const std::string sharedStart(520, 'x');
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        const int t = text(random);
        std::string line = (mille(random) < c.longShare ? sharedStart : "") + "w" +
                           std::to_string(t) + (t % 3 == 0 ? " x" + std::to_string(t % 7) : "");
        out.push_back(std::move(line));
    }
    return out;
}

// File A's lines edited: lines deleted, added, changed in bytes the options may ignore (case,
// blanks), and blocks moved.
std::vector<std::string> edited(std::mt19937& random, const std::vector<std::string>& a) {
    std::uniform_int_distribution<int> mille(0, 999);
    std::vector<std::string> b;
    b.reserve(a.size() + a.size() / 10);
    for (const std::string& line : a) {
        const int r = mille(random);
        if (r < 30)
            continue;
        if (r < 60)
            b.push_back("new " + std::to_string(mille(random)));
        if (r < 90)
            b.push_back(" " + line + "  ");
        else if (r < 110)
            b.push_back("W" + line.substr(1));
        else
            b.push_back(line);
    }
    for (int move = 0; move < 40; ++move) {
        const size_t length = 20 + static_cast<size_t>(mille(random)) % 200;
        const size_t from = static_cast<size_t>(random()) % (b.size() - length);
        std::vector<std::string> block(b.begin() + static_cast<std::ptrdiff_t>(from),
                                       b.begin() + static_cast<std::ptrdiff_t>(from + length));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(from),
                b.begin() + static_cast<std::ptrdiff_t>(from + length));
        const size_t to = static_cast<size_t>(random()) % b.size();
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), block.begin(), block.end());
    }
    return b;
}

std::string joined(std::mt19937& random, const Case& c, const std::vector<std::string>& lines) {
    std::uniform_int_distribution<int> mille(0, 999);
    std::string text;
    for (const std::string& line : lines)
        text += line + (mille(random) < c.crlfShare ? "\r\n" : "\n");
    return text;
}

class ThreadedBuildTest : public EngineTest {};

TEST_F(ThreadedBuildTest, SameTablesAsOneThread) {
    // Lines enough for every pass to split: file A and file B together, and each side with the
    // base, hold more than MergeEngine::kThreadedLines.
    const int lines = static_cast<int>(MergeEngine::kThreadedLines / 2) + 20000;
    const Case cases[] = {
        {"edited, repeats and moves", 60000, 0, 0, 0, false, false, false},
        {"long lines, CR LF, ignore case and trailing blanks", 60000, 100, 300, 1 | 4, false, false,
         false},
        {"ignore all blanks", 60000, 30, 100, 8, false, false, true},
        {"ignore leading blanks", 60000, 0, 0, 2, false, false, false},
        {"few texts: one region would be crowded", 12, 0, 0, 0, false, false, false},
        {"no thread can be started", 60000, 10, 10, 0, false, true, false},
        {"three-way", 60000, 10, 10, 4, true, false, false},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> linesA = linesOfA(random, c, lines);
        const std::string a = joined(random, c, linesA) + (c.ctrlZ ? "\x1A" : "");
        const std::string b = joined(random, c, edited(random, linesA));
        const std::string base = c.withBase ? joined(random, c, edited(random, linesA)) : "";
        uoUserOptions.fCaseSensitive = (c.options & 1) == 0;
        uoUserOptions.fIgnoreLeadingBlanks = (c.options & 2) != 0;
        uoUserOptions.fIgnoreTrailingBlanks = (c.options & 4) != 0;
        uoUserOptions.fIgnoreAllBlanks = (c.options & 8) != 0;
        auto buildNow = [&] { return c.withBase ? buildWithBase(base, a, b) : build(a, b); };

        engine.buildThreads = 1;
        ASSERT_EQ(buildNow(), 1);
        const Tables one = Tables::Take();
        engine.ReleaseMemory();

        engine.buildThreads = 0;
        const int startsLeft = lThreadStartsLeft;
        if (c.refused)
            lThreadStartsLeft = 0;
        ASSERT_EQ(buildNow(), 1);
        EXPECT_NE(lThreadStartsLeft, c.refused ? 0 : startsLeft) << "threads were asked for";
        lThreadStartsLeft = startsLeft;
        EXPECT_TRUE(Tables::Take() == one);
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

// A small pair is built on the calling thread alone.
TEST_F(ThreadedBuildTest, SmallPairsStartNoThread) {
    const int startsLeft = lThreadStartsLeft;
    ASSERT_EQ(build("a\nb\n", "b\na\n"), 1);
    EXPECT_EQ(lThreadStartsLeft, startsLeft);
}
} // namespace
