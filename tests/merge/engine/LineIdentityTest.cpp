// Lines with equal hashes but different counted text must not be taken for the same line.
#include "merge/engine/LineIdentity.h"
#include "support/EngineFixture.h"

#include "merge/engine/UserOptions.h"

#include <cstring>
#include <random>

namespace {
class LineIdentityTest : public EngineTest {};

// The bytes of a line that count for the comparison, taken one by one as the rules read.
std::string countedText(const std::string& line, const userOptions& o) {
    // The line feed is a blank here too, so ignoring trailing or all blanks also drops the line
    // end.
    auto blank = [](unsigned char c) { return c <= 0x20; };
    size_t at = 0;
    if (o.fIgnoreLeadingBlanks == 1)
        while (at < line.size() && blank(line[at]) && line[at] != '\n')
            ++at;
    std::string counted;
    // A length within `counted`, not a position in `line`, since skipped bytes make the two drift
    // apart.
    size_t lastNonBlank = 0;
    for (; at < line.size(); ++at) {
        unsigned char c = line[at];
        if (c == '\r' || (o.fIgnoreAllBlanks && blank(c)))
            continue;
        if (!o.fCaseSensitive && c >= 'A' && c <= 'Z')
            c += 0x20;
        counted += static_cast<char>(c);
        if (!blank(c))
            lastNonBlank = counted.size();
    }
    // Cuts "a \t\n" down to "a"; a line of blanks becomes empty. With all blanks ignored there are
    // none left to cut.
    if (o.fIgnoreTrailingBlanks && !o.fIgnoreAllBlanks)
        counted.resize(lastNonBlank);
    return counted;
}

TEST_F(LineIdentityTest, CollidingLinesStayApart) {
    // The hashes collide because each position's weight is 5 times the one before plus a constant.
    // Swapping 11 and 60 changes one digit by 5 and the next by 1 the other way, which leaves just
    // that constant; the second swap leaves the same constant with the opposite sign, and they
    // cancel. In the second pair the step from "a" to "b" at position 0, whose weight is the
    // constant itself, cancels it.
    ASSERT_EQ(build(Lines({"x = 11 + 60", "a line 11", "end"}),
                    Lines({"x = 60 + 11", "b line 60", "end"})),
              1);
    EXPECT_EQ(ltLinePair[1], 0);
    EXPECT_EQ(ltLinePair[2], 0);
    EXPECT_EQ(ltLinePair[3], 6);
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{"x = 11 + 60", "a line 11", "x = 60 + 11",
                                                          "b line 60", "end"}));
}

