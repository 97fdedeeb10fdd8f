#include "support/EngineFixture.h"

#include "merge/frame/UserOptions.h"

namespace {
class HashingTest : public EngineTest {
  protected:
    // Hashes of every line of `text` (one file) under the current options.
    std::vector<uint32_t> hashes(std::string text) {
        text += CTRL_Z;
        std::vector<char*> lines(kMaxLines);
        std::vector<uint32_t> hash(kMaxLines);
        pchLine = lines.data();
        ulLineHash = hash.data();
        LineIndex last = engine.MakeHashValues(text.data(), 1);
        pchLine = nullptr;
        ulLineHash = nullptr;
        return {hash.begin() + 1, hash.begin() + 1 + last};
    }
    uint32_t hashOf(const std::string& line) {
        auto all = hashes(line);
        EXPECT_EQ(all.size(), 1u) << line;
        return all.empty() ? 0 : all[0];
    }
};

TEST_F(HashingTest, KnownValuesWithDefaultOptions) {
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

TEST_F(HashingTest, OnlyTheFirst512CountedBytesHash) {
    std::string common(512, 'q');
    EXPECT_EQ(hashOf(common + "x\n"), hashOf(common + "y\n"));
    EXPECT_NE(hashOf(common.substr(1) + "x\n"), hashOf(common.substr(1) + "y\n"));
    // Carriage returns do not use up the 512.
    EXPECT_NE(hashOf("\r" + common.substr(1) + "x\n"), hashOf("\r" + common.substr(1) + "y\n"));
}

TEST_F(HashingTest, LinesEndAtLineFeedsAndTheFileAtCtrlZ) {
    EXPECT_EQ(hashes("a\nb\r\nc").size(), 3u);
    EXPECT_EQ(hashes("a\nb\x1A"
                     "c\nd\n")
                  .size(),
              2u);
    EXPECT_TRUE(hashes("\x1A"
                       "a\n")
                    .empty());
    EXPECT_EQ(hashes("a\nb\x1A")[1], hashOf("b"));
}

TEST_F(HashingTest, StopsAtTheLineLimit) {
    std::vector<char*> lines(kMaxLines);
    std::vector<uint32_t> hash(kMaxLines);
    pchLine = lines.data();
    ulLineHash = hash.data();
    std::string two = "a\nb\n\x1A";
    EXPECT_EQ(engine.MakeHashValues(two.data(), kMaxLines - 1), kMaxLines);
    EXPECT_EQ(lines[kMaxLines - 1], two.data());
    pchLine = nullptr;
    ulLineHash = nullptr;
}
} // namespace
