#include "ViewsFixture.h"

#include "common/mbcs/mbcs.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/views/PrintableLine.h"

namespace {
// A: alpha, a<TAB>b, same, 600 x's, 600 tabs. B: same, beta (index 7, line 2 of file B).
class PrintableLineTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        ASSERT_EQ(
            build(Lines({"alpha", "a\tb", "same", std::string(600, 'x'), std::string(600, '\t')}),
                  Lines({"same", "beta"})),
            1);
    }
    void TearDown() override {
        singleByteCP = savedCodePage;
        ViewsTest::TearDown();
    }
    std::string printable(LineIndex lt, int32_t colPos = 1) {
        ColourCode fg = 0, bg = 0;
        const int32_t length = PrintableLine(lt, colPos, &fg, &bg);
        EXPECT_EQ(static_cast<size_t>(length), std::strlen(pWriteLine));
        return std::string(pWriteLine, static_cast<size_t>(length));
    }
    int32_t savedCodePage = singleByteCP;
};

struct Case {
    const char* name;
    FileNumber shown;
    bool lineNumbers;
    int32_t cbTab;
    LineIndex lt;
    uint8_t flags;
    int32_t singleByte;
    int32_t colPos;
    std::string expected;
};

TEST_F(PrintableLineTest, Cases) {
    const Case cases[] = {
        {"file A line number", FILE_A, true, 4, 1, 0, 1, 1, "    1 |alpha"},
        {"file B number within file B", FILE_B, true, 4, 7, 0, 1, 1, "    2 |beta"},
        {"mark and exclusion in the composite", COMPOSITE, false, 4, 1, 3, 1, 1, "*Xalpha"},
        {"only the mark in the composite", COMPOSITE, false, 4, 1, 1, 1, 1, "*|alpha"},
        {"mark and exclusion not shown in file A", FILE_A, false, 4, 1, 3, 1, 1, " |alpha"},
        {"tab is a fixed count of blanks", FILE_A, false, 4, 2, 0, 1, 1, " |a    b"},
        {"tab with cbTab 0 disappears", FILE_A, false, 0, 2, 0, 1, 1, " |ab"},
        {"double-byte separator", FILE_A, false, 4, 1, 0, 0, 1,
         " \xB3"
         "alpha"},
        {"text from column 3", FILE_A, false, 4, 1, 0, 1, 3, " |pha"},
        {"tab columns count towards the column", FILE_A, false, 4, 2, 0, 1, 3, " |   b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = c.shown;
        uoUserOptions.fShowLineNumbers = c.lineNumbers;
        uoUserOptions.cbTab = c.cbTab;
        fFlag[c.lt] = c.flags;
        singleByteCP = c.singleByte;
        EXPECT_EQ(printable(c.lt, c.colPos), c.expected);
        fFlag[c.lt] = 0;
    }
}

TEST_F(PrintableLineTest, AddedLineIsNumberedZero) {
    uoUserOptions.fShowLineNumbers = 1;
    const LineIndex added = addCompositeLine(1, "new");
    EXPECT_EQ(printable(added), "    0 |new");
}

TEST_F(PrintableLineTest, CutAt512CharactersIncludingThePrefix) {
    uoUserOptions.fShowLineNumbers = 1;
    for (LineIndex lt : {4, 5}) {
        const std::string line = printable(lt);
        ASSERT_EQ(line.size(), 512u);
        EXPECT_EQ(line.substr(0, 7), "    " + std::to_string(lt) + " |");
        EXPECT_EQ(line.back(), lt == 4 ? 'x' : ' ');
    }
}

TEST_F(PrintableLineTest, ColoursComeFromTheUsersColourTable) {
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
