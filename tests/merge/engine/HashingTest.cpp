#include "support/EngineFixture.h"

#include "merge/engine/UserOptions.h"
#include "merge/toolkit/LineColumns.h"

#include <random>

namespace {
class HashingTest : public EngineTest {
  protected:
    // Hashes of every line of `text` (one file) under the current options.
    std::vector<uint32_t> hashes(std::string text) {
        // CountLines and MakeHashValues get a pointer and no length, so the Ctrl-Z must be in
        // place before either reads the text.
        text += CTRL_Z;
        // Lines are numbered from 1, so slot 0 is extra: "a\nb" has 2 lines and needs 3 entries.
        const auto entries = static_cast<size_t>(MergeEngine::CountLines(text.data()) + 1);
        std::vector<char*> lines(entries);
        std::vector<uint32_t> hash(entries);
        pchLine = lines.data();
        ulLineHash = hash.data();
        LineIndex last = engine.MakeHashValues(text.data(), 1);
        // The vectors die on return, so the globals must not keep pointing into them.
        pchLine = nullptr;
        ulLineHash = nullptr;
        // `last` is the number of the last line hashed: 2 returns slots 1 and 2, and 0 returns
        // nothing.
        return {hash.begin() + 1, hash.begin() + 1 + last};
    }
    uint32_t hashOf(const std::string& line) {
        auto all = hashes(line);
        EXPECT_EQ(all.size(), 1u) << line;
        // EXPECT_EQ lets the test go on after a failure, so an empty result must not be indexed.
        return all.empty() ? 0 : all[0];
    }
};

TEST_F(HashingTest, KnownValuesWithDefaultOptions) {
    // Each byte is multiplied by the weight of its position, modulo 2^32: 0x61 * 0xABCDEF01 gives
    // 0x19078F61, the line feed 0x0A * 0x06D39A06 gives 0x4444043C, and they add up to 0x5D4B939D.
    EXPECT_EQ(hashOf("a\n"), 0x5D4B939Du);
    EXPECT_EQ(hashOf("abc\n"), 0x48BB32C2u);
    EXPECT_EQ(hashOf("\n"), 0xB60B560Au);
    EXPECT_EQ(hashOf("\r\n"), 0xB60B560Au);
}

// Whether two single lines hash alike under a set of options.
struct OptionCase {
    const char* name;
    std::string first, second;
    uint16_t leading, trailing, all, caseSensitive;
    bool same;
};

TEST_F(HashingTest, BlankAndCaseOptions) {
    // A line feed is itself a blank, which is why "end" and "end\n" agree once trailing or all
    // blanks are ignored. The strings with a NUL state their length, 4, because a plain literal
    // would stop at the NUL.
    const OptionCase cases[] = {
        {"crlf like lf", "x\r\n", "x\n", 0, 0, 0, 1, true},
        {"cr inside a line never counts", "a\rb\n", "ab\n", 0, 0, 0, 1, true},
        {"last line without lf differs", "end", "end\n", 0, 0, 0, 1, false},
        {"without lf, trailing blanks ignored", "end", "end\n", 0, 1, 0, 1, true},
        {"without lf, all blanks ignored", "end", "end\n", 0, 0, 1, 1, true},
        {"leading blanks and case ignored", "  Foo\n", "foo\n", 1, 0, 0, 0, true},
        {"leading blanks ignored, case kept", "  Foo\n", "foo\n", 1, 0, 0, 1, false},
        {"leading only when exactly 1", "  foo\n", "foo\n", 2, 0, 0, 1, false},
        {"all blanks", "a b\n", "ab\n", 0, 0, 1, 1, true},
        {"all blanks wins over trailing", "a b \t\n", "ab\n", 0, 1, 1, 1, true},
        {"trailing tabs", "a\t \n", "a\n", 0, 1, 0, 1, true},
        {"inner blanks still count with trailing", "a b\n", "ab\n", 0, 1, 0, 1, false},
        {"only ASCII capitals fold", "\xC4\n", "\xE4\n", 0, 0, 0, 0, false},
        {"default is case-sensitive", "A\n", "a\n", 0, 0, 0, 1, false},
        {"NUL bytes are ordinary bytes", std::string("a\0b\n", 4), "ab\n", 0, 0, 0, 1, false},
        {"NUL is a blank", std::string("a\0b\n", 4), "ab\n", 0, 0, 1, 1, true},
    };
    for (const auto& c : cases) {
        uoUserOptions.fIgnoreLeadingBlanks = c.leading;
        uoUserOptions.fIgnoreTrailingBlanks = c.trailing;
        uoUserOptions.fIgnoreAllBlanks = c.all;
        uoUserOptions.fCaseSensitive = c.caseSensitive;
        EXPECT_EQ(hashOf(c.first) == hashOf(c.second), c.same) << c.name;
    }
}

// The hash of every line of a Ctrl-Z-terminated text, computed one byte at a time exactly as
// the rules read, to check the faster hashing against.
std::vector<uint32_t> referenceHashes(const std::string& text, const userOptions& o) {
    uint32_t ulRandom[512];
    ulRandom[0] = 0xABCDEF01u;
    for (int k = 1; k < 512; ++k)
        ulRandom[k] = 5u * ulRandom[k - 1] + 0xABCDEF01u;
    // Line feed, carriage return, NUL and even Ctrl-Z fall in this range, so loops that skip
    // blanks must test for the line and file ends themselves. The unsigned type keeps 0x80 to 0xFF
    // out of it.
    auto blank = [](unsigned char c) { return c <= 0x20; };
    std::vector<uint32_t> result;
    size_t at = 0;
    auto byte = [&] { return static_cast<unsigned char>(text[at]); };
    while (byte() != 0x1A) {
        uint32_t hash = 0, lastNonBlank = 0;
        int index = 0;
        if (o.fIgnoreLeadingBlanks == 1)
            while (blank(byte()) && byte() != '\n' && byte() != 0x1A)
                ++at;
        for (;;) {
            unsigned char c = byte();
            if (c == 0x1A)
                break;
            // A skipped byte does not advance `index`, so it uses up no weight. After 512 counted
            // bytes the scan still runs on to find the end of the line.
            if (!((o.fIgnoreAllBlanks && blank(c)) || c == '\r' || index == 512)) {
                if (!o.fCaseSensitive && c >= 'A' && c <= 'Z')
                    c += 0x20;
                hash += c * ulRandom[index++];
                // Remembers the sum as of the last byte that is not blank; in "a\t \n" it stays at
                // the value after the "a", so the tail drops out.
                if (o.fIgnoreTrailingBlanks && !blank(c))
                    lastNonBlank = hash;
            }
            ++at;
            if (c == '\n')
                break;
        }
        result.push_back(o.fIgnoreTrailingBlanks && !o.fIgnoreAllBlanks ? lastNonBlank : hash);
    }
    return result;
}

TEST_F(HashingTest, AgreesWithByteByByteRulesOnRandomText) {
    std::mt19937 random(516);
    // The length 13 takes in the literal's own NUL, so with the one appended there are 14
    // characters: NUL twice and the line feed three times, to keep most lines short. Ctrl-Z is
    // absent, so no text ends early.
    const std::string alphabet = std::string("aZz \t\r\n\n\n\x80\xFF!", 13) + '\0';
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int length = std::uniform_int_distribution<int>(0, round % 10 == 0 ? 1400 : 60)(random);
        for (int i = 0; i < length; ++i) {
            // The upper bound is one past the last index on purpose: that extra value stands for
            // the run of 40 letters.
            int pick =
                std::uniform_int_distribution<int>(0, static_cast<int>(alphabet.size()))(random);
            // Long stretches without line ends reach the 512-byte limit.
            text += pick == static_cast<int>(alphabet.size()) ? std::string(40, 'q')
                                                              : std::string(1, alphabet[pick]);
        }
        uoUserOptions.fIgnoreLeadingBlanks = round & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (round >> 1) & 1;
        uoUserOptions.fIgnoreAllBlanks = (round >> 2) & 1;
        uoUserOptions.fCaseSensitive = (round >> 3) & 1;
        // hashes() appends its own Ctrl-Z, while referenceHashes() must be given one.
        ASSERT_EQ(hashes(text), referenceHashes(text + '\x1A', uoUserOptions)) << "round " << round;
    }
}

