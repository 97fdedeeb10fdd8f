// Changed lines: the unique lines of file A and file B paired in order between matched lines, and
// the columns that differ inside a pair, as the views draw them.
#include "support/EngineFixture.h"

#include "merge/engine/ChangedLines.h"
#include "merge/engine/InnerDifferences.h"
#include "merge/engine/UserOptions.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
// The changed lines of the tables, by line text: each side's text and its partner's text; lines
// that are not changed lines are left out.
std::map<std::string, std::string> ChangedPairs(LineIndex total) {
    std::map<std::string, std::string> pairs;
    auto text = [](LineIndex lt) {
        std::string s;
        for (const char* pch = pchLine[lt]; *pch != '\n' && *pch != CTRL_Z; ++pch)
            s += *pch;
        return s;
    };
    for (LineIndex lt = 1; lt <= total; ++lt)
        if (const ChangedLine* changed = FindChangedLine(lt))
            pairs[text(lt)] = text(changed->partner);
    return pairs;
}

struct PairingCase {
    const char* name;
    std::vector<std::string> a, b;
    std::function<void()> options;             // set before the build
    std::map<std::string, std::string> paired; // changed lines, both ways
};

class PairingTest : public EngineTest, public ::testing::WithParamInterface<PairingCase> {};

TEST_P(PairingTest, PairsAlikeUniqueLinesInOrder) {
    const PairingCase& c = GetParam();
    if (c.options)
        c.options();
    ASSERT_EQ(build(Lines(c.a), Lines(c.b)), 1);
    EXPECT_EQ(ChangedPairs(lTotalLines), c.paired);
}

// Every pair both ways: {x, y} gives x -> y and y -> x.
std::map<std::string, std::string>
Both(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    std::map<std::string, std::string> both;
    for (const auto& [x, y] : pairs) {
        both[x] = y;
        both[y] = x;
    }
    return both;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairingTest,
    ::testing::Values(
        PairingCase{
            "EqualCounts",
            {"begin", "int total = 1;", "call(first);", "end"},
            {"begin", "int total = 2;", "call(second);", "end"},
            {},
            Both({{"int total = 1;", "int total = 2;"}, {"call(first);", "call(second);"}})},
        PairingCase{"MoreAThanB: the first with the first",
                    {"begin", "alpha = 1;", "beta = 1;", "gamma = 1;", "end"},
                    {"begin", "alpha = 2;", "end"},
                    {},
                    Both({{"alpha = 1;", "alpha = 2;"}})},
        PairingCase{"MoreBThanA",
                    {"begin", "alpha = 1;", "end"},
                    {"begin", "alpha = 2;", "beta = 1;", "gamma = 1;", "end"},
                    {},
                    Both({{"alpha = 1;", "alpha = 2;"}})},
        PairingCase{"OneSideEmpty", {"begin", "alpha = 1;", "end"}, {"begin", "end"}, {}, {}},
        PairingCase{"EachGapOnItsOwn: lines across a matched line are not paired",
                    {"begin", "alpha = 1;", "middle", "end"},
                    {"begin", "middle", "alpha = 2;", "end"},
                    {},
                    {}},
        // In order: the first pair is unalike and stays unique; the second is still paired.
        PairingCase{"UnalikeLeftUnpaired",
                    {"begin", "int total = 1;", "return result;", "end"},
                    {"begin", "something else entirely", "return results;", "end"},
                    {},
                    Both({{"return result;", "return results;"}})},
        PairingCase{"FileStartAndEndAreGapsToo",
                    {"first(1);", "middle", "last(1);"},
                    {"first(2);", "middle", "last(2);"},
                    {},
                    Both({{"first(1);", "first(2);"}, {"last(1);", "last(2);"}})},
        PairingCase{"InterleavedCompositePairsTheSame",
                    {"begin", "alpha = 1;", "beta = 1;", "end"},
                    {"begin", "alpha = 2;", "beta = 2;", "end"},
                    [] { uoUserOptions.fInterleaveUniqueLines = 1; },
                    Both({{"alpha = 1;", "alpha = 2;"}, {"beta = 1;", "beta = 2;"}})},
        // Letters alike but for their case: alike only when case is ignored.
        PairingCase{"CaseSensitiveUnalike",
                    {"begin", "ABCDEF GHIJ", "end"},
                    {"begin", "abcdef ghij!", "end"},
                    {},
                    {}},
        PairingCase{"CaseIgnoredAlike",
                    {"begin", "ABCDEF GHIJ", "end"},
                    {"begin", "abcdef ghij!", "end"},
                    [] { uoUserOptions.fCaseSensitive = 0; },
                    Both({{"ABCDEF GHIJ", "abcdef ghij!"}})},
        // Blanks everywhere but few letters in common: alike only when blanks do not count.
        PairingCase{"BlanksCountUnalike",
                    {"begin", "a    b    c    d", "end"},
                    {"begin", "abcdx", "end"},
                    {},
                    {}},
        PairingCase{"BlanksIgnoredAlike",
                    {"begin", "a    b    c    d", "end"},
                    {"begin", "abcdx", "end"},
                    [] { uoUserOptions.fIgnoreAllBlanks = 1; },
                    Both({{"a    b    c    d", "abcdx"}})}),
    [](const ::testing::TestParamInfo<PairingCase>& p) {
        std::string name = p.param.name;
        return name.substr(0, name.find(':'));
    });

