// Going to the differences with Alt+Down and Alt+Up, to the lines clicked on the difference bar,
// and keeping the place across view switches; in a view of 10 rows.
//
// File A: l1 ... l60 with a5 for l5, a14-a16 for l14-l16 and a40-a55 for l40-l55. File B: l1 ...
// l60 with b5, b14-b16, without l30 and without l40-l55 (43 lines). Rows of the composite:
//   1-4 l1-l4, 5 a5, 6 b5, 7-14 l6-l13, 15-17 a14-a16, 18-20 b14-b16, 21-33 l17-l29, 34 l30,
//   35-43 l31-l39, 44-59 a40-a55, 60-64 l56-l60.
#include "FrameFixture.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
std::string fileA() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) {
        const bool changed = i == 5 || (i >= 14 && i <= 16) || (i >= 40 && i <= 55);
        lines.push_back(std::string(changed ? "a" : "l").append(std::to_string(i)));
    }
    return Lines(lines);
}

std::string fileB() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) {
        if (i == 30 || (i >= 40 && i <= 55))
            continue;
        const bool changed = i == 5 || (i >= 14 && i <= 16);
        lines.push_back(std::string(changed ? "b" : "l").append(std::to_string(i)));
    }
    return Lines(lines);
}

class DifferenceTest : public FrameTest {
  protected:
    void openPair(FileNumber shown) {
        open(fileA(), fileB(), 10);
        ASSERT_EQ(frame->textCanvas->numLinesPerPage, 10);
        if (shown != COMPOSITE)
            frame->command(MID_VIEW_FILEA + shown);
    }
    std::string current() const { return lineText(currentLine()); }
    int32_t topRow() const {
        return frame->textCanvas->verticalScrollBar()->value() / frame->textCanvas->charHeight + 1;
    }
    QString info() const { return frame->infoArea->text(); }
    // Scrolls so that `top` is the top row and puts the marker on row `marker`, as the scroll bar
    // and a click would.
    void place(int32_t top, int32_t marker) {
        frame->textCanvas->verticalScrollBar()->setValue((top - 1) * frame->textCanvas->charHeight);
        frame->cursorCanvas->resetCursor(marker);
        lViewCursorRow = top + marker;
    }
    // The view state in step with the view after a paint. Scrolling leaves lViewCursorRow to the
    // commands that read it; the commands that place the marker set it.
    void expectInStep(bool cursorRowSet = true) {
        frame->textCanvas->viewport()->repaint();
        EXPECT_EQ(lViewTopRow, topRow());
        EXPECT_EQ(ltViewTopLine, LineAtPosition(topRow()));
        EXPECT_EQ(DisplayedPosition(currentLine()), topRow() + markerRow());
        if (cursorRowSet) {
            EXPECT_EQ(lViewCursorRow, topRow() + markerRow());
        }
    }
    BarCanvas& bar() { return *frame->barCanvas; }
    // A point on line `number` of file `side`'s column.
    QPointF barPoint(FileNumber side, int32_t number) {
        const int x = static_cast<int>(side == FILE_A ? bar().leftBarLeft : bar().rightBarLeft) + 2;
        const int y =
            static_cast<int>(((number - 1) * int64_t{bar().height()} + lMaxLines - 1) / lMaxLines);
        return QPointF(x, y);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, bar().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&bar(), &event);
    }
    void clickBar(FileNumber side, int32_t number) {
        const QPointF at = barPoint(side, number);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

struct Step {
    int command;
    const char* line; // the current line's text afterwards
    int32_t topRow;   // the view's top row afterwards
};

struct WalkCase {
    const char* name;
    FileNumber shown;
    std::vector<std::string> hidden; // texts of composite lines excluded and hidden
    std::vector<Step> steps;
};

class DifferenceWalkTest : public DifferenceTest, public ::testing::WithParamInterface<WalkCase> {};

constexpr int kNext = MID_NEXT_DIFFERENCE;
constexpr int kPrev = MID_PREV_DIFFERENCE;

TEST_P(DifferenceWalkTest, MarkerAndViewGoToEachDifference) {
    const WalkCase& c = GetParam();
    openPair(c.shown);
    if (!c.hidden.empty()) {
        frame->command(MID_SHOW_EXCLUDED);
        for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
            if (std::find(c.hidden.begin(), c.hidden.end(), lineText(lt)) != c.hidden.end()) {
                fFlag[lt] |= FLAG_EXCLUDED;
                ++lExcluded;
            }
        }
        frame->textCanvas->showFile(true);
    }
    int step = 0;
    for (const Step& s : c.steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        frame->command(s.command);
        EXPECT_EQ(current(), s.line);
        EXPECT_EQ(topRow(), s.topRow);
        expectInStep();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DifferenceWalkTest,
    ::testing::Values(
        // In view, then the least scroll that shows the whole difference (rows 15-20 end the
        // page), then a difference longer than the page from its first line; at the last one
        // nothing moves. Back up, each difference's start comes to the top as it is reached.
        WalkCase{"CompositeDownAndUp",
                 COMPOSITE,
                 {},
                 {{kNext, "a5", 1},
                  {kNext, "a14", 11},
                  {kNext, "l30", 25},
                  {kNext, "a40", 44},
                  {kNext, "a40", 44},
                  {kPrev, "l30", 34},
                  {kPrev, "a14", 15},
                  {kPrev, "a5", 5},
                  {kPrev, "a5", 5}}},
        WalkCase{"FileA",
                 FILE_A,
                 {},
                 {{kNext, "a5", 1},
                  {kNext, "a14", 7},
                  {kNext, "l30", 21},
                  {kNext, "a40", 40},
                  {kNext, "a40", 40}}},
        WalkCase{"FileB", FILE_B, {}, {{kNext, "b5", 1}, {kNext, "b14", 7}, {kNext, "b14", 7}}},
        // Hidden lines: l30 is passed; l31-l39 hidden join l30 and a40-a55 into one difference
        // of 17 rows, shown from its first line.
        WalkCase{"HiddenDifferenceIsPassed",
                 COMPOSITE,
                 {"l30"},
                 {{kNext, "a5", 1}, {kNext, "a14", 11}, {kNext, "a40", 43}, {kPrev, "a14", 15}}},
        WalkCase{"HiddenMatchedLinesJoin",
                 COMPOSITE,
                 {"l31", "l32", "l33", "l34", "l35", "l36", "l37", "l38", "l39"},
                 {{kNext, "a5", 1}, {kNext, "a14", 11}, {kNext, "l30", 34}, {kNext, "l30", 34}}}),
    [](const ::testing::TestParamInfo<WalkCase>& p) { return std::string(p.param.name); });

TEST_F(DifferenceTest, TheInformationAreaSaysWhenThereIsNoFurtherDifference) {
    openPair(FILE_B);
    press(Qt::Key_Down, Qt::AltModifier);
    press(Qt::Key_Down, Qt::AltModifier);
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(current(), "b14");
    EXPECT_TRUE(
        info().startsWith(QStringLiteral("No further difference below.  Line 14 in file B")))
        << info().toStdString();
    frame->textCanvas->viewport()->repaint();
    EXPECT_TRUE(info().startsWith(QStringLiteral("No further difference below."))); // stays
    press(Qt::Key_Up);
    EXPECT_FALSE(info().startsWith(QStringLiteral("No further"))) << info().toStdString();

    press(Qt::Key_Up, Qt::AltModifier);
    press(Qt::Key_Up, Qt::AltModifier);
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(current(), "b5");
    EXPECT_TRUE(info().startsWith(QStringLiteral("No further difference above.")));
}

TEST_F(DifferenceTest, NothingDisplayedNothingMoves) {
    openPair(COMPOSITE);
    frame->command(MID_SHOW_EXCLUDED);
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        fFlag[lt] |= FLAG_EXCLUDED;
        ++lExcluded;
    }
    ltViewTopLine = FirstDisplayedLine();
    frame->textCanvas->showFile(true);
    frame->command(kNext);
    frame->command(kPrev);
    EXPECT_EQ(markerRow(), 0);
    EXPECT_EQ(currentLine(), 0);
}