// Under the usual options lines are found and hashed many bytes at a time, and lines that way
// cannot take (a carriage return among the first 512 bytes, the last bytes of the text) one at a
// time: lines of every length around those limits and around 512 bytes, capitals, carriage
// returns before and after the first 512 bytes and bytes above 0x7F, with and without case, must
// hash as the rules say.
TEST_F(HashingTest, UsualOptionsAgreeWithTheRulesAtEveryLineLength) {
    std::mt19937 random(128);
    std::uniform_int_distribution<int> length(0, 200), roll(0, 99);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int lines = 1 + round % 40; lines > 0; --lines) {
            const int n = round % 4 == 0   ? 120 + roll(random) % 20
                          : round % 4 == 1 ? 490 + roll(random) % 40
                                           : length(random);
            for (int k = 0; k < n; ++k) {
                const int r = roll(random);
                text += r < 2 && (round % 3 != 1 || k > 500) ? '\r'
                        : r < 4                              ? '\xC4'
                        : r < 30                             ? char('A' + r % 26)
                                                             : char('a' + r % 26);
            }
            text += '\n';
        }
        if (round % 3 == 0)
            text.pop_back();
        uoUserOptions.fCaseSensitive = round % 2;
        ASSERT_EQ(hashes(text), referenceHashes(text + '\x1A', uoUserOptions)) << "round " << round;
    }
}