TEST_F(EngineTest, PairingInOrderKeepsUnalikePairsAndNoMatchedLines) {
    ASSERT_EQ(build(Lines({"begin", "x", "alpha = 1;", "end"}),
                    Lines({"begin", "completely different", "alpha = 2;", "end"})),
              1);
    // Indexes: A 1-4, B 5-8.
    EXPECT_EQ(PairedInOrder(2), 6);
    EXPECT_EQ(PairedInOrder(6), 2);
    EXPECT_EQ(FindChangedLine(2), nullptr);
    EXPECT_EQ(PairedInOrder(3), 7);
    EXPECT_EQ(PairedInOrder(1), 0);
    EXPECT_EQ(PairedInOrder(0), 0);
    EXPECT_EQ(PairedInOrder(99), 0);
    engine.ReleaseMemory();
    EXPECT_EQ(PairedInOrder(3), 0);
}

// The columns that differ in the changed line of file A and in its partner, as drawn.
struct InnerCase {
    const char* name;
    std::string a, b; // the changed line of each file
    std::function<void()> options;
    std::vector<ColumnRun> columnsA, columnsB;
};

class InnerDifferencesTest : public EngineTest, public ::testing::WithParamInterface<InnerCase> {};

TEST_P(InnerDifferencesTest, MarksTheColumnsThatDiffer) {
    const InnerCase& c = GetParam();
    if (c.options)
        c.options();
    ASSERT_EQ(build("begin\n" + c.a + "\nend\n", "begin\n" + c.b + "\nend\n"), 1);
    const LineIndex lineA = 2, lineB = lNumLines[FILE_A] + 2;
    const ChangedLine* a = FindChangedLine(lineA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->partner, lineB);
    EXPECT_EQ(a->columns, c.columnsA);
    const ChangedLine* b = FindChangedLine(lineB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->partner, lineA);
    EXPECT_EQ(b->columns, c.columnsB);
}

// 120 words of four letters, each followed by a blank: 600 columns. `changed` replaces the word
// at column 301.
std::string Words600(const std::string& changed) {
    std::string line;
    for (int k = 0; k < 120; ++k) {
        std::string word = "w" + std::to_string(100 + k);
        line += (k == 60 ? changed : word) + " ";
    }
    return line;
}

