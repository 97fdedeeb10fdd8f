// Lines with equal hashes but different counted text must not be taken for the same line.
#include "merge/engine/LineIdentity.h"
#include "support/EngineFixture.h"

#include "merge/engine/UserOptions.h"

#include <random>

namespace {
class LineIdentityTest : public EngineTest {};

// The bytes of a line that count for the comparison, taken one by one as the rules read.
std::string countedText(const std::string& line, const userOptions& o) {
    auto blank = [](unsigned char c) { return c <= 0x20; };
    size_t at = 0;
    if (o.fIgnoreLeadingBlanks == 1)
        while (at < line.size() && blank(line[at]) && line[at] != '\n')
            ++at;
    std::string counted;
    size_t lastNonBlank = 0;
    for (; at < line.size() && counted.size() < 512; ++at) {
        unsigned char c = line[at];
        if (c == '\r' || (o.fIgnoreAllBlanks && blank(c)))
            continue;
        if (!o.fCaseSensitive && c >= 'A' && c <= 'Z')
            c += 0x20;
        counted += static_cast<char>(c);
        if (!blank(c))
            lastNonBlank = counted.size();
    }
    if (o.fIgnoreTrailingBlanks && !o.fIgnoreAllBlanks)
        counted.resize(lastNonBlank);
    return counted;
}

TEST_F(LineIdentityTest, CollidingLinesStayApart) {
    ASSERT_EQ(build(Lines({"x = 11 + 60", "a line 11", "end"}),
                    Lines({"x = 60 + 11", "b line 60", "end"})),
              1);
    EXPECT_EQ(ltLinePair[1], 0);
    EXPECT_EQ(ltLinePair[2], 0);
    EXPECT_EQ(ltLinePair[3], 6);
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{"x = 11 + 60", "a line 11", "x = 60 + 11",
                                                          "b line 60", "end"}));
}

TEST_F(LineIdentityTest, OnlyTheFirst512CountedBytesDecide) {
    const std::string same(511, 's');
    ASSERT_EQ(build(Lines({same + "ax", same, "\r" + same + "bx"}),
                    Lines({same + "ay", same + "q", "\r" + same + "cx"})),
              1);
    EXPECT_EQ(ltLinePair[1], 4); // differ in the 513th counted byte
    EXPECT_EQ(ltLinePair[2], 0); // "\n" and "q" are the 512th
    EXPECT_EQ(ltLinePair[3], 0); // the carriage return does not count
}

TEST_F(LineIdentityTest, AgreesWithTheCountedBytesOnRandomLines) {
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
        std::string base = round % 50 == 0 ? std::string(520, 'z') : "ab";
        std::string x = randomLine(base), y = randomLine(base);
        std::string both = x + "\n" + y + (round % 3 ? "\n" : "") + "\x1A";
        std::vector<char*> lines = {nullptr, both.data(), both.data() + x.size() + 1};
        pchLine = lines.data();
        uoUserOptions.fIgnoreLeadingBlanks = round & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (round >> 1) & 1;
        uoUserOptions.fIgnoreAllBlanks = (round >> 2) & 1;
        uoUserOptions.fCaseSensitive = (round >> 3) & 1;
        std::string lastLine = y + (round % 3 ? "\n" : "");
        EXPECT_EQ(IdenticalText(1, 2),
                  countedText(x + "\n", uoUserOptions) == countedText(lastLine, uoUserOptions))
            << "round " << round << ": [" << x << "] [" << y << "]";
        pchLine = nullptr;
    }
}
} // namespace