TEST_F(HashingTest, OnlyTheFirst512CountedBytesHash) {
    std::string common(512, 'q');
    EXPECT_EQ(hashOf(common + "x\n"), hashOf(common + "y\n"));
    // With one letter fewer, the x or y is byte 512 and still counts; above it was byte 513.
    EXPECT_NE(hashOf(common.substr(1) + "x\n"), hashOf(common.substr(1) + "y\n"));
    // Carriage returns do not use up the 512.
    EXPECT_NE(hashOf("\r" + common.substr(1) + "x\n"), hashOf("\r" + common.substr(1) + "y\n"));
}

TEST_F(HashingTest, LinesEndAtLineFeedsAndTheFileAtCtrlZ) {
    EXPECT_EQ(hashes("a\nb\r\nc").size(), 3u);
    // The literal is split because the "c" would otherwise be read as another hex digit of the
    // escape.
    EXPECT_EQ(hashes("a\nb\x1A"
                     "c\nd\n")
                  .size(),
              2u);
    EXPECT_TRUE(hashes("\x1A"
                       "a\n")
                    .empty());
    EXPECT_EQ(hashes("a\nb\x1A")[1], hashOf("b"));
}

// The tables are sized from CountLines: it must count exactly the lines that hashing stores,
// under every option (ignoring blanks never joins or splits lines).
TEST_F(HashingTest, CountLinesCountsTheLinesThatAreHashed) {
    const struct {
        const char* name;
        std::string text;
        int64_t lines;
    } cases[] = {
        {"nothing", "", 0},
        {"one line feed", "\n", 1},
        {"no line end at the end", "a\nb", 2},
        {"line end at the end", "a\nb\n", 2},
        {"empty lines", std::string(70000, '\n'), 70000},
        {"carriage returns end nothing", "a\rb\r\r\nc", 2},
        {"blanks only", " \t\n \n", 2},
        {"a Ctrl-Z ends the text",
         "a\n\x1A"
         "b\nc\n",
         1},
        {"long lines", std::string(3000, 'x') + "\n" + std::string(100, ' '), 2},
    };
    for (int options = 0; options < 16; ++options) {
        uoUserOptions.fIgnoreLeadingBlanks = options & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (options >> 1) & 1;
        uoUserOptions.fIgnoreAllBlanks = (options >> 2) & 1;
        uoUserOptions.fCaseSensitive = (options >> 3) & 1;
        for (const auto& c : cases) {
            const std::string text = c.text + CTRL_Z;
            EXPECT_EQ(MergeEngine::CountLines(text.data()), c.lines) << c.name;
            EXPECT_EQ(hashes(c.text).size(), static_cast<size_t>(c.lines))
                << c.name << ", options " << options;
        }
    }
}

// The count, the widest line and whether a carriage return is in it, which the build takes from
// one pass over each text: the lines CountLines counts, and the widest as LineColumns measures
// each stored line (the last without a known span, as CalcMaxLength measures it). Lines of every
// length around the 64-byte blocks the pass reads, narrow and wide files, tabs, carriage returns,
// UTF-8, a byte order mark, stray high bytes, and tab widths from -1 to 8.
TEST_F(HashingTest, MeasureLinesAgreesWithTheStoredLines) {
    std::mt19937 random(64);
    std::uniform_int_distribution<int> roll(0, 99);
    const char* const pieces[] = {"\t", "\r", "\xC3\xA9", "\xEF\xBB\xBF", "\xFF", "  "};
    for (int round = 0; round < 600; ++round) {
        const int most = round % 3 == 0 ? 40 : round % 3 == 1 ? 90 : 300;
        std::string text;
        for (int lines = roll(random) % 60; lines > 0; --lines) {
            for (int n = roll(random) * most / 100; n > 0; --n) {
                const int r = roll(random);
                text += round % 4 != 0 && r < 6 ? std::string(pieces[r])
                                                : std::string(1, char('a' + r % 26));
            }
            text += '\n';
        }
        if (round % 5 == 0 && !text.empty())
            text.pop_back();
        // Now and then a Ctrl-Z ends the text before the one that ends what was read.
        const size_t end =
            round % 6 == 1 ? static_cast<size_t>(roll(random)) * text.size() / 100 : text.size();
        text += CTRL_Z;
        text[end] = CTRL_Z;
        const int64_t tab = round % 5 - 1 + (round % 7 == 0 ? 4 : 0);
        int64_t lines = 0, widest = 0;
        for (size_t at = 0; at < end; ++lines) {
            const size_t lineFeed = text.find('\n', at);
            const size_t next =
                lineFeed == std::string::npos || lineFeed > end ? end : lineFeed + 1;
            const bool last = next == end;
            widest = std::max(widest, LineColumns(text.data() + at,
                                                  last ? -1 : static_cast<int64_t>(next - at), tab)
                                          .count());
            at = next;
        }
        const MergeEngine::TextLines measured =
            MergeEngine::MeasureLines(text.data(), tab, &text.back());
        const std::string what = "round " + std::to_string(round);
        ASSERT_EQ(measured.end, text.data() + end) << what;
        ASSERT_EQ(measured.lines, MergeEngine::CountLines(text.data())) << what;
        ASSERT_EQ(measured.lines, lines) << what;
        ASSERT_EQ(measured.widest, widest) << what;
        ASSERT_EQ(MergeEngine::MeasureLines(text.data(), tab).widest, widest) << what;
        // Only the carriage returns before the text's end count.
        ASSERT_EQ(measured.carriageReturns, text.find('\r') < end) << what;
    }
}