// A line of `n` letters from the alphabet in turn, with `x` at the given columns.
std::string Long(int n, std::initializer_list<int> xColumns) {
    std::string line;
    for (int k = 0; k < n; ++k)
        line += static_cast<char>('a' + k % 26);
    for (int column : xColumns)
        line[column - 1] = 'X';
    return line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InnerDifferencesTest,
    ::testing::Values(
        InnerCase{"WordChanged", "int total = 1;", "int count = 1;", {}, {{5, 10}}, {{5, 10}}},
        InnerCase{"LettersOfAMostlyCommonWord", "colour = 1;", "color = 1;", {}, {{5, 6}}, {}},
        InnerCase{
            "CharacterAddedAtEachEnd", "abcdefgh;", "(abcdefgh;)", {}, {}, {{1, 2}, {11, 12}}},
        InnerCase{"WordAddedInside", "call(a, b);", "call(a, x, b);", {}, {}, {{9, 12}}},
        // Tab 4: the tab takes columns 1-4, so "1" is in column 9.
        InnerCase{"AfterATab", "\tx = 1;", "\tx = 2;", {}, {{9, 10}}, {{9, 10}}},
        InnerCase{"TabAgainstBlanks", "\tvalue;", "  value;", {}, {{1, 5}}, {{1, 3}}},
        InnerCase{
            "WideTab", "\tvalue;", "  value;", [] { uoUserOptions.cbTab = 8; }, {{1, 9}}, {{1, 3}}},
        // Not UTF-8: one column a byte. A UTF-8 character takes one column whatever its bytes.
        InnerCase{"Latin1Bytes", "caf\xE9 au lait", "caf\xE8 au lait", {}, {{4, 5}}, {{4, 5}}},
        InnerCase{"Utf8BeforeTheChange",
                  "na\xC3\xAFve x = 1;",
                  "na\xC3\xAFve x = 2;",
                  {},
                  {{11, 12}},
                  {{11, 12}}},
        InnerCase{
            "Utf8AgainstLatin1", "caf\xE9 au lait", "caf\xC3\xA9 au lait", {}, {{4, 5}}, {{4, 5}}},
        InnerCase{"Line600", Words600("w160"), Words600("v160"), {}, {{301, 302}}, {{301, 302}}},
        // Past 4,096 bytes: everything between the common start and end is one change.
        InnerCase{"LongLineChangedWhole",
                  Long(5000, {500, 2600}),
                  Long(5000, {}),
                  {},
                  {{500, 2601}},
                  {{500, 2601}}},
        // Ignored blanks and case are never marked.
        InnerCase{"IgnoredBlanksAndCase",
                  "Call(  Value,x);",
                  "call(value, y);",
                  [] {
                      uoUserOptions.fIgnoreAllBlanks = 1;
                      uoUserOptions.fCaseSensitive = 0;
                  },
                  {{14, 15}},
                  {{13, 14}}},
        InnerCase{"IgnoredLeadingAndTrailingBlanks",
                  "    return a;  ",
                  "\treturn b;",
                  [] {
                      uoUserOptions.fIgnoreLeadingBlanks = 1;
                      uoUserOptions.fIgnoreTrailingBlanks = 1;
                  },
                  {{12, 13}},
                  {{12, 13}}},
        InnerCase{"BlanksCountWhenNotIgnored", "return a;", "return  a;", {}, {}, {{8, 9}}}),
    [](const ::testing::TestParamInfo<InnerCase>& p) { return std::string(p.param.name); });

TEST_F(EngineTest, ColumnsFollowTheTabWidth) {
    ASSERT_EQ(build(Lines({"begin", "\tx = 1;", "end"}), Lines({"begin", "\tx = 2;", "end"})), 1);
    ASSERT_NE(FindChangedLine(2), nullptr);
    EXPECT_EQ(FindChangedLine(2)->columns, (std::vector<ColumnRun>{{9, 10}}));
    uoUserOptions.cbTab = 2;
    EXPECT_EQ(FindChangedLine(2)->columns, (std::vector<ColumnRun>{{7, 8}}));
}

// The comparison on its own: alikeness at the bound, and texts of nothing.
TEST(CompareTextsTest, AlikeWhenHalfOfAllCharactersAreCommon) {
    const CountingRules rules{false, false, false, true};
    auto alike = [&](std::string_view a, std::string_view b) {
        return CompareTexts({a, false}, {b, false}, rules).alike;
    };
    EXPECT_TRUE(alike("", ""));
    EXPECT_FALSE(alike("", "x"));
    EXPECT_TRUE(alike("ab cd", "ab xy"));     // "ab " common: 4 * 3 >= 10
    EXPECT_TRUE(alike("ab cd", "ab wxyz"));   // 4 * 3 >= 12
    EXPECT_FALSE(alike("ab cd", "ab vwxyz")); // 4 * 3 < 13
    EXPECT_EQ(CompareTexts({"same", true}, {"same", true}, rules).runs[0].size(), 0u);
}
} // namespace
