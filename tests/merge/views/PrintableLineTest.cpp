/*
 * Checks the bytes that PrintableLine leaves in the shared buffer pWriteLine for one line: a
 * prefix with the line number or the marks, then the text with its tabs expanded. The fixture
 * builds the same pair of files before each test, and the tests steer the result through globals
 * such as file, uoUserOptions, fFlag and singleByteCP, which have to be set before the call.
 * PrintedText.lNextCol gives the column to go on from, or 0 at the end of the text, and a line too
 * wide for the buffer is collected by feeding that column back in.
 */
#include "ViewsFixture.h"

#include "common/mbcs/mbcs.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/views/PrintableLine.h"

namespace {
// A: alpha, a<TAB>b, same, 600 x's, 600 tabs, "é<TAB>ü" in UTF-8, a byte order mark and "ab",
// "é<TAB>x" in Latin-1, 3,000 "é" in UTF-8. B: same, beta (index 11, line 2 of file B).
class PrintableLineTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        std::string eAcutes;
        for (int i = 0; i < 3000; ++i)
            eAcutes += "\xC3\xA9";
        ASSERT_EQ(build(Lines({"alpha", "a\tb", "same", std::string(600, 'x'),
                               std::string(600, '\t'), "\xC3\xA9\t\xC3\xBC",
                               "\xEF\xBB\xBF"
                               "ab",
                               "\xE9\tx", eAcutes}),
                        Lines({"same", "beta"})),
                  1);
    }
    // The Cases test changes singleByteCP, a global that outlives the fixture, so later tests
    // would inherit its last value without this.
    void TearDown() override {
        singleByteCP = savedCodePage;
        ViewsTest::TearDown();
    }
    // Copies the text out of pWriteLine, because the next call writes to the same buffer. The
    // length counts bytes, not columns, and the null that must follow the text is checked too.
    std::string printable(LineIndex lt, int64_t colPos = 1, int64_t columns = kAllColumns,
                          PrintedText* printed = nullptr) {
        ColourCode fg = 0, bg = 0;
        const int32_t length = PrintableLine(lt, colPos, &fg, &bg, columns, printed);
        EXPECT_EQ(pWriteLine[length], '\0');
        return std::string(pWriteLine, static_cast<size_t>(length));
    }
    // Initialised when the fixture is constructed, so before a test body can change the global.
    int32_t savedCodePage = singleByteCP;
};

struct Case {
    const char* name;
    FileNumber shown;
    bool lineNumbers;
    int32_t cbTab;
    LineIndex lt;
    // Bits put into fFlag: in the composite 1 prints "*" and 3 prints "*X", while file A shows
    // neither.
    uint8_t flags;
    int32_t singleByte;
    // Column in the expanded text, counted from 1 without the prefix. In "a<TAB>b" with cbTab 4
    // the tab takes columns 2 to 5 and b is column 6, so starting at 3 leaves three blanks and b.
    int64_t colPos;
    int64_t columns;
    std::string expected;
    // The column after the last one written: three columns of "alpha" from column 2 are "lph",
    // which gives 5.
    int64_t nextCol; // 0: the text ended
};