// The line clicked on the bar, shown near the middle of the view: the line itself when the view
// shows it, else its partner, else the nearest line before it that the view shows.
struct BarCase {
    const char* name;
    FileNumber shown;
    FileNumber side;
    int32_t number;   // line number within the side's file
    const char* line; // the current line's text afterwards
    LineIndex index;  // and its index
};

class BarClickTest : public DifferenceTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarClickTest, ClickShowsTheLineThere) {
    const BarCase& c = GetParam();
    openPair(c.shown);
    clickBar(c.side, c.number);
    EXPECT_EQ(current(), c.line);
    EXPECT_EQ(currentLine(), c.index);
    expectInStep();
    // Far enough from either end, the line stands in the middle row.
    const int32_t position = DisplayedPosition(currentLine());
    if (position > 5 && position <= DisplayedLineCount() - 5) {
        EXPECT_EQ(markerRow(), 5);
    }
    // The visible-range marker of the line's file covers it.
    const bool inA = currentLine() <= lNumLines[FILE_A];
    for (const BarCanvas::Graphic& g : bar().markers()) {
        if ((g.x1 < static_cast<int32_t>(bar().leftBarLeft)) == inA) {
            const int32_t number = inA ? currentLine() : currentLine() - lNumLines[FILE_A];
            const int32_t y = (number - 1) * bar().height() / lMaxLines;
            EXPECT_LE(g.y1, y);
            EXPECT_GE(g.y2, y);
        }
    }
}

