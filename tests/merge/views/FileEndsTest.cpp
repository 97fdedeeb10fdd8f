// The view at the ends of a file: after each way of reaching an end, the top row, the line in it,
// the marker, the current line and the information area agree.
#include "ViewsFixture.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/MessageCatalog.h"

#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace {
// Two identical files of 100 lines, so that file A and the composite both show lines 1 to 100,
// in a view of 10 whole rows and half a row.
class FileEndsTest : public ViewsTest {
  protected:
    void showLines(FileNumber shown) {
        uoUserOptions.fShowExcludedLines = 1;
        show(Numbered("l", 100), Numbered("l", 100), shown, 10, rowHeight() / 2);
        focusView();
    }
    // Excludes the composite lines first ... last, hides excluded lines and tells the view, as
    // the frame does after such a change.
    void hide(LineIndex first, LineIndex last) {
        for (LineIndex lt = first; lt <= last; ++lt) {
            fFlag[lt] |= FLAG_EXCLUDED;
            ++lExcluded;
        }
        uoUserOptions.fShowExcludedLines = 0;
        view().showFile(false);
        host->paint();
    }
    // Shows every line again, as the frame does when excluded lines are shown.
    void showAll() {
        uoUserOptions.fShowExcludedLines = 1;
        view().showFile(false);
        host->paint();
    }
    void resize(int rows, int extraPixels = 0) {
        host->setViewportSize(400, rows * rowHeight() + extraPixels);
        host->paint();
    }
    void setOffset(int rows) {
        vbar().setValue(rows * rowHeight());
        host->paint();
    }
    QScrollBar& vbar() { return *view().verticalScrollBar(); }

    // The top row follows the offset, ltViewTopLine is the line in it, the marker is on a usable
    // row, the current line is a displayed line and the information area describes it.
    void expectInStep() {
        EXPECT_EQ(vbar().value() / rowHeight() + 1, lViewTopRow);
        EXPECT_EQ(ltViewTopLine, LineAtPosition(lViewTopRow));
        EXPECT_LE(markerRow(), std::max(0, host->cursorCanvas.bottomLine));
        const LineIndex current = currentLine();
        if (DisplayedLineCount() == 0) {
            EXPECT_EQ(current, 0);
            EXPECT_EQ(host->infoArea.text(), QString());
            return;
        }
        EXPECT_TRUE(IsLineOfShownFile(current) && !IsHiddenLine(current)) << current;
        const InfoMessage message = ChooseInfoMessage(current);
        ASSERT_NE(message.number, 0);
        EXPECT_EQ(host->infoArea.text(),
                  QString::fromUtf8(GetMessage(message.number, message.inserts)));
    }
};

TEST_F(FileEndsTest, TopLineMarkerAndScrollBarStayInStep) {
    auto ctrlEnd = [this] { key(Qt::Key_End, Qt::ControlModifier); };
    struct Case {
        const char* name;
        FileNumber shown;
        std::function<void()> act;
        int32_t top;
        int marker;
        LineIndex current;
        int32_t cursorRow;     // lViewCursorRow where the case sets it (Ctrl+End, a click), else 0
        LineIndex topLine = 0; // ltViewTopLine where the case keeps a particular line on top
    } cases[] = {
        {"End after Ctrl+End", FILE_A, [&] { ctrlEnd(), key(Qt::Key_End); }, 91, 9, 100, 100},
        {"Down after Ctrl+End", FILE_A, [&] { ctrlEnd(), key(Qt::Key_Down); }, 91, 9, 100, 100},
        {"Down after Ctrl+End, composite", COMPOSITE, [&] { ctrlEnd(), key(Qt::Key_Down); }, 91, 9,
         100, 100},
        {"click on the partly visible row after Ctrl+End", FILE_A,
         [&] { ctrlEnd(), click(Qt::LeftButton, 10); }, 91, 9, 100, 100},
        {"last five lines hidden at the end", COMPOSITE, [&] { ctrlEnd(), hide(96, 100); }, 86, 9,
         95, 0},
        {"all but five lines hidden at the end", COMPOSITE, [&] { ctrlEnd(), hide(6, 100); }, 1, 4,
         5, 0},
        {"offset set from outside", FILE_A, [&] { setOffset(40); }, 41, 0, 41, 0},
        {"offset set from outside over hidden lines", COMPOSITE,
         [&] { hide(20, 29), setOffset(40); }, 41, 0, 51, 0},
        {"offset set from outside to beyond the end", FILE_A, [&] { setOffset(200); }, 91, 0, 91,
         0},
        // A resize keeps the current line: the marker follows the top row that the range pulls
        // back, and a view too short for the marker's row scrolls the line into its last row.
        {"grown at the end after Ctrl+End", FILE_A, [&] { ctrlEnd(), resize(20, rowHeight() / 2); },
         81, 19, 100, 100},
        {"grown, then shrunk below the marker", FILE_A,
         [&] { ctrlEnd(), resize(20, rowHeight() / 2), resize(5); }, 96, 4, 100, 100},
        {"shrunk below the marker at the top", FILE_A, [&] { key(Qt::Key_End), resize(5); }, 7, 4,
         11, 11},
        {"shrunk below the marker in the composite, half a row left", COMPOSITE,
         [&] { setOffset(30), key(Qt::Key_End), resize(3, rowHeight() / 2); }, 39, 2, 41, 41},
        {"shrunk above the marker", FILE_A, [&] { key(Qt::Key_Down, {}, 3), resize(5); }, 1, 3, 4,
         4},
        // Lines hidden or shown elsewhere keep the line in the top row where it is displayed.
        {"lines hidden above the top row", COMPOSITE,
         [&] { setOffset(49), key(Qt::Key_Down, {}, 2), hide(10, 20); }, 39, 2, 52, 41, 50},
        {"the top line hidden: the next displayed line goes on top", COMPOSITE,
         [&] { setOffset(49), hide(45, 55); }, 45, 0, 56, 45, 56},
        {"lines below the view hidden", COMPOSITE, [&] { setOffset(49), hide(70, 80); }, 50, 0, 50,
         50, 50},
        {"hidden lines shown again", COMPOSITE, [&] { hide(10, 20), setOffset(49), showAll(); }, 61,
         0, 61, 61, 61},
        {"everything hidden, then shown again", COMPOSITE,
         [&] { ctrlEnd(), hide(1, 100), showAll(); }, 1, 0, 1, 1, 1},
        {"everything hidden, then scrolled", COMPOSITE,
         [&] {
             ctrlEnd();
             hide(1, 100);
             setOffset(50);
             vbar().triggerAction(QAbstractSlider::SliderPageStepAdd);
             key(Qt::Key_Down);
             host->paint();
         },
         1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showLines(c.shown);
        c.act();
        EXPECT_EQ(lViewTopRow, c.top);
        EXPECT_EQ(markerRow(), c.marker);
        EXPECT_EQ(currentLine(), c.current);
        if (c.cursorRow != 0) {
            EXPECT_EQ(lViewCursorRow, c.cursorRow);
            EXPECT_EQ(lViewCursorRow, lViewTopRow + markerRow());
        }
        if (c.topLine != 0) {
            EXPECT_EQ(ltViewTopLine, c.topLine);
        }
        expectInStep();
    }
}
} // namespace
