// Large pairs are built with a few threads: the tables must be exactly those of a build on one
// thread, whatever the files and options, also when the system starts no thread.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"
#include "support/TableSnapshot.h"

#include "merge/engine/BuildParts.h"
#include "merge/engine/InputFileStream.h"
#include "merge/engine/UserOptions.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
struct Case {
    const char* name;
    int texts;     // distinct texts file A draws its lines from
    int longShare; // per mille: lines past 512 bytes that share their first 520
    int crlfShare; // per mille: lines ended by CR LF
    bool crlfInB;  // only file B's
    int options;   // 1 ignore case, 2 leading, 4 trailing, 8 all blanks
    bool withBase; // three-way: file A is the base as well, each side edited from it
    bool refused;  // the system starts no thread
    // Appended to file A: a Ctrl-Z of its own moves file B's text up a byte; bytes after it are no
    // text, a carriage return among them included.
    const char* afterA;
    bool alike; // texts come in pairs of equal hash and ends: "11 + 60 w5" and "60 + 11 w5"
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
        if (c.alike)
            line = (mille(random) < 500 ? "11 + 60 " : "60 + 11 ") + line;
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

std::string joined(std::mt19937& random, const Case& c, const std::vector<std::string>& lines,
                   bool crlf = true) {
    std::uniform_int_distribution<int> mille(0, 999);
    std::string text;
    for (const std::string& line : lines)
        text += line + (mille(random) < c.crlfShare && crlf ? "\r\n" : "\n");
    return text;
}

class ThreadedBuildTest : public EngineTest {};

TEST_F(ThreadedBuildTest, SameTablesAsOneThread) {
    // Lines enough for every pass to split: file A and file B together, and each side with the
    // base, hold more than MergeEngine::kThreadedLines.
    const int lines = static_cast<int>(MergeEngine::kThreadedLines / 2) + 20000;
    const Case cases[] = {
        {"edited, repeats and moves", 60000, 0, 0, false, 0, false, false, "", false},
        {"long lines, CR LF, ignore case and trailing blanks", 60000, 100, 300, false, 1 | 4, false,
         false, "", false},
        {"ignore all blanks", 60000, 30, 100, false, 8, false, false, "\x1A", false},
        {"ignore leading blanks", 60000, 0, 0, false, 2, false, false, "", false},
        {"few texts: one region would be crowded", 12, 0, 0, false, 0, false, false, "", false},
        {"every line its own text, many long", 1 << 30, 300, 0, false, 1, false, false, "", false},
        {"no thread can be started", 60000, 10, 10, false, 0, false, true, "", false},
        {"three-way", 60000, 10, 10, false, 4, true, false, "", false},
        {"texts of equal hash, many and few", 60000, 0, 0, false, 0, false, false, "", true},
        {"texts of equal hash, a few of each", 2000, 0, 0, false, 0, false, false, "", true},
        {"texts of equal hash, each once or twice", 1 << 30, 0, 0, false, 0, false, false, "",
         true},
        {"texts of equal hash, CR LF, ignore case", 60000, 0, 300, false, 1, false, false, "",
         true},
        {"CR LF in file B only", 60000, 0, 300, true, 0, false, false, "", false},
        {"ignore case, no CR in the texts, bytes after file A's", 60000, 0, 0, false, 1, false,
         false, "\x1A after\r\n", false},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> linesA = linesOfA(random, c, lines);
        const std::string a = joined(random, c, linesA, !c.crlfInB) + c.afterA;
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

// The helpers an engine keeps serve its later builds: a crew the system would not let grow, the
// same crew grown by the next build, then kept for one more, which starts no thread.
TEST_F(ThreadedBuildTest, KeptHelpersServeLaterBuilds) {
    const int lines = static_cast<int>(MergeEngine::kThreadedLines / 2) + 20000;
    const Case c = {"", 60000, 10, 10, false, 0, false, false, "", false};
    std::mt19937 random(11);
    const std::vector<std::string> linesA = linesOfA(random, c, lines);
    const std::string a = joined(random, c, linesA);
    const std::string b = joined(random, c, edited(random, linesA));
    engine.buildThreads = 1;
    ASSERT_EQ(build(a, b), 1);
    const Tables one = Tables::Take();
    engine.ReleaseMemory();
    engine.buildThreads = 0;
    const int startsLeft = lThreadStartsLeft;
    struct Step {
        const char* name;
        int startsLeft; // threads the system would still start
        bool kept;      // the crew is as large as the build wants
    };
    const Step steps[] = {
        {"one helper started", 1, false},
        {"the crew grown", startsLeft, false},
        {"the crew kept", startsLeft, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        lThreadStartsLeft = step.startsLeft;
        ASSERT_EQ(build(a, b), 1);
        if (step.kept) {
            EXPECT_EQ(lThreadStartsLeft, step.startsLeft) << "a thread was started";
        }
        lThreadStartsLeft = startsLeft;
        EXPECT_TRUE(Tables::Take() == one);
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

// Files read side by side, or one after the other on the calling thread while the helpers
// start, that change between being measured and being read, fail to read, or are not two files:
// the outcome is that of a build on one thread, with a base and without.
TEST_F(ThreadedBuildTest, FilesReadSideBySideAsOneAfterTheOther) {
    enum Change { None, Grow, Shrink, Empty, Fail };
    enum CtrlZ { NoCtrlZ, Inside, AtEnd };
    constexpr int BASE = 2;
    struct ReadCase {
        const char* name;
        int file; // the file that changes: FILE_A, FILE_B or BASE
        Change change;
        const char* a; // file A: "" a text of its own, else this name
        const char* b; // file B: the same
        CtrlZ ctrlZ;   // where file A has a Ctrl-Z of its own
        bool withBase;
    };
    const ReadCase cases[] = {
        {"file A grows", FILE_A, Grow, "", "", NoCtrlZ, false},
        {"file A shrinks", FILE_A, Shrink, "", "", NoCtrlZ, false},
        {"file A is emptied", FILE_A, Empty, "", "", NoCtrlZ, false},
        {"file B shrinks", FILE_B, Shrink, "", "", NoCtrlZ, false},
        {"file B is emptied", FILE_B, Empty, "", "", NoCtrlZ, false},
        {"file A cannot be read", FILE_A, Fail, "", "", NoCtrlZ, false},
        {"file B cannot be read", FILE_B, Fail, "", "", NoCtrlZ, false},
        {"file A shrinks, with a Ctrl-Z inside", FILE_A, Shrink, "", "", Inside, false},
        {"a Ctrl-Z inside file A", FILE_A, None, "", "", Inside, false},
        {"file A ends in a Ctrl-Z", FILE_A, None, "", "", AtEnd, false},
        {"file A is /dev/null", FILE_A, None, "/dev/null", "", NoCtrlZ, false},
        {"file B is /dev/null", FILE_A, None, "", "/dev/null", NoCtrlZ, false},
        {"one file by two names", FILE_A, None, "", "a-link.txt", NoCtrlZ, false},
        {"three-way, file A ends in a Ctrl-Z", FILE_A, None, "", "", AtEnd, true},
        {"three-way, file B shrinks", FILE_B, Shrink, "", "", NoCtrlZ, true},
        {"three-way, file A cannot be read", FILE_A, Fail, "", "", NoCtrlZ, true},
        {"three-way, the base shrinks", BASE, Shrink, "", "", NoCtrlZ, true},
        {"three-way, the base cannot be read", BASE, Fail, "", "", NoCtrlZ, true},
    };
    // Long lines: megabytes of few lines, which build fast.
    const std::string filler(40, '-');
    std::string lines[2];
    for (int i = 0; i < 12000; ++i) {
        lines[0] += "line " + std::to_string(i * 7 % 20000) + filler + "\n";
        lines[1] += "line " + std::to_string(i * 3 % 25000) + filler + " b\n";
    }
    // Files of less than kThreadedReadBytes together are read on the calling thread.
    for (const int repeats : {1, 3}) {
        SCOPED_TRACE(repeats == 1 ? "read one after the other" : "read side by side");
        std::string texts[2];
        for (int r = 0; r < repeats; ++r)
            for (int f : {FILE_A, FILE_B})
                texts[f] += lines[f];
        const auto together = static_cast<int64_t>(texts[0].size() + texts[1].size());
        ASSERT_GE(together, MergeEngine::kThreadedBytes);
        ASSERT_EQ(together >= MergeEngine::kThreadedReadBytes, repeats > 1);
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(c.name);
            std::string changed;
            std::atomic<bool> once{false};
            InputFileStream::SetReadFunction(
                [&](int fd, void* buffer, unsigned long count) -> long {
                    char link[4096];
                    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
                    const ssize_t n = ::readlink(fdPath.c_str(), link, sizeof link - 1);
                    if (n > 0 && std::string(link, static_cast<size_t>(n)) == changed &&
                        !once.exchange(true)) {
                        if (c.change == Fail) {
                            errno = EIO;
                            return -1;
                        }
                        if (c.change == Grow)
                            std::ofstream(changed, std::ios::app) << "more\n";
                        if (c.change == Shrink || c.change == Empty)
                            std::filesystem::resize_file(changed, c.change == Empty ? 0 : 400001);
                    }
                    return ::read(fd, buffer, count);
                });
            int made[2];
            Tables tables[2];
            std::string message[2];
            for (const int threads : {1, 0}) {
                std::string a = texts[0], b = texts[1];
                if (c.ctrlZ == Inside)
                    a[300000] = '\x1A';
                if (c.ctrlZ == AtEnd)
                    a += '\x1A';
                files[FILE_A] = *c.a ? std::string(c.a) : writeFile("a.txt", a);
                files[FILE_B] = *c.b ? (dir / c.b).string() : writeFile("b.txt", b);
                if (std::string(c.b) == "a-link.txt") {
                    std::filesystem::remove(files[FILE_B]);
                    std::filesystem::create_hard_link(files[FILE_A], files[FILE_B]);
                }
                baseFile = c.withBase ? writeFile("base.txt", b.substr(b.size() / 3) + a) : "";
                changed =
                    std::filesystem::canonical(c.file == BASE ? baseFile : files[c.file]).string();
                once = false;
                engine.buildThreads = threads;
                pWriteLine[0] = '\0';
                made[threads] = engine.CreateTables();
                message[threads] = pWriteLine;
                if (made[threads] == 1)
                    tables[threads] = Tables::Take();
                engine.ReleaseMemory();
            }
            EXPECT_TRUE(once || c.change == None) << "the file did not change";
            EXPECT_EQ(made[0], made[1]);
            EXPECT_EQ(message[0], message[1]);
            EXPECT_TRUE(tables[0] == tables[1]);
        }
    }
    baseFile.clear();
    InputFileStream::SetReadFunction({});
}

// With helpers, each file of a large pair is measured and hashed in two halves, the second from
// the line after the first line feed past its middle: texts that end, are widest, or hold their
// only carriage return or UTF-8 byte near that line feed, or have none there, build the tables of
// one thread, with the same widest line and Ctrl-Z.
TEST_F(ThreadedBuildTest, FileHalvesBuildAsOneText) {
    std::string lines;
    for (int i = 0; lines.size() < (600u << 10); ++i)
        lines += "line " + std::to_string(i * 7 % 9000) + " of the text\n";
    // Where the second half starts in a file of these bytes.
    auto secondHalf = [](const std::string& text) { return text.find('\n', text.size() / 2) + 1; };
    struct HalfCase {
        const char* name;
        std::string a;
        std::string b = {}; // "": from the lines and the first half of file A
    };
    std::string ctrlZAtCut = lines, ctrlZLate = lines, lineFeedInMiddle = lines + "tail\n";
    ctrlZAtCut[secondHalf(ctrlZAtCut)] = '\x1A';
    ctrlZLate[ctrlZLate.size() * 3 / 4] = '\x1A';
    lineFeedInMiddle[lineFeedInMiddle.size() / 2] = '\n';
    // Lines from to to - 1.
    auto numbers = [](int from, int to, const char* end) {
        std::string text;
        for (int i = from; i < to; ++i)
            text += std::to_string(i) + end;
        return text;
    };
    const int many = static_cast<int>(MergeEngine::kThreadedLines) / 3;
    std::string ctrlZEarly = lines;
    ctrlZEarly[ctrlZEarly.size() / 4] = '\x1A';
    const std::string widest = "\t\xC3\xA9 wide" + std::string(300, 'w') + "\r\n";
    const HalfCase cases[] = {
        {"a Ctrl-Z where the second half starts", ctrlZAtCut},
        {"a Ctrl-Z in the first half", ctrlZEarly},
        {"a Ctrl-Z in the second half", ctrlZLate},
        {"a line feed the middle byte", lineFeedInMiddle},
        {"the second half one line without an end", lines + std::string(lines.size(), 'y')},
        {"one line and its line feed", std::string(lines.size(), 'z') + "\n"},
        {"the widest line, a tab, a CR and UTF-8 only after the middle",
         lines + widest + lines.substr(0, lines.size() / 2)},
        // Lines enough to be paired in regions, which mix the lines' ends into their hashes
        // only when neither text holds a carriage return.
        {"carriage returns only in the second half of file A",
         numbers(0, 2 * many, "\n") + numbers(2 * many, 3 * many, "\r\n"),
         "x\n" + numbers(0, 3 * many, "\n")},
    };
    // The base is measured and hashed in halves too: the same cases as its text, the two sides
    // edited from it.
    for (const HalfCase& c : cases) {
        if (!c.b.empty()) // the pair of many lines is there for the regions only
            continue;
        SCOPED_TRACE(std::string("as the base: ") + c.name);
        const std::string a = "a\n" + lines, b = lines.substr(lines.size() / 2) + "b\n";
        Tables tables[2];
        for (const int threads : {1, 0}) {
            engine.buildThreads = threads;
            ASSERT_EQ(buildWithBase(c.a, a, b), 1);
            tables[threads] = Tables::Take();
            engine.ReleaseMemory();
        }
        EXPECT_TRUE(tables[0] == tables[1]);
    }
    baseFile.clear();
    for (const HalfCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string b =
            !c.b.empty() ? c.b : lines.substr(lines.size() / 3) + c.a.substr(0, c.a.size() / 2);
        Tables tables[2];
        for (const int threads : {1, 0}) {
            engine.buildThreads = threads;
            ASSERT_EQ(build(c.a, b), 1);
            tables[threads] = Tables::Take();
            engine.ReleaseMemory();
        }
        EXPECT_TRUE(tables[0] == tables[1]);
    }
}

// A small pair, or a large one in a process allowed one core, is built on the calling thread alone.
TEST_F(ThreadedBuildTest, BuildsThatStartNoThread) {
    std::string large;
    for (int i = 0; i < static_cast<int>(MergeEngine::kThreadedLines); ++i)
        large += std::to_string(i) + "\n";
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    struct NoThreadCase {
        const char* name;
        std::string a, b;
        const cpu_set_t* cores;
    };
    const NoThreadCase cases[] = {
        {"small pair", "a\nb\n", "b\na\n", &all},
        {"one core", large, "0\n" + large, &one},
    };
    for (const NoThreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sched_setaffinity(0, sizeof *c.cores, c.cores), 0);
        const int startsLeft = lThreadStartsLeft;
        const int made = build(c.a, c.b);
        sched_setaffinity(0, sizeof all, &all);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(lThreadStartsLeft, startsLeft);
        engine.ReleaseMemory();
    }
}
} // namespace