constexpr LineIndex nA = 60;

INSTANTIATE_TEST_SUITE_P(
    Table, BarClickTest,
    ::testing::Values(
        BarCase{"FileAItsOwnLine", FILE_A, FILE_A, 40, "a40", 40},
        BarCase{"FileAMatchedBLineIsItsPartner", FILE_A, FILE_B, 39, "l56", 56},
        BarCase{"FileAUniqueBLineIsTheLineBefore", FILE_A, FILE_B, 5, "l4", 4},
        BarCase{"FileBUniqueALineIsTheLineBefore", FILE_B, FILE_A, 45, "l39", nA + 38},
        BarCase{"FileBBelowItsEndIsItsLastLine", FILE_B, FILE_B, 60, "l60", nA + 43},
        BarCase{"FileBItsOwnLine", FILE_B, FILE_B, 15, "b15", nA + 15},
        BarCase{"CompositeUniqueALine", COMPOSITE, FILE_A, 30, "l30", 30},
        BarCase{"CompositeMatchedBLineIsItsPartner", COMPOSITE, FILE_B, 10, "l10", 10},
        BarCase{"CompositeUniqueBLine", COMPOSITE, FILE_B, 14, "b14", nA + 14},
        BarCase{"CompositeFirstLine", COMPOSITE, FILE_A, 1, "l1", 1}),
    [](const ::testing::TestParamInfo<BarCase>& p) { return std::string(p.param.name); });

