// Painting and geometry of the text view.
#include "ViewsFixture.h"

#include "common/mbcs/mbcs.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/ColourCodes.h"

#include <QPainter>
#include <QScrollBar>

#include <functional>

namespace {
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kYellow = 0xFFFF00;
constexpr QRgb kCyan = 0x00FFFF;
constexpr QRgb kRed = 0xFF0000;

class TextCanvasTest : public ViewsTest {
  protected:
    std::vector<QRgb> rowColours(int rows) {
        const QImage image = host->paint();
        std::vector<QRgb> colours;
        for (int r = 0; r < rows; ++r)
            colours.push_back(rowBackground(image, r));
        return colours;
    }
    QScrollBar& vbar() { return *view().verticalScrollBar(); }
};

TEST_F(TextCanvasTest, ShortFileShowsFromItsFirstLineWithWhiteRowsBelow) {
    uoUserOptions.lColour[ROLE_BACK_A] = 2; // red
    show(Numbered("a", 3), "b\n", FILE_A, 6, rowHeight() / 2);
    vbar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    const std::vector<QRgb> expected = {kRed, kRed, kRed, kWhite, kWhite, kWhite, kWhite};
    EXPECT_EQ(rowColours(7), expected);
    EXPECT_EQ(lViewTopRow, 1);
    EXPECT_EQ(ltViewTopLine, 1);
    EXPECT_EQ(view().bottomLine, 2);
    EXPECT_EQ(host->cursorCanvas.bottomLine, 2);
}

TEST_F(TextCanvasTest, FileOfExactlyOnePageLeavesThePartlyVisibleRowWhite) {
    show(Numbered("a", 5), "b\n", FILE_A, 5, rowHeight() / 2);
    const std::vector<QRgb> expected = {kYellow, kYellow, kYellow, kYellow, kYellow, kWhite};
    EXPECT_EQ(rowColours(6), expected);
    EXPECT_EQ(host->cursorCanvas.bottomLine, 4);
}

TEST_F(TextCanvasTest, LastUsableRowIsThePartlyVisibleOneIfAny) {
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        show(Numbered("a", 50), "b\n", FILE_A, 5, extra);
        EXPECT_EQ(view().numLinesPerPage, 5);
        EXPECT_EQ(host->cursorCanvas.bottomLine, extra ? 5 : 4);
    }
}

