// A pair of files of a million lines each in the main window, 20 rows high: the first, middle and
// last pages, block and difference navigation at both ends, the line numbers, the information
// area and the difference bar.
//
// File A: l1 ... l1000000. File B: the same with b2, b500000 and b999999 in place of l2, l500000
// and l999999. Rows of the composite (1,000,003): 1 l1, 2 l2, 3 b2, 4-500000 l3-l499999,
// 500001 l500000, 500002 b500000, 500003-1000000 l500001-l999998, 1000001 l999999, 1000002
// b999999, 1000003 l1000000.
#include "FrameFixture.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/PrintableLine.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
constexpr int kLines = 1000000;
constexpr int kRows = 20;
constexpr int32_t kCompositeRows = kLines + 3;

std::string file(char changed) {
    std::string text;
    text.reserve(size_t{kLines} * 9);
    for (int i = 1; i <= kLines; ++i) {
        text += i == 2 || i == 500000 || i == 999999 ? changed : 'l';
        text += std::to_string(i);
        text += '\n';
    }
    return text;
}

class MillionLinesTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        open(file('l'), file('b'), kRows);
        ASSERT_EQ(lTotalLines, 2 * kLines);
        ASSERT_EQ(frame->textCanvas->numLinesPerPage, kRows);
    }
    int32_t topRow() const {
        return frame->textCanvas->topRowAt(frame->textCanvas->verticalScrollBar()->value());
    }
    QString info() const { return frame->infoArea->text(); }
    static QString message(int number, const std::string& first, const std::string& second) {
        return QString::fromUtf8(GetMessage(number, {first, second}));
    }
    // After a paint: the top row, its line, the current line and the marker agree.
    void expect(const char* what, LineIndex current, int32_t top) {
        frame->textCanvas->viewport()->repaint();
        EXPECT_EQ(currentLine(), current) << what;
        EXPECT_EQ(topRow(), top) << what;
        EXPECT_EQ(lViewTopRow, top) << what;
        EXPECT_EQ(ltViewTopLine, LineAtPosition(top)) << what;
        EXPECT_EQ(DisplayedPosition(current), top + markerRow()) << what;
    }
    // The marker rectangles lie within the bar and are at least three pixels high.
    void expectMarkersVisible(const char* what) {
        const std::vector<BarCanvas::Graphic> markers = frame->barCanvas->markers();
        ASSERT_FALSE(markers.empty()) << what;
        for (const BarCanvas::Graphic& m : markers) {
            EXPECT_GE(m.y1, 0) << what;
            EXPECT_LE(m.y2, frame->barCanvas->height()) << what;
            EXPECT_GE(m.y2 - m.y1, 3) << what;
        }
    }
};

TEST_F(MillionLinesTest, FirstMiddleAndLastPage) {
    uoUserOptions.fShowLineNumbers = 1;
    expect("start", 1, 1);
    EXPECT_EQ(info(), message(10, "1", "1"));
    // Seven places for the line numbers, in every row.
    ColourCode fg = 0, bg = 0;
    EXPECT_EQ(PrintablePrefixLength(), 9);
    PrintableLine(1, 1, &fg, &bg);
    EXPECT_STREQ(pWriteLine, "      1 |l1");
    PrintableLine(kLines, 1, &fg, &bg);
    EXPECT_STREQ(pWriteLine, "1000000 |l1000000");
    expectMarkersVisible("first page");

    press(Qt::Key_End, Qt::ControlModifier);
    expect("Ctrl+End", kLines, kCompositeRows - kRows + 1);
    EXPECT_EQ(info(), message(10, "1000000", "1000000"));
    expectMarkersVisible("last page");
    for (const BarCanvas::Graphic& m : frame->barCanvas->markers())
        EXPECT_GE(m.y2, frame->barCanvas->height() - 1);

    // The scroll box dragged to the middle.
    frame->textCanvas->verticalScrollBar()->setValue(frame->textCanvas->offsetOfRow(500001));
    frame->textCanvas->viewport()->repaint();
    EXPECT_EQ(lViewTopRow, 500001);
    EXPECT_EQ(ltViewTopLine, 500000);
    expectMarkersVisible("middle page");

    press(Qt::Key_Home, Qt::ControlModifier);
    expect("Ctrl+Home", 1, 1);
}

