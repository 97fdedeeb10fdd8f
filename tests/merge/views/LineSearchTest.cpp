// Finding a text in the file shown: which line a search stops on, its place among the matches and
// their count, and the columns each occurrence takes, over lines as the view draws them.
#include "merge/views/LineSearch.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "support/EngineFixture.h"

#include <QString>

#include <tuple>

namespace {
using Direction = LineSearch::Direction;

// File A and file B share no line, so the composite is every line of A, then every line of B.
struct SearchCase {
    const char* name;
    std::vector<std::string> a, b;
    FileNumber shown;
    const char* excluded; // a composite line excluded and hidden, or null
    const char* from;     // the starting line, or null for none
    Direction direction;
    const char* text;  // UTF-8
    const char* found; // the line found, or null for none
    int32_t ordinal, count;
    bool wrapped;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class LineSearchFind : public EngineTest, public ::testing::WithParamInterface<SearchCase> {
  protected:
    // The displayed line of the file shown whose text is `text`; 0 when there is none.
    static LineIndex lineWithText(const char* text) {
        if (!text)
            return 0;
        for (LineIndex lt = FirstDisplayedLine(); lt != 0 && IsLineOfShownFile(lt);
             lt = RelLine(lt, 1)) {
            if (lineText(lt) == text)
                return lt;
            if (file != COMPOSITE && lt == FirstLineOf(file) + lNumLines[file] - 1)
                break;
        }
        return 0;
    }
};

TEST_P(LineSearchFind, StopsOnTheMatchAndCountsThem) {
    const SearchCase& c = GetParam();
    ASSERT_EQ(build(Lines(c.a), Lines(c.b)), 1);
    fTablesValid = true;
    if (c.excluded) {
        const LineIndex lt = lineWithText(c.excluded);
        ASSERT_NE(lt, 0);
        fFlag[lt] |= FLAG_EXCLUDED;
        ++lExcluded;
        uoUserOptions.fShowExcludedLines = 0;
    }
    file = c.shown;
    const LineIndex from = lineWithText(c.from);
    ASSERT_EQ(from == 0, c.from == nullptr);

    const LineSearch::Found found = LineSearch(QString::fromUtf8(c.text)).find(from, c.direction);
    EXPECT_EQ(found.line, lineWithText(c.found));
    if (found.line != 0) {
        EXPECT_EQ(lineText(found.line), c.found);
    }
    EXPECT_EQ(found.ordinal, c.ordinal);
    EXPECT_EQ(found.count, c.count);
    EXPECT_EQ(found.wrapped, c.wrapped);
}

const std::vector<std::string> kWords = {"alpha", "beta", "Alpha one", "gamma", "ALPHA"};
const std::vector<std::string> kOther = {"delta", "alphabet"};

INSTANTIATE_TEST_SUITE_P(
    Table, LineSearchFind,
    ::testing::Values(
        // Without a current line the search starts at the top.
        SearchCase{"FirstLineWithoutCurrentLine", kWords, kOther, COMPOSITE, nullptr, nullptr,
                   Direction::Here, "alpha", "alpha", 1, 4, false},
        SearchCase{"CurrentLineThatHoldsItStays", kWords, kOther, COMPOSITE, nullptr, "Alpha one",
                   Direction::Here, "alpha", "Alpha one", 2, 4, false},
        SearchCase{"OtherwiseTheNextLineThatHoldsIt", kWords, kOther, COMPOSITE, nullptr, "beta",
                   Direction::Here, "alpha", "Alpha one", 2, 4, false},
        SearchCase{"NextPassesTheCurrentLine", kWords, kOther, COMPOSITE, nullptr, "Alpha one",
                   Direction::Next, "alpha", "ALPHA", 3, 4, false},
        SearchCase{"PreviousGoesBack", kWords, kOther, COMPOSITE, nullptr, "gamma",
                   Direction::Previous, "alpha", "Alpha one", 2, 4, false},
        SearchCase{"LastLineOfTheFile", kWords, kOther, COMPOSITE, nullptr, "delta",
                   Direction::Next, "bet", "alphabet", 2, 2, false},
        SearchCase{"NextWrapsFromTheLastMatch", kWords, kOther, COMPOSITE, nullptr, "alphabet",
                   Direction::Next, "alpha", "alpha", 1, 4, true},
        SearchCase{"PreviousWrapsFromTheFirstMatch", kWords, kOther, COMPOSITE, nullptr, "alpha",
                   Direction::Previous, "alpha", "alphabet", 4, 4, true},
        SearchCase{"HereWrapsWhenOnlyLinesAboveHoldIt", kWords, kOther, COMPOSITE, nullptr, "gamma",
                   Direction::Here, "beta", "beta", 1, 1, true},
        SearchCase{"TheOnlyMatchWrapsToItself", kWords, kOther, COMPOSITE, nullptr, "gamma",
                   Direction::Next, "gamma", "gamma", 1, 1, true},
        SearchCase{"NoMatch", kWords, kOther, COMPOSITE, nullptr, "beta", Direction::Next, "omega",
                   nullptr, 0, 0, false},
        // A capital letter makes case count.
        SearchCase{"CapitalIsCaseSensitive", kWords, kOther, COMPOSITE, nullptr, nullptr,
                   Direction::Here, "Alpha", "Alpha one", 1, 1, false},
        SearchCase{"AllCapitalsToo", kWords, kOther, COMPOSITE, nullptr, nullptr, Direction::Here,
                   "ALPHA", "ALPHA", 1, 1, false},
        // Hidden excluded lines are not searched, nor counted.
        SearchCase{"HiddenLineSkipped", kWords, kOther, COMPOSITE, "Alpha one", "beta",
                   Direction::Here, "alpha", "ALPHA", 2, 3, false},
        SearchCase{"OnlyMatchHidden", kWords, kOther, COMPOSITE, "gamma", nullptr, Direction::Here,
                   "gamma", nullptr, 0, 0, false},
        // File A and file B are searched alone, in their own order.
        SearchCase{"FileBAlone", kWords, kOther, FILE_B, nullptr, "delta", Direction::Here, "alpha",
                   "alphabet", 1, 1, false},
        SearchCase{"FileAWrapsWithinFileA", kWords, kOther, FILE_A, nullptr, "ALPHA",
                   Direction::Next, "alpha", "alpha", 1, 3, true},
        // Lines are matched as drawn: UTF-8 decoded, anything else as Latin-1, case folded.
        SearchCase{"Utf8Line",
                   {"plain", "caf\xC3\xA9 cr\xC3\xA8me"},
                   {"x"},
                   COMPOSITE,
                   nullptr,
                   nullptr,
                   Direction::Here,
                   "\xC3\xA9 CR\xC3\x88",
                   nullptr,
                   0,
                   0,
                   false},
        SearchCase{"Utf8LineFolded",
                   {"plain", "caf\xC3\xA9 cr\xC3\xA8me"},
                   {"x"},
                   COMPOSITE,
                   nullptr,
                   nullptr,
                   Direction::Here,
                   "\xC3\xA9 cr\xC3\xA8",
                   "caf\xC3\xA9 cr\xC3\xA8me",
                   1,
                   1,
                   false},
        SearchCase{"Utf8CapitalFindsFoldedText",
                   {"CAF\xC3\x89"},
                   {"caf\xC3\xA9"},
                   COMPOSITE,
                   nullptr,
                   nullptr,
                   Direction::Here,
                   "caf\xC3\xA9",
                   "CAF\xC3\x89",
                   1,
                   2,
                   false},
        SearchCase{"Latin1Line",
                   {"caf\xE9 \xFF"},
                   {"x"},
                   COMPOSITE,
                   nullptr,
                   nullptr,
                   Direction::Here,
                   "\xC3\xA9 \xC3\xBF",
                   "caf\xE9 \xFF",
                   1,
                   1,
                   false},
        // The bytes of a UTF-8 line are not its text: "é" is not "Ã©".
        SearchCase{"Utf8BytesAreNotLatin1Text",
                   {"caf\xC3\xA9"},
                   {"x"},
                   COMPOSITE,
                   nullptr,
                   nullptr,
                   Direction::Here,
                   "\xC3\x83\xC2\xA9",
                   nullptr,
                   0,
                   0,
                   false},
        SearchCase{"NonBmpCharacter",
                   {"smile \xF0\x9F\x98\x80!"},
                   {"x"},
                   COMPOSITE,
                   nullptr,
                   nullptr,
                   Direction::Here,
                   "\xF0\x9F\x98\x80!",
                   "smile \xF0\x9F\x98\x80!",
                   1,
                   1,
                   false},
        // The line end is not text.
        SearchCase{"LineEndNotMatched",
                   {"end\r"},
                   {"x"},
                   COMPOSITE,
                   nullptr,
                   nullptr,
                   Direction::Here,
                   "end\r",
                   nullptr,
                   0,
                   0,
                   false},
        SearchCase{"EmptyTextFindsNothing", kWords, kOther, COMPOSITE, nullptr, nullptr,
                   Direction::Here, "", nullptr, 0, 0, false}),
    [](const ::testing::TestParamInfo<SearchCase>& param) {
        return std::string(param.param.name);
    });

class LineSearchKept : public EngineTest {
  protected:
    // Every displayed line as the starting line, and none, in every direction: `kept` finds what
    // a search made afresh for its text finds.
    static void expectFresh(const LineSearch& kept) {
        std::vector<LineIndex> starts = {0};
        for (int32_t position = 1; position <= DisplayedLineCount(); ++position)
            starts.push_back(LineAtPosition(position));
        const LineSearch fresh(kept.text());
        for (LineIndex from : starts)
            for (Direction d : {Direction::Here, Direction::Next, Direction::Previous}) {
                const LineSearch::Found a = kept.find(from, d), b = fresh.find(from, d);
                EXPECT_EQ(std::tie(a.line, a.ordinal, a.count, a.wrapped),
                          std::tie(b.line, b.ordinal, b.count, b.wrapped))
                    << "text " << kept.text().toStdString() << ", from " << from << ", direction "
                    << static_cast<int>(d);
            }
    }
};

// A text typed on from the last one is searched for among the last one's matches, in either case
// rule; another text, or lines that changed, are searched afresh.
TEST_F(LineSearchKept, KeptMatchesFindWhatAFreshSearchFinds) {
    ASSERT_EQ(
        build(Lines({"alpha", "beta", "Alpha one", "alp", "gamma", "ALPHA", "caf\xC3\xA9 alpha"}),
              Lines({"delta", "alphabet", "x"})),
        1);
    fTablesValid = true;
    LineSearch search;
    for (const char* text : {"a", "al", "alp", "alph", "Alph", "Alpha", "Alpha o", "l", "", "p",
                             "ph", "caf\xC3\xA9", "caf\xC3\xA9 a"}) {
        search.setText(QString::fromUtf8(text));
        expectFresh(search);
    }
    // The composite's last line of file A excluded and hidden: found again after linesChanged(),
    // and by the count of excluded lines without it.
    search.setText(QStringLiteral("alpha"));
    expectFresh(search);
    const LineIndex last = RelLine(FirstDisplayedLine(), 6);
    ASSERT_EQ(lineText(last), "caf\xC3\xA9 alpha");
    fFlag[last] |= FLAG_EXCLUDED;
    ++lExcluded;
    uoUserOptions.fShowExcludedLines = 0;
    expectFresh(search);
    fFlag[last] &= ~FLAG_EXCLUDED;
    search.linesChanged();
    expectFresh(search);
    // The other files are searched as they are shown.
    for (FileNumber shown : {FILE_A, FILE_B, COMPOSITE}) {
        file = shown;
        expectFresh(search);
    }
}

class LineSearchColumns : public EngineTest {};

// The columns of each occurrence follow the view: a tab takes cbTab columns, a character of any
// length one.
TEST_F(LineSearchColumns, OccurrencesTakeTheColumnsTheViewDraws) {
    struct ColumnCase {
        const char* line;
        const char* text;
        std::vector<std::pair<int64_t, int64_t>> spans;
    };
    const ColumnCase cases[] = {
        {"a\tbc", "bc", {{6, 8}}},
        {"a\tbc", "a\tb", {{1, 7}}},
        {"aaaa", "aa", {{1, 3}, {3, 5}}},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9", {}},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", "t\xC3\xA9", {{2, 4}, {6, 8}}},
        {"\xF0\x9F\x98\x80x\xF0\x9F\x98\x80x", "x", {{2, 3}, {4, 5}}},
        {"\xEF\xBB\xBFword", "word", {{1, 5}}},
        {"caf\xE9\t\xE9", "\xC3\xA9", {{4, 5}, {9, 10}}},
        {"none here", "zz", {}},
    };
    uoUserOptions.cbTab = 4;
    std::vector<std::string> lines;
    for (const ColumnCase& c : cases)
        lines.push_back(c.line);
    ASSERT_EQ(build(Lines(lines), "other\n"), 1);
    fTablesValid = true;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto lt = static_cast<LineIndex>(k + 1);
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (const LineSearch::Span& span :
             LineSearch(QString::fromUtf8(cases[k].text)).occurrences(lt))
            spans.emplace_back(span.first, span.end);
        EXPECT_EQ(spans, cases[k].spans) << "line " << cases[k].line << ", text " << cases[k].text;
    }
}
} // namespace
