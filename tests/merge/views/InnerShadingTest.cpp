// Differences inside changed lines as the views draw them and as the information area names them.
#include "ViewsFixture.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/views/PrintableLine.h"

#include <QScrollBar>

namespace {
// A: begin, "int total = 1;", end (1-3). B: begin, "int count = 1;", end (4-6). The composite:
// begin, the A line, the B line, end. "total" and "count" take text columns 5-9.
class InnerShadingTest : public ViewsTest {
  protected:
    void showChanged(FileNumber shown, const std::string& lineA = "int total = 1;",
                     const std::string& lineB = "int count = 1;") {
        show(Lines({"begin", lineA, "end"}), Lines({"begin", lineB, "end"}), shown, 6);
    }

    // Colour at the top of text column `column` of row `row`, where the row draws it.
    QRgb textColumnColour(const QImage& image, int row, int64_t column) {
        const int64_t display = PrintablePrefixLength() + column - 1;
        const int x = static_cast<int>((static_cast<double>(display) + 0.5) * view().columnWidth) -
                      view().horizontalScrollBar()->value();
        return image.pixel(x, row * rowHeight() + 1) & 0xFFFFFF;
    }

    static QRgb shadeOf(int16_t backgroundRole) {
        return InnerDifferenceShade(uoUserOptions.lColour[backgroundRole],
                                    uoUserOptions.lColour[ROLE_UNMATCHED])
                   .rgb() &
               0xFFFFFF;
    }
    static QRgb colourOf(int16_t role) { return ColourRgb(uoUserOptions.lColour[role]); }
};

TEST_F(InnerShadingTest, ChangedWordIsShadedInEveryView) {
    struct Case {
        const char* name;
        FileNumber shown;
        bool lineNumbers;
        int row;
        int16_t background;
    } cases[] = {
        {"file A", FILE_A, false, 1, ROLE_BACK_A},
        {"file B", FILE_B, false, 1, ROLE_BACK_B},
        {"composite, A line", COMPOSITE, false, 1, ROLE_BACK_A},
        {"composite, B line", COMPOSITE, false, 2, ROLE_BACK_B},
        {"composite, B line, line numbers", COMPOSITE, true, 2, ROLE_BACK_B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uoUserOptions.fShowLineNumbers = c.lineNumbers;
        showChanged(c.shown);
        const QImage image = host->paint();
        // Columns whose letters keep clear of the row's top pixels.
        for (int64_t column : {6, 8})
            EXPECT_EQ(textColumnColour(image, c.row, column), shadeOf(c.background)) << column;
        for (int64_t column : {2, 4, 10, 12})
            EXPECT_EQ(textColumnColour(image, c.row, column), colourOf(c.background)) << column;
        EXPECT_EQ(textColumnColour(image, 0, 7), colourOf(ROLE_BACK_MATCHED));
    }
}

TEST_F(InnerShadingTest, NothingIsShadedWhenTurnedOffOrForUnalikeLines) {
    fShowInnerDifferences = false;
    showChanged(FILE_A);
    EXPECT_EQ(textColumnColour(host->paint(), 1, 6), colourOf(ROLE_BACK_A));
    fShowInnerDifferences = true;
    EXPECT_EQ(textColumnColour(host->paint(), 1, 6), shadeOf(ROLE_BACK_A));

    showChanged(FILE_A, "int total = 1;", "something else entirely");
    EXPECT_EQ(textColumnColour(host->paint(), 1, 6), colourOf(ROLE_BACK_A));
}

// Marks stay under their characters after a tab and when the view is scrolled to the right.
TEST_F(InnerShadingTest, MarksLineUpWithTabsAndHorizontalScrolling) {
    std::string a = "\t", b = "\t";
    for (int k = 0; k < 120; ++k) {
        const std::string word = "w" + std::to_string(100 + k) + " ";
        a += word;
        b += k == 100 ? "v" + word.substr(1) : word;
    }
    showChanged(FILE_B, a, b);
    // Tab 4, then word 100 starts at column 5 + 500.
    view().horizontalScrollBar()->setValue(static_cast<int>(480 * view().columnWidth));
    const QImage image = host->paint();
    EXPECT_EQ(textColumnColour(image, 1, 505), shadeOf(ROLE_BACK_B));
    EXPECT_EQ(textColumnColour(image, 1, 504), colourOf(ROLE_BACK_B));
    EXPECT_EQ(textColumnColour(image, 1, 506), colourOf(ROLE_BACK_B));
}

TEST_F(InnerShadingTest, InformationAreaNamesThePartner) {
    showChanged(COMPOSITE);
    focusView();
    key(Qt::Key_Down);
    EXPECT_EQ(host->infoArea.text(),
              QStringLiteral("Line 2 in file A is unique; it is changed from line 2 in file B."));
    key(Qt::Key_Down);
    EXPECT_EQ(host->infoArea.text(),
              QStringLiteral("Line 2 in file B is unique; it is changed from line 2 in file A."));
    fShowInnerDifferences = false;
    view().showInfoArea();
    EXPECT_EQ(host->infoArea.text(), QStringLiteral("Line 2 in file B is unique."));
}

// A view state left from larger tables (while a new build is reported) names no line of the new
// ones: the description is empty, and nothing is read from outside the tables.
TEST_F(InnerShadingTest, NoDescriptionFromATopLineTheTablesDoNotHave) {
    showChanged(COMPOSITE);
    focusView();
    key(Qt::Key_Down, Qt::NoModifier, 2);
    ltViewTopLine = ltFreeIndex + 1000;
    EXPECT_EQ(view().infoMessage(), InfoMessage{});
    file = FILE_A; // two rows below no line is not line 2
    ltViewTopLine = 0;
    EXPECT_EQ(view().infoMessage(), InfoMessage{});
}
} // namespace