TEST_F(MillionLinesTest, BlockAndDifferenceNavigationAtTheEnds) {
    const struct {
        int command;
        LineIndex current;
        int32_t top;
    } moves[] = {
        {MID_BOTTOM_OF_FILE, kLines, kCompositeRows - kRows + 1},
        {MID_NEXT_BLOCK, kLines, kCompositeRows - kRows + 1},          // no block after the last
        {MID_PREV_BLOCK, kLines + 999999, kCompositeRows - kRows + 1}, // b999999
        {MID_PREV_DIFFERENCE, 999999, kCompositeRows - kRows + 1},     // its difference's start
        {MID_PREV_DIFFERENCE, 500000, 500001},                         // at the top, going up
        {MID_NEXT_DIFFERENCE, 999999, 1000002 - kRows + 1},            // at the foot, going down
        {MID_TOP_OF_FILE, 1, 1},
        {MID_PREV_BLOCK, 1, 1}, // no block before the first
        {MID_NEXT_BLOCK, 2, 1},
        {MID_NEXT_DIFFERENCE, 500000, 500002 - kRows + 1},
        {MID_END_BLOCK, 500000, 500002 - kRows + 1}, // l500000 alone: file A's colour
        {MID_NEXT_BLOCK, kLines + 500000, 500002 - kRows + 1},
        {MID_NEXT_BLOCK, 500001, 500003 - kRows / 2},        // off the page: half a page down
        {MID_END_BLOCK, 999998, kCompositeRows - kRows + 1}, // no further than the last page
    };
    int step = 0;
    for (const auto& move : moves) {
        frame->command(move.command);
        expect(("move " + std::to_string(step++)).c_str(), move.current, move.top);
    }
    // No difference below the last one: nothing moves and the information area says so.
    frame->command(MID_BOTTOM_OF_FILE);
    frame->command(MID_NEXT_DIFFERENCE);
    expect("no difference below", kLines, kCompositeRows - kRows + 1);
    EXPECT_TRUE(info().startsWith(QString::fromUtf8(LoadString(160))));
}

// Each column of the bar is drawn by pixel rows: a few rectangles however many lines, and each
// changed line marks its row with its file's colour among the matched lines around it. A click
// on the middle of file B's column shows the middle of the composite.
TEST_F(MillionLinesTest, DifferenceBarStaysReadable) {
    BarCanvas& bar = *frame->barCanvas;
    const int H = bar.height();
    ASSERT_GT(H, 0);
    ASSERT_LT(H, kLines);
    EXPECT_LT(bar.graphics().size(), size_t(8 * H));
    // The colours drawn at row y of a column, in painting order.
    auto coloursAt = [&](uint32_t left, uint32_t right, int y) {
        std::vector<ColourCode> colours;
        for (const BarCanvas::Graphic& g : bar.graphics())
            if (g.kind == BarCanvas::Graphic::Rectangle && g.x1 >= static_cast<int32_t>(left) &&
                g.x2 <= static_cast<int32_t>(right) && g.y1 <= y && y < g.y2)
                colours.push_back(g.colour);
        return colours;
    };
    const ColourCode matched = uoUserOptions.lColour[0];
    for (int line : {2, 500000, 999999}) {
        const int y = static_cast<int>(int64_t{line - 1} * H / kLines);
        EXPECT_EQ(coloursAt(bar.leftBarLeft, bar.leftBarRight, y),
                  (std::vector<ColourCode>{matched, uoUserOptions.lColour[ROLE_BACK_A]}))
            << line;
        EXPECT_EQ(coloursAt(bar.rightBarLeft, bar.rightBarRight, y),
                  (std::vector<ColourCode>{matched, uoUserOptions.lColour[ROLE_BACK_B]}))
            << line;
    }
    EXPECT_EQ(coloursAt(bar.leftBarLeft, bar.leftBarRight, H / 4),
              std::vector<ColourCode>{matched});

    emit bar.linePointed(FILE_B, bar.lineNumberAt(H / 2));
    frame->textCanvas->viewport()->repaint();
    const LineIndex current = currentLine();
    EXPECT_NEAR(current, kLines / 2, kLines / H + 1);
    EXPECT_EQ(ltViewTopLine, LineAtPosition(lViewTopRow));
    EXPECT_EQ(DisplayedPosition(current), lViewTopRow + markerRow());

    // The bar's bottom pixel row shows the last line, its top row the first.
    emit bar.linePointed(FILE_B, bar.lineNumberAt(H - 1));
    expect("bar's foot", kLines, kCompositeRows - kRows + 1);
    emit bar.linePointed(FILE_A, bar.lineNumberAt(0));
    expect("bar's top", 1, 1);
}

// A click on the bar's top pixel row shows the first lines, on its foot the last ones, in each
// view and in both columns, also outside them.
TEST_F(MillionLinesTest, TheEndsOfTheBarReachTheEndsOfTheFiles) {
    BarCanvas& bar = *frame->barCanvas;
    auto click = [&bar](int x, int y) {
        const QPointF at(x, y);
        for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                     {QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent event(type, at, bar.mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(&bar, &event);
        }
    };
    const int columns[] = {0, static_cast<int>(bar.leftBarLeft), static_cast<int>(bar.rightBarLeft),
                           bar.width() - 1};
    for (FileNumber shown : {COMPOSITE, FILE_A, FILE_B}) {
        frame->command(MID_VIEW_FILEA + shown);
        const LineIndex first = FirstLineOf(shown);
        const LineIndex last = shown == FILE_B ? 2 * kLines : kLines;
        const int32_t rows = DisplayedLineCount();
        for (int x : columns) {
            SCOPED_TRACE("view " + std::to_string(shown) + ", x " + std::to_string(x));
            click(x, 0);
            expect("top pixel", first, 1);
            click(x, bar.height() - 1);
            expect("foot pixel", last, rows - kRows + 1);
        }
    }
}
} // namespace
