// Keys, clicks and horizontal scrolling of the text view, and how they move the marker, the top
// row and ltViewTopLine.
#include "ViewsFixture.h"

#include "merge/engine/ViewState.h"

#include <QScrollBar>

namespace {
class ScrollingTest : public ViewsTest {
  protected:
    // File A of `lines` lines in a view of `rows` rows, with the keyboard focus.
    void showFileA(int lines, int rows, int extraPixels = 0) {
        show(Numbered("a", lines), "b\n", FILE_A, rows, extraPixels);
        focusView();
    }
    void pageDown() {
        view().verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        host->paint();
    }
    // Puts the marker on a row directly, with no key or click, so that a test can start from any
    // position.
    void placeMarker(int row) {
        host->cursorCanvas.resetCursor(row);
        host->paint();
    }
    int scrollOffset() { return view().verticalScrollBar()->value(); }
    int horizontalOffset() { return view().horizontalScrollBar()->value(); }
};

TEST_F(ScrollingTest, UpOnRowZeroScrollsOneLineUp) {
    showFileA(100, 10);
    pageDown();
    key(Qt::Key_Up);
    EXPECT_EQ(markerRow(), 0);
    EXPECT_EQ(lViewTopRow, 10);
    EXPECT_EQ(currentLine(), 10);
}

TEST_F(ScrollingTest, UpWithinThePageMovesOnlyTheMarker) {
    showFileA(100, 10);
    pageDown();
    placeMarker(3);
    key(Qt::Key_Up, Qt::NoModifier, 2);
    EXPECT_EQ(markerRow(), 1);
    EXPECT_EQ(lViewTopRow, 11);
    EXPECT_EQ(currentLine(), 12);
}

TEST_F(ScrollingTest, RepeatedDownStopsOnTheLastUsableRowAndScrollsOneLine) {
    showFileA(100, 5);
    placeMarker(2);
    key(Qt::Key_Down, Qt::NoModifier, 5);
    EXPECT_EQ(markerRow(), 4);
    EXPECT_EQ(lViewTopRow, 2);
    EXPECT_EQ(currentLine(), 6);
}

TEST_F(ScrollingTest, DownOnTheLastLineOfAShortFileDoesNothing) {
    showFileA(3, 10);
    placeMarker(2);
    key(Qt::Key_Down);
    EXPECT_EQ(markerRow(), 2);
    EXPECT_EQ(scrollOffset(), 0);
    EXPECT_EQ(currentLine(), 3);
}

TEST_F(ScrollingTest, CtrlEndScrollsTheLastLineIntoTheLastWholeRow) {
    for (int extra : {0, 3}) {
        SCOPED_TRACE(extra);
        showFileA(100, 10, extra);
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(lViewTopRow, 91);
        EXPECT_EQ(ltViewTopLine, 91);
        EXPECT_EQ(markerRow(), 9);
        EXPECT_EQ(currentLine(), 100);
        EXPECT_EQ(lViewCursorRow, 100);
        EXPECT_EQ(view().infoMessage(), (InfoMessage{12, {"100"}}));
    }
}

TEST_F(ScrollingTest, CtrlEndWithTheLastLineInViewMovesOnlyTheMarker) {
    showFileA(8, 10);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(scrollOffset(), 0);
    EXPECT_EQ(markerRow(), 7);
    EXPECT_EQ(currentLine(), 8);
}

TEST_F(ScrollingTest, HomeKeepsTheViewAndCtrlHomeGoesToTheFirstLine) {
    showFileA(100, 10);
    pageDown();
    placeMarker(3);
    key(Qt::Key_Home);
    EXPECT_EQ(markerRow(), 0);
    EXPECT_EQ(lViewTopRow, 11);
    placeMarker(3);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(markerRow(), 0);
    EXPECT_EQ(lViewTopRow, 1);
    EXPECT_EQ(currentLine(), 1);
}

TEST_F(ScrollingTest, EndGoesToTheLastLineOrTheLastUsableRow) {
    showFileA(3, 10);
    key(Qt::Key_End);
    EXPECT_EQ(markerRow(), 2);
    // Here the 4 extra pixels do matter: plain End accepts the partly visible row 10, while
    // Ctrl+End stops at the last whole row.
    showFileA(100, 10, 4);
    key(Qt::Key_End);
    EXPECT_EQ(markerRow(), 10);
    EXPECT_EQ(lViewTopRow, 1);
}

TEST_F(ScrollingTest, LeftAndRightStepByOneColumnWithinTheRange) {
    show(Lines({std::string(300, 'x')}), "b\n", FILE_A, 5);
    focusView();
    const int cw = view().charWidth;
    QScrollBar& bar = *view().horizontalScrollBar();
    key(Qt::Key_Left);
    EXPECT_EQ(horizontalOffset(), 0);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(horizontalOffset(), 2 * cw);
    key(Qt::Key_Left);
    EXPECT_EQ(horizontalOffset(), cw);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The page step is cut to whole columns by the integer division: a step of 400 with columns of
    // 7 pixels scrolls 57 * 7 = 399.
    EXPECT_EQ(horizontalOffset(), cw + bar.pageStep() / cw * cw);
    bar.setValue(bar.maximum());
    key(Qt::Key_Right);
    EXPECT_EQ(horizontalOffset(), bar.maximum());
}

TEST_F(ScrollingTest, ButtonOneBelowTheLastLinePutsTheMarkerOnIt) {
    showFileA(3, 10);
    click(Qt::LeftButton, 6);
    EXPECT_EQ(markerRow(), 2);
    EXPECT_EQ(lViewCursorRow, 3);
}

TEST_F(ScrollingTest, ButtonTwoAndTheChordMoveOnlyTheCursorRow) {
    showFileA(100, 10);
    pageDown();
    click(Qt::RightButton, 4);
    EXPECT_EQ(lViewCursorRow, 15);
    EXPECT_EQ(markerRow(), 0);
    // The left button with the right one held counts as the chord. The same press without it,
    // further down, does move the marker.
    click(Qt::LeftButton, 5, Qt::RightButton);
    EXPECT_EQ(lViewCursorRow, 16);
    EXPECT_EQ(markerRow(), 0);
    click(Qt::LeftButton, 5);
    EXPECT_EQ(markerRow(), 5);
    EXPECT_EQ(currentLine(), 16);
}

TEST_F(ScrollingTest, GrowingTheViewAtTheEndKeepsTheTopLineOnTheTopRow) {
    showFileA(100, 10);
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(lViewTopRow, 91);
    host->setViewportSize(400, 20 * rowHeight());
    host->paint();
    EXPECT_EQ(lViewTopRow, 81);
    EXPECT_EQ(ltViewTopLine, 81);
}
} // namespace