TEST_F(PrintableLineTest, Cases) {
    const int64_t all = kAllColumns;
    const Case cases[] = {
        {"file A line number", FILE_A, true, 4, 1, 0, 1, 1, all, "    1 |alpha", 0},
        {"file B number within file B", FILE_B, true, 4, 11, 0, 1, 1, all, "    2 |beta", 0},
        {"mark and exclusion in the composite", COMPOSITE, false, 4, 1, 3, 1, 1, all, "*Xalpha", 0},
        {"only the mark in the composite", COMPOSITE, false, 4, 1, 1, 1, 1, all, "*|alpha", 0},
        {"mark and exclusion not shown in file A", FILE_A, false, 4, 1, 3, 1, 1, all, " |alpha", 0},
        {"tab is a fixed count of blanks", FILE_A, false, 4, 2, 0, 1, 1, all, " |a    b", 0},
        {"tab with cbTab 0 disappears", FILE_A, false, 0, 2, 0, 1, 1, all, " |ab", 0},
        {"double-byte separator", FILE_A, false, 4, 1, 0, 0, 1, all,
         " \xB3"
         "alpha",
         0},
        {"text from column 3", FILE_A, false, 4, 1, 0, 1, 3, all, " |pha", 0},
        {"tab columns count towards the column", FILE_A, false, 4, 2, 0, 1, 3, all, " |   b", 0},
        {"three columns", FILE_A, false, 4, 1, 0, 1, 2, 3, " |lph", 5},
        {"columns ending inside a tab", FILE_A, false, 4, 2, 0, 1, 1, 3, " |a  ", 4},
        {"a UTF-8 character is one column", FILE_A, false, 2, 6, 0, 1, 2, all, " |  \xC3\xBC", 0},
        {"one UTF-8 character, whole", FILE_A, false, 2, 6, 0, 1, 1, 1, " |\xC3\xA9", 2},
        {"a Latin-1 byte is one column", FILE_A, false, 2, 8, 0, 1, 1, 2, " |\xE9 ", 3},
        {"a byte order mark takes no column and is not written", FILE_A, false, 4, 7, 0, 1, 1, all,
         " |ab", 0},
        {"past the end of the line", FILE_A, false, 4, 1, 0, 1, 9, all, " |", 0},
        {"a whole line of 600 columns", FILE_A, false, 4, 4, 0, 1, 1, all,
         " |" + std::string(600, 'x'), 0},
        {"600 tabs of 4 blanks, whole", FILE_A, true, 4, 5, 0, 1, 1, all,
         "    5 |" + std::string(2400, ' '), 0},
        {"the end of a long line", FILE_A, false, 4, 4, 0, 1, 599, all, " |xx", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = c.shown;
        uoUserOptions.fShowLineNumbers = c.lineNumbers;
        uoUserOptions.cbTab = c.cbTab;
        fFlag[c.lt] = c.flags;
        singleByteCP = c.singleByte;
        PrintedText printed{};
        EXPECT_EQ(printable(c.lt, c.colPos, c.columns, &printed), c.expected);
        EXPECT_EQ(printed.lNextCol, c.nextCol);
        // The rows share one set of tables, so the flags must not stay behind for the next row.
        fFlag[c.lt] = 0;
    }
}

TEST_F(PrintableLineTest, AddedLineIsNumberedZero) {
    uoUserOptions.fShowLineNumbers = 1;
    const LineIndex added = addCompositeLine(1, "new");
    EXPECT_EQ(printable(added), "    0 |new");
}

// A line longer than pWriteLine holds is written in parts, each ending at a character boundary,
// and the parts make the whole line: 600 tabs of 8 blanks, and 3,000 two-byte characters.
TEST_F(PrintableLineTest, WiderThanTheBufferInParts) {
    struct Long {
        const char* name;
        int32_t cbTab;
        LineIndex lt;
        std::string text;
    } cases[] = {
        {"blanks", 8, 5, std::string(4800, ' ')},
        {"two-byte characters", 4, 9,
         [] {
             std::string text;
             for (int i = 0; i < 3000; ++i)
                 text += "\xC3\xA9";
             return text;
         }()},
    };
    for (const Long& c : cases) {
        SCOPED_TRACE(c.name);
        uoUserOptions.cbTab = c.cbTab;
        std::string whole;
        int parts = 0;
        // The limit of 10 ends the loop if lNextCol never becomes 0; the check of the number of
        // parts then fails.
        for (int64_t col = 1; col != 0 && parts < 10; ++parts) {
            PrintedText printed{};
            const std::string part = printable(c.lt, col, kAllColumns, &printed);
            // Strictly less, since the terminating null needs a byte as well.
            EXPECT_LT(part.size(), static_cast<size_t>(kWriteLineSize));
            EXPECT_EQ(part.substr(0, 2), " |");
            // Each part repeats the prefix, which has to go before the parts are joined.
            whole += part.substr(2);
            col = printed.lNextCol;
        }
        // The 4,800 blanks and the 6,000 bytes of "é" each overflow one buffer but fit in two.
        EXPECT_EQ(parts, 2);
        EXPECT_EQ(whole, c.text);
    }
}

TEST_F(PrintableLineTest, ColoursComeFromTheUsersColourTable) {
    // The values all differ, so a colour taken from the wrong role shows up: role 4 holds 13 and
    // role 7 holds 3.
    const uint8_t table[8] = {9, 10, 11, 12, 13, 14, 15, 3};
    std::memcpy(uoUserOptions.lColour, table, sizeof table);
    ColourCode fg = 0, bg = 0;
    PrintableLine(1, 1, &fg, &bg); // unique in file A: roles 4 and 5
    EXPECT_EQ(fg, 13);
    EXPECT_EQ(bg, 14);
    PrintableLine(3, 1, &fg, &bg); // matched: roles 0 and 7
    EXPECT_EQ(fg, 9);
    EXPECT_EQ(bg, 3);
}
} // namespace