// Scroll bar steps, a dragged box, and the end of the range: the top row follows the offset and
// ltViewTopLine stays the line in the top row.
TEST_F(TextCanvasTest, TopRowFollowsTheScrollOffset) {
    show(Numbered("a", 100), "b\n", FILE_A, 10, rowHeight() / 2);
    const int h = rowHeight();
    struct Step {
        const char* name;
        std::function<void()> act;
        int32_t top;
    } steps[] = {
        {"page down", [&] { vbar().triggerAction(QAbstractSlider::SliderPageStepAdd); }, 11},
        {"line down", [&] { vbar().triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 12},
        {"drag between rows", [&] { vbar().setSliderPosition(25 * h + h / 2); }, 26},
        {"line up from between rows",
         [&] { vbar().triggerAction(QAbstractSlider::SliderSingleStepSub); }, 25},
        {"page up", [&] { vbar().triggerAction(QAbstractSlider::SliderPageStepSub); }, 15},
        {"drag to half a row before the end", [&] { vbar().setSliderPosition(89 * h + h / 2); },
         90},
        {"line down cut short at the end",
         [&] { vbar().triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 91},
        {"line down at the end",
         [&] { vbar().triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 91},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        host->paint();
        EXPECT_EQ(lViewTopRow, step.top);
        EXPECT_EQ(ltViewTopLine, step.top);
    }
    // At the end the last line stands in the last whole row, the partly visible row is blank.
    EXPECT_EQ(rowColours(11).back(), kWhite);
    EXPECT_EQ(rowColours(11)[9], kYellow);
}

TEST_F(TextCanvasTest, DraggingInTheCompositeWithHiddenLines) {
    uoUserOptions.fShowExcludedLines = 0;
    show(Numbered("a", 40), Numbered("b", 40), COMPOSITE, 10);
    for (LineIndex lt : {3, 5, 41, 42}) {
        fFlag[lt] |= FLAG_EXCLUDED;
        ++lExcluded;
    }
    view().showFile(true);
    ltViewTopLine = FirstDisplayedLine();
    host->paint();
    ASSERT_EQ(view().numLines, 76);
    vbar().setSliderPosition(30 * rowHeight() + 3);
    host->paint();
    EXPECT_EQ(lViewTopRow, 31);
    EXPECT_EQ(ltViewTopLine, LineAtPosition(31));
}

TEST_F(TextCanvasTest, HiddenExcludedLinesTakeNoRow) {
    show(Lines({"a1", "s"}), Lines({"b1", "s"}), COMPOSITE, 4);
    const std::vector<QRgb> all = {kYellow, kCyan, kWhite, kWhite};
    EXPECT_EQ(rowColours(4), all);
    fFlag[3] |= FLAG_EXCLUDED; // b1
    lExcluded = 1;
    uoUserOptions.fShowExcludedLines = 1;
    EXPECT_EQ(rowColours(4), all);
    uoUserOptions.fShowExcludedLines = 0;
    const std::vector<QRgb> hidden = {kYellow, kWhite, kWhite, kWhite};
    EXPECT_EQ(rowColours(4), hidden);
    EXPECT_EQ(view().numLines, 2);
    EXPECT_EQ(view().bottomLine, 1);
}

TEST_F(TextCanvasTest, MarkedLineIsDrawnInTheMarkFontInFileA) {
    show(Lines({"same text", "same text"}), "b\n", FILE_A, 3);
    auto row = [this](const QImage& image, int r) {
        return image.copy(0, r * rowHeight(), image.width(), rowHeight());
    };
    QImage image = host->paint();
    EXPECT_EQ(row(image, 0), row(image, 1));
    fFlag[2] |= FLAG_MARKED;
    image = host->paint();
    EXPECT_NE(row(image, 0), row(image, 1));
    EXPECT_TRUE(view().markFont.italic());
}

// Bytes that are not ASCII are drawn decoded: a line that is valid UTF-8 as UTF-8, any other as
// Latin-1, and the separator of a double-byte code page as a box-drawing line (a 0xB3 of the line
// itself is Latin-1). The whole line decides, also where it runs on far beyond the view. Each row
// is compared with the expected text drawn in the same font and colours.
TEST_F(TextCanvasTest, TextThatIsNotAsciiIsDrawnDecoded) {
    auto eAcute = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "\xC3\xA9";
        return text;
    };
    struct RestoreCodePage {
        int32_t saved = singleByteCP;
        ~RestoreCodePage() { singleByteCP = saved; }
    } restore;
    struct Case {
        const char* name;
        std::string bytes;
        int32_t singleByte;
        QString drawn;
    } cases[] = {
        {"valid UTF-8", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", 1, QString::fromUtf8(" |grüß €")},
        {"not UTF-8: Latin-1", "gr\xFC\xDF", 1, QString::fromUtf8(" |grüß")},
        {"UTF-8 and a stray byte: all Latin-1", "\xC3\xBC\xFC", 1, QString::fromUtf8(" |Ã¼ü")},
        {"double-byte separator", "x\xB3", 0, QString::fromUtf8(" \u2502x³")},
        {"a long line of valid UTF-8", "x" + eAcute(300), 1,
         QStringLiteral(" |x") + QString(300, QChar(0xE9))},
        {"a stray byte far beyond the view makes the whole line Latin-1",
         "x" + eAcute(254) + "\xC3(", 1,
         QStringLiteral(" |x") +
             QString::fromLatin1(QByteArray::fromStdString(eAcute(254) + "\xC3("))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        singleByteCP = c.singleByte;
        show(Lines({c.bytes}), "b\n", FILE_A, 2);
        const QImage painted = host->paint();
        const QImage row = painted.copy(0, 0, painted.width(), rowHeight());
        QImage expected(row.size(), row.format());
        expected.fill(QColor(QRgb(kYellow))); // file A background
        QPainter painter(&expected);
        painter.setFont(view().font());
        painter.setPen(Qt::black); // unmatched foreground
        painter.drawText(QPoint(0, view().charAscender), c.drawn);
        painter.end();
        EXPECT_EQ(row, expected);
    }
}

// Lines are shown whole. The horizontal range reaches the end of the widest line as the font draws
// it, with or without line numbers, so its last character can be scrolled into view; and wherever
// the view is scrolled, a row shows what the whole display line drawn from x = -u would show,
// though only the columns in view are drawn. Tabs and UTF-8 characters keep their columns.
TEST_F(TextCanvasTest, LongLinesScrollToTheirLastCharacter) {
    std::string eAcutes, tabs;
    for (int i = 0; i < 1000; ++i) {
        eAcutes += "\xC3\xA9";
        tabs += "a\t";
    }
    struct Case {
        const char* name;
        std::string line;
        bool lineNumbers;
        QString drawn; // the display line
    } cases[] = {
        {"2,000 characters", std::string(1999, 'x') + "W", false,
         QStringLiteral(" |") + QString(1999, u'x') + u'W'},
        {"2,000 characters with line numbers", std::string(1999, 'x') + "W", true,
         QStringLiteral("    1 |") + QString(1999, u'x') + u'W'},
        {"1,000 UTF-8 characters", eAcutes + "W", false,
         QStringLiteral(" |") + QString(1000, QChar(0xE9)) + u'W'},
        {"1,000 tabs", tabs + "W", false,
         QStringLiteral(" |") + QStringLiteral("a    ").repeated(1000) + u'W'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uoUserOptions.fShowLineNumbers = c.lineNumbers;
        show(Lines({c.line, "short"}), "b\n", FILE_A, 3);
        QScrollBar& hbar = *view().horizontalScrollBar();
        const int w = view().canvas->width();
        const qreal advance = view().columnWidth;
        // Scrolled to the end, the last character stands whole in the view.
        const qreal lastEnd = c.drawn.size() * advance - hbar.maximum();
        EXPECT_LE(lastEnd, w);
        EXPECT_GT(lastEnd, w - 6 * advance); // at most the unused five of seven prefix columns
        EXPECT_EQ(hbar.maximum(), view().minWidth - w);
        for (int u : {0, hbar.maximum() / 2 + 3, hbar.maximum()}) {
            SCOPED_TRACE(u);
            hbar.setValue(u);
            const QImage painted = host->paint();
            const QImage row = painted.copy(0, 0, painted.width(), rowHeight());
            QImage expected(row.size(), row.format());
            expected.fill(QColor(QRgb(kYellow)));
            QPainter painter(&expected);
            painter.setFont(view().font());
            painter.setPen(Qt::black);
            painter.drawText(QPoint(-u, view().charAscender), c.drawn);
            painter.end();
            EXPECT_EQ(row, expected);
        }
    }
}

// Qt gives a font of 32,767 points a negative height: the rows and columns stay at least one pixel,
// and the view paints its rows as usual.
TEST_F(TextCanvasTest, RowHeightAndColumnWidthAreNeverBelowOnePixel) {
    show(Numbered("a", 3), "b\n", FILE_A, 4);
    QFont huge = view().font();
    huge.setPointSize(32767);
    view().setFont(huge);
    host->paint();
    EXPECT_GE(view().charHeight, 1);
    EXPECT_GE(view().charWidth, 1);
    EXPECT_EQ(view().bottomLine, std::min(2, view().canvas->height() / view().charHeight));
}

TEST_F(TextCanvasTest, NoRowsWithoutValidTables) {
    show(Numbered("a", 3), "b\n", FILE_A, 4);
    fTablesValid = false;
    const std::vector<QRgb> white(4, kWhite);
    EXPECT_EQ(rowColours(4), white);
    EXPECT_EQ(view().numLines, 0);
}
} // namespace