// Lines are compared to their ends, well past the 512 counted bytes that the hash reads.
TEST_F(LineIdentityTest, LongLinesAreComparedWhole) {
    // 780 bytes: an SQL line whose first 512 bytes are its column list.
    std::string sql = "INSERT INTO orders (";
    while (sql.size() < 760)
        sql += "c" + std::to_string(sql.size()) + ", ";
    sql.resize(762);
    sql += ") VALUES (1, 'x');";
    ASSERT_EQ(sql.size(), 780u);
    auto changedAt = [&sql](size_t byte, char to) { // byte counted from 1
        std::string line = sql;
        line[byte - 1] = to;
        return line;
    };
    struct Case {
        const char* name;
        std::string a, b;
        bool paired;
        uint16_t leading = 0, trailing = 0, all = 0, caseSensitive = 1;
    };
    const std::string upper = changedAt(600, 'Q'), lower = changedAt(600, 'q');
    auto firstBytes = [&sql](size_t n, char last) { // n bytes of sql, the last one replaced
        return sql.substr(0, n - 1) + last;
    };
    std::string nul = changedAt(600, '\0');
    const Case cases[] = {
        {"equal past 512", sql, sql, true},
        {"differ at byte 513", sql, changedAt(513, '#'), false},
        {"differ at byte 770", sql, changedAt(770, '#'), false},
        {"differ at the last byte", sql, changedAt(780, '#'), false},
        {"one line longer", sql, sql + ";", false},
        // The hash's last byte and the first it leaves out (with the line feed, 512 counted bytes
        // are a 511-byte text).
        {"511 bytes, differ at the last", firstBytes(511, '#'), firstBytes(511, '$'), false},
        {"512 bytes, differ at the last", firstBytes(512, '#'), firstBytes(512, '$'), false},
        {"513 bytes, differ at the last", firstBytes(513, '#'), firstBytes(513, '$'), false},
        {"513 bytes, equal", firstBytes(513, '#'), firstBytes(513, '#'), true},
        {"a NUL byte past 512", nul, sql, false},
        {"a NUL byte past 512 is a blank", nul, sql.substr(0, 599) + sql.substr(600), true, 0, 0,
         1},
        {"carriage returns never count", sql + "\r", "\r" + sql, true},
        {"CR LF and LF", sql + "\r", sql, true}, // Lines() adds the LF
        {"capitals past 512, case-sensitive", upper, lower, false},
        {"capitals past 512, blind to case", upper, lower, true, 0, 0, 0, 0},
        {"leading blanks, counted", "  \t" + sql, sql, false},
        {"leading blanks ignored", "  \t" + sql, sql, true, 1},
        {"leading blanks ignored, differ at byte 770", "  \t" + sql, changedAt(770, '#'), false, 1},
        {"trailing blanks, counted", sql + " \t ", sql, false},
        {"trailing blanks ignored", sql + " \t ", sql, true, 0, 1},
        {"trailing blanks ignored, text after them", sql + " x", sql + " y", false, 0, 1},
        {"all blanks ignored", sql, sql.substr(0, 700) + " \t" + sql.substr(700), true, 0, 0, 1},
        {"all blanks ignored, differ at byte 770", changedAt(770, '#'),
         sql.substr(0, 700) + " " + sql.substr(700), false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        uoUserOptions.fIgnoreLeadingBlanks = c.leading;
        uoUserOptions.fIgnoreTrailingBlanks = c.trailing;
        uoUserOptions.fIgnoreAllBlanks = c.all;
        uoUserOptions.fCaseSensitive = c.caseSensitive;
        // As a middle line (with a span) and as the last line of each file (without one).
        for (const bool last : {false, true}) {
            const std::string a = last ? Lines({"end", c.a}) : Lines({c.a, "end"});
            const std::string b = last ? Lines({"end", c.b}) : Lines({c.b, "end"});
            ASSERT_EQ(build(a, b), 1) << c.name;
            const LineIndex lineA = last ? 2 : 1, lineB = last ? 4 : 3;
            EXPECT_EQ(ltLinePair[lineA], c.paired ? lineB : 0) << c.name << (last ? ", last" : "");
            // A line that is not paired keeps its own text in the composite.
            EXPECT_EQ(compositeOrder().size(), c.paired ? 2u : 3u) << c.name;
            engine.ReleaseMemory();
        }
    }
}

// Many lines that share their first 512 counted bytes: each pairs only with its own text.
TEST_F(LineIdentityTest, LinesSharingTheirFirst512BytesPairByTheirEnds) {
    // Being longer than 512, the prefix gives all 3000 lines the same hash.
    const std::string prefix(600, 'p');
    std::vector<std::string> a, b;
    for (int i = 0; i < 2000; ++i)
        a.push_back(prefix + std::to_string(i));
    for (int i = 1; i < 2000; i += 2) // every other line
        b.push_back(prefix + std::to_string(i));
    ASSERT_EQ(build(Lines(a), Lines(b)), 1);
    for (LineIndex lineB = 2001; lineB <= 3000; ++lineB) {
        const LineIndex lineA = ltLinePair[lineB];
        ASSERT_NE(lineA, 0) << lineB;
        EXPECT_EQ(lineText(lineA), lineText(lineB));
    }
    // The 1000 pairs appear once each, along with the 1000 lines found only in A.
    EXPECT_EQ(compositeOrder().size(), 2000u);
}

// Two lines in a table made by hand, no text block known, as after a build that was released (its
// line counts stay): the lines' bytes decide, read no further than their ends.
TEST_F(LineIdentityTest, AgreesWithTheCountedBytesOnRandomLines) {
    ASSERT_EQ(build(Lines({"p", "q", "r", "s"}), Lines({"p", "q"})), 1);
    engine.ReleaseMemory();
    std::mt19937 random(1216);
    const std::string alphabet = "aA \t\r";
    auto randomLine = [&](const std::string& base) {
        std::string line = base;
        for (int edits = std::uniform_int_distribution<int>(0, 3)(random); edits > 0; --edits) {
            size_t at = std::uniform_int_distribution<size_t>(0, line.size())(random);
            line.insert(at, 1, alphabet[std::uniform_int_distribution<size_t>(0, 4)(random)]);
        }
        return line;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string base = round % 50 == 0 ? std::string(round % 100 == 0 ? 520 : 700, 'z') : "ab";
        std::string x = randomLine(base), y = randomLine(base);
        std::string both = x + "\n" + y + (round % 3 ? "\n" : "") + "\x1A";
        std::vector<char*> lines = {nullptr, both.data(), both.data() + x.size() + 1};
        pchLine = lines.data();
        // Two lines in file A: no span is looked for past them, whatever a test built before.
        lNumLines[FILE_A] = lTotalLines = 2;
        uoUserOptions.fIgnoreLeadingBlanks = round & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (round >> 1) & 1;
        uoUserOptions.fIgnoreAllBlanks = (round >> 2) & 1;
        uoUserOptions.fCaseSensitive = (round >> 3) & 1;
        std::string lastLine = y + (round % 3 ? "\n" : "");
        const bool same =
            countedText(x + "\n", uoUserOptions) == countedText(lastLine, uoUserOptions);
        EXPECT_EQ(IdenticalText(1, 2), same)
            << "round " << round << ": [" << x << "] [" << y << "]";
        if (same) { // lines found the same are looked up alike
            EXPECT_EQ(TailDigest(1), TailDigest(2)) << "round " << round;
            EXPECT_EQ(TextDigest(1), TextDigest(2)) << "round " << round;
        }
        pchLine = nullptr;
    }
}

// Lines as a build stores them, in the text block, where their spans are known and the usual
// ones are digested as they stand: long ones, short ones and a last line without a line feed.
// Each digest, of the whole line and of what follows its first 512 counted bytes, must be what
// the counted bytes give one by one (the same text read outside the block), and lines found the
// same must be looked up alike, under every option.
TEST_F(LineIdentityTest, LinesInTheTextBlockDigestAsTheirCountedBytes) {
    std::mt19937 random(512);
    std::uniform_int_distribution<int> roll(0, 99);
    const std::string pieces = "aAbB \t\r\xC9\xE9";
    std::vector<std::string> texts;
    for (int i = 0; i < 90; ++i) {
        const size_t body = i % 3 == 0 ? 0 : static_cast<size_t>(500 + roll(random) % 40);
        std::string line =
            std::string(static_cast<size_t>(roll(random) % 3), ' ') + std::string(body, 'q');
        for (int n = roll(random) % (body ? 30 : 6); n > 0; --n)
            line += pieces[static_cast<size_t>(roll(random)) % (i % 2 ? 4 : pieces.size())];
        texts.push_back(line);
    }
    std::string withoutLastLineFeed = Lines(texts);
    withoutLastLineFeed.pop_back();
    for (int options = 0; options < 16; ++options) {
        uoUserOptions.fIgnoreLeadingBlanks = options & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (options >> 1) & 1;
        uoUserOptions.fIgnoreAllBlanks = (options >> 2) & 1;
        uoUserOptions.fCaseSensitive = (options >> 3) & 1;
        ASSERT_EQ(build(Lines(texts), withoutLastLineFeed), 1);
        for (LineIndex lt = 1; lt <= lTotalLines; ++lt) {
            std::string outside;
            for (const char* pch = pchLine[lt];
                 *pch != CTRL_Z && (outside.empty() || outside.back() != '\n'); ++pch)
                outside += *pch;
            outside += CTRL_Z;
            char* const kept = pchLine[0];
            pchLine[0] = outside.data(); // no span: the line's bytes one by one
            const uint32_t tailByBytes = TailDigest(0), textByBytes = TextDigest(0);
            pchLine[0] = kept;
            ASSERT_EQ(TailDigest(lt), tailByBytes) << "line " << lt << ", options " << options;
            ASSERT_EQ(TextDigest(lt), textByBytes) << "line " << lt << ", options " << options;
            for (LineIndex other = 1; other < lt; ++other) {
                if (IdenticalText(lt, other)) {
                    ASSERT_EQ(TailDigest(lt), TailDigest(other)) << lt << " " << other;
                    ASSERT_EQ(TextDigest(lt), TextDigest(other)) << lt << " " << other;
                }
            }
        }
        engine.ReleaseMemory();
    }
}

// The bytes of lines in the text block, compared many at a time where 64 can be read: lines of
// every length up to 80 that differ in one byte anywhere, or not at all, as memcmp finds them.
TEST_F(LineIdentityTest, SpanBytesAgreeWithMemcmp) {
    std::mt19937 random(6464);
    std::uniform_int_distribution<int> roll(0, 99);
    std::vector<std::string> a, b;
    for (int i = 0; i < 400; ++i) {
        std::string line(static_cast<size_t>(i % 80), 'x');
        for (char& c : line)
            c = static_cast<char>('a' + roll(random) % 3);
        a.push_back(line);
        if (!line.empty() && roll(random) < 50)
            line[static_cast<size_t>(roll(random)) % line.size()] ^= 1;
        b.push_back(line);
    }
    ASSERT_EQ(build(Lines(a), Lines(b)), 1);
    int compared = 0;
    for (LineIndex x = 1; x < lTotalLines; ++x) {
        for (LineIndex y = x + 1; y < lTotalLines; y += 1 + y % 7) {
            const int64_t span = LineSpan(x);
            if (span <= 0 || span != LineSpan(y))
                continue;
            ++compared;
            ASSERT_EQ(SameSpanBytes(pchLine[x], pchLine[y], span),
                      std::memcmp(pchLine[x], pchLine[y], static_cast<size_t>(span)) == 0)
                << x << " " << y;
        }
    }
    EXPECT_GT(compared, 1000);
}
} // namespace