TEST_F(DifferenceTest, DraggingInTheBarScrollsAlong) {
    openPair(FILE_A);
    mouse(QEvent::MouseButtonPress, barPoint(FILE_A, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(currentLine(), 10);
    // The drag keeps the column it began in, also over the other one.
    QPointF over = barPoint(FILE_A, 50);
    over.setX(bar().rightBarLeft + 2);
    mouse(QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(currentLine(), 50);
    expectInStep();
    mouse(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    mouse(QEvent::MouseMove, barPoint(FILE_A, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(currentLine(), 50);
}

TEST_F(DifferenceTest, TheWheelOverTheBarScrollsTheView) {
    openPair(COMPOSITE);
    const LineIndex before = currentLine();
    const QPointF at = barPoint(FILE_A, 1);
    QWheelEvent wheel(at, bar().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar(), &wheel);
    EXPECT_EQ(topRow(), 1 + QApplication::wheelScrollLines());
    EXPECT_EQ(markerRow(), 0);
    EXPECT_NE(currentLine(), before);
    expectInStep(false);
}

// A switch keeps the current line where the new view shows it, else its partner, else the
// nearest line before it that the view shows; on the marker's row where the ends allow.
struct SwitchCase {
    const char* name;
    FileNumber from;
    int32_t top, marker; // where the view and the marker stand before
    FileNumber to;
    const char* line; // the current line afterwards
    int32_t markerAfter;
    bool innerDifferences = true; // a unique line alike to one of the other file is its partner
};

class ViewSwitchTest : public DifferenceTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ViewSwitchTest, KeepsThePlace) {
    const SwitchCase& c = GetParam();
    fShowInnerDifferences = c.innerDifferences;
    openPair(c.from);
    place(c.top, c.marker);
    frame->command(MID_VIEW_FILEA + c.to);
    fShowInnerDifferences = true;
    EXPECT_EQ(file, c.to);
    EXPECT_EQ(current(), c.line);
    EXPECT_EQ(markerRow(), c.markerAfter);
    expectInStep();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewSwitchTest,
    ::testing::Values(
        // Composite row 44 (a40) on marker row 3: file A row 40, on row 3 as well.
        SwitchCase{"LineShown", COMPOSITE, 41, 3, FILE_A, "a40", 3},
        SwitchCase{"Partner", COMPOSITE, 20, 7, FILE_B, "l23", 7},
        SwitchCase{"NearestBefore", COMPOSITE, 12, 3, FILE_B, "l13", 3, false},
        SwitchCase{"ChangedLinePartner", COMPOSITE, 12, 3, FILE_B, "b14", 3},
        SwitchCase{"NearestBeforeOfAUniqueBLine", COMPOSITE, 3, 3, FILE_A, "a5", 3},
        SwitchCase{"BackToTheComposite", FILE_B, 10, 5, COMPOSITE, "b15", 5},
        SwitchCase{"FromFileAToFileB", FILE_A, 30, 0, FILE_B, "l29", 0},
        // Near the ends the view cannot scroll far enough to keep the row.
        SwitchCase{"RowNotKeptAtTheTop", COMPOSITE, 1, 5, FILE_A, "a5", 4},
        SwitchCase{"RowNotKeptAtTheEnd", COMPOSITE, 45, 0, FILE_B, "l39", 4}),
    [](const ::testing::TestParamInfo<SwitchCase>& p) { return std::string(p.param.name); });

// Alt+B, then Alt+C (or Alt+A, then Alt+C): back on the same line, on the same row, also from a
// line the other file's view does not show (a changed line, a unique line, a line whose row that
// view cannot keep); and the same from the file views. Moving in between makes a new place.
TEST_F(DifferenceTest, ThereAndBackComesToTheSameLine) {
    openPair(COMPOSITE);
    const struct {
        FileNumber from, via;
        int32_t top, marker;
    } trips[] = {
        {COMPOSITE, FILE_B, 2, 4},  // l6, matched
        {COMPOSITE, FILE_B, 15, 4}, // b16
        {COMPOSITE, FILE_B, 18, 4}, // l19
        {COMPOSITE, FILE_B, 31, 4}, // l32
        {COMPOSITE, FILE_B, 55, 6}, // l57
        {COMPOSITE, FILE_B, 1, 4},  // a5, unique (b5 is not alike)
        {COMPOSITE, FILE_B, 12, 4}, // a15, changed from b15
        {COMPOSITE, FILE_B, 45, 5}, // a46, unique
        {COMPOSITE, FILE_B, 55, 0}, // a51, unique, where file B's view cannot keep the row
        {COMPOSITE, FILE_A, 1, 5},  // b5, unique
        {COMPOSITE, FILE_A, 15, 4}, // b16
        {FILE_B, FILE_A, 3, 2},     // b5
        {FILE_A, FILE_B, 38, 4},    // a42
        {FILE_A, FILE_B, 28, 1},    // l29, matched
    };
    for (const auto& t : trips) {
        SCOPED_TRACE(std::to_string(t.from) + " via " + std::to_string(t.via) + " at " +
                     std::to_string(t.top + t.marker));
        frame->command(MID_VIEW_FILEA + t.from);
        place(t.top, t.marker);
        const LineIndex line = currentLine();
        const QString there = QStringLiteral("abc").mid(t.via, 1);
        const QString back = QStringLiteral("abc").mid(t.from, 1);
        press(Qt::Key_A + static_cast<int>(t.via), Qt::AltModifier, there);
        press(Qt::Key_A + static_cast<int>(t.from), Qt::AltModifier, back);
        EXPECT_EQ(current(), lineText(line));
        EXPECT_EQ(currentLine(), line);
        EXPECT_EQ(markerRow(), t.marker);
        EXPECT_EQ(topRow(), t.top);
        expectInStep();
    }
    // A move in the other view is a new place: the way back follows the rules from there.
    place(45, 5);
    press(Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
    EXPECT_EQ(current(), "l39");
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    press(Qt::Key_C, Qt::AltModifier, QStringLiteral("c"));
    EXPECT_EQ(current(), "l38");
}
} // namespace