// A text measured and hashed in two parts, the first ended at the start of a line rather than at
// a Ctrl-Z, as a threaded build splits a large file: at every line start, the joined parts give
// the whole text's lines, widest line, end and carriage returns, and store the same line starts
// and hashes in the same entries, none beyond. Lines past 512 bytes and past the 64-byte blocks
// either side of the split, carriage returns, blanks, capitals, and a Ctrl-Z before, at and after
// the split, under every option.
TEST_F(HashingTest, TextInTwoPartsAsWhole) {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> roll(0, 99);
    const char* const pieces[] = {"\n", "\n", "\n", "\r", "\t", " ", "A", "\xC3\xA9", "\x1A"};
    for (int round = 0; round < 48; ++round) {
        std::string text;
        while (text.size() < 1500) {
            const int r = roll(random);
            text += r < 4    ? std::string(500 + static_cast<size_t>(roll(random)) * 2, 'q')
                    : r < 10 ? std::string(static_cast<size_t>(roll(random)), 'w')
                    : r < 50 ? std::string(pieces[r % (round % 3 == 0 ? 9 : 8)])
                             : std::string(1, static_cast<char>('a' + r % 3));
        }
        text += CTRL_Z;
        const int options = round % 16;
        uoUserOptions.fIgnoreLeadingBlanks = options & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (options >> 1) & 1;
        uoUserOptions.fIgnoreAllBlanks = (options >> 2) & 1;
        uoUserOptions.fCaseSensitive = (options >> 3) & 1;
        char* const start = text.data();
        const char* const read = &text.back();
        const int64_t tab = round % 5;
        const MergeEngine::TextLines whole = MergeEngine::MeasureLines(start, tab, read);
        const auto entries = static_cast<size_t>(whole.lines + 2);
        std::vector<char*> wholeLines(entries);
        std::vector<uint32_t> wholeHashes(entries);
        pchLine = wholeLines.data();
        ulLineHash = wholeHashes.data();
        ASSERT_EQ(MergeEngine::HashLines(start, 1, whole.end), whole.lines);
        for (char* cut = start + 1; cut < read; ++cut) {
            if (cut[-1] != '\n')
                continue;
            const std::string what =
                "round " + std::to_string(round) + ", split at " + std::to_string(cut - start);
            const MergeEngine::TextLines first = MergeEngine::MeasureLines(start, tab, cut);
            if (first.end != cut) { // a Ctrl-Z before the split ends the text
                EXPECT_EQ(first.end, whole.end) << what;
                EXPECT_EQ(first.lines, whole.lines) << what;
                continue;
            }
            const MergeEngine::TextLines second = MergeEngine::MeasureLines(cut, tab, read);
            EXPECT_EQ(first.lines + second.lines, whole.lines) << what;
            EXPECT_EQ(std::max(first.widest, second.widest), whole.widest) << what;
            EXPECT_EQ(second.end, whole.end) << what;
            EXPECT_EQ(first.carriageReturns || second.carriageReturns, whole.carriageReturns)
                << what;
            std::vector<char*> lines(entries);
            std::vector<uint32_t> hashes(entries);
            pchLine = lines.data();
            ulLineHash = hashes.data();
            EXPECT_EQ(MergeEngine::HashLines(start, 1, cut), first.lines) << what;
            EXPECT_EQ(
                MergeEngine::HashLines(cut, static_cast<LineIndex>(first.lines) + 1, second.end),
                whole.lines)
                << what;
            EXPECT_TRUE(lines == wholeLines && hashes == wholeHashes) << what;
        }
        pchLine = nullptr;
        ulLineHash = nullptr;
    }
}
} // namespace
