// The find bar in the frame: Ctrl+F, typing, Enter, Shift+Enter, Ctrl+G and Escape, with the keys
// delivered as the platform delivers them, to the focus widget with the shortcut check first.
#include "FrameFixture.h"
#include "merge/composite/NewLines.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/DisplayFont.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/FindBar.h"
#include "merge/views/PrintableLine.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {
// Lines l1 ... l40 of file A with "needle" in l5, l12 and l33; file B the same without l12's.
std::string fileA() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
        lines.push_back("l" + std::to_string(i) + (i == 5 || i == 12 || i == 33 ? " needle" : ""));
    return Lines(lines);
}

std::string fileB() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
        lines.push_back("l" + std::to_string(i) + (i == 5 || i == 33 ? " needle" : ""));
    return Lines(lines);
}

class FindTest : public FrameTest {
  protected:
    void openFiles() {
        open(fileA(), fileB(), 10);
        frame->activateWindow();
        frame->textCanvas->setFocus();
        QCoreApplication::processEvents();
    }
    // A key as the platform delivers it: to the focus widget, with the shortcut check first.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString()) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers, text);
        shortcut.ignore();
        QApplication::sendEvent(target, &shortcut);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
        deliver();
    }
    void typeText(const std::string& text) {
        for (char c : text) {
            const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : c;
            type(key, Qt::NoModifier, QString(QLatin1Char(c)));
        }
    }
    std::string current() const { return lineText(currentLine()); }
    QString status() const { return frame->findBar->status->text(); }
    QString notice() const { return frame->findBar->notice->text(); }
};

// The composite: l1 ... l11, file A's "l12 needle", file B's "l12", l13 ... l40; three matches.
TEST_F(FindTest, TypingGoesToTheFirstMatchAndEnterWalksRoundTheFile) {
    openFiles();
    type(Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    ASSERT_TRUE(frame->findBar->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), frame->findBar->field);

    typeText("needle");
    EXPECT_EQ(frame->findBar->text(), QStringLiteral("needle"));
    EXPECT_EQ(current(), "l5 needle");
    EXPECT_EQ(status(), QStringLiteral("1 of 3"));
    EXPECT_EQ(frame->textCanvas->highlight, &frame->search());

    type(Qt::Key_Return);
    EXPECT_EQ(current(), "l12 needle");
    EXPECT_EQ(status(), QStringLiteral("2 of 3"));
    EXPECT_TRUE(notice().isEmpty());
    type(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(current(), "l5 needle");
    type(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(current(), "l33 needle");
    EXPECT_EQ(status(), QStringLiteral("3 of 3"));
    EXPECT_EQ(notice(), QStringLiteral("Wrapped round to the bottom."));
    // Out of view, the line is shown in the middle of the view (the bar took a row), under the
    // marker.
    const int32_t top =
        frame->textCanvas->verticalScrollBar()->value() / frame->textCanvas->charHeight + 1;
    EXPECT_EQ(lineText(LineAtPosition(top + markerRow())), "l33 needle");
    EXPECT_EQ(markerRow(), frame->textCanvas->numLinesPerPage / 2);
    type(Qt::Key_G, Qt::ControlModifier, QStringLiteral("\x07"));
    EXPECT_EQ(current(), "l5 needle");
    EXPECT_EQ(status(), QStringLiteral("1 of 3"));
    EXPECT_EQ(notice(), QStringLiteral("Wrapped round to the top."));
    type(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x07"));
    EXPECT_EQ(status(), QStringLiteral("3 of 3"));

    // Escape closes the bar and gives the keys back to the view; the highlight goes.
    type(Qt::Key_Escape);
    EXPECT_FALSE(frame->findBar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frame->textCanvas);
    EXPECT_EQ(frame->textCanvas->highlight, nullptr);
    // Ctrl+G from the view goes on with the same text and shows the bar again; the keys stay.
    type(Qt::Key_G, Qt::ControlModifier, QStringLiteral("\x07"));
    EXPECT_TRUE(frame->findBar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frame->textCanvas);
    EXPECT_EQ(current(), "l5 needle");
    EXPECT_EQ(status(), QStringLiteral("1 of 3"));
}

TEST_F(FindTest, NotFoundLeavesTheMarker) {
    openFiles();
    press(Qt::Key_Down);
    const LineIndex before = currentLine();
    type(Qt::Key_F, Qt::ControlModifier);
    typeText("zz");
    EXPECT_EQ(status(), QStringLiteral("not found"));
    EXPECT_EQ(currentLine(), before);
    type(Qt::Key_Return);
    EXPECT_EQ(status(), QStringLiteral("not found"));
    EXPECT_EQ(currentLine(), before);
}

// Letters and Insert typed into the field are text, whatever command the view gives them; keys
// with Ctrl or Alt, and function keys, are still the frame's.
TEST_F(FindTest, KeysTypedIntoTheFieldRunNoCommand) {
    openFiles();
    type(Qt::Key_F, Qt::ControlModifier);
    // Something to paste, which Insert would paste into the composite.
    QApplication::clipboard()->setText(QStringLiteral("pasted\n"));
    const auto state = [this] {
        return std::make_tuple(lExcluded, currentLine(), fCompositeChanged, lNumLines[COMPOSITE],
                               uoUserOptions.fShowExcludedLines, file);
    };
    const auto before = state();
    typeText("xnpsitmue");
    type(Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
    type(Qt::Key_Insert);
    type(Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    EXPECT_EQ(frame->findBar->text(), QStringLiteral("xnpsitmueX/"));
    EXPECT_EQ(state(), before);
    // Ctrl+Z undoes the field's own typing, not a change to the composite.
    type(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    EXPECT_NE(frame->findBar->text(), QStringLiteral("xnpsitmueX/"));
    EXPECT_EQ(state(), before);

    type(Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
    EXPECT_EQ(file, FILE_B);
    EXPECT_EQ(QApplication::focusWidget(), frame->findBar->field);
}

// Each view is searched as it is shown: file B without file A's l12, the composite without its
// hidden lines. The bar's count follows the view and the lines shown.
TEST_F(FindTest, SearchesTheFileShownAsDisplayed) {
    openFiles();
    type(Qt::Key_F, Qt::ControlModifier);
    typeText("needle");
    EXPECT_EQ(status(), QStringLiteral("1 of 3"));
    type(Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
    EXPECT_EQ(status(), QStringLiteral("1 of 2"));
    type(Qt::Key_C, Qt::AltModifier, QStringLiteral("c"));
    EXPECT_EQ(status(), QStringLiteral("1 of 3"));
    frame->command(MID_FIND_NEXT);
    ASSERT_EQ(current(), "l12 needle");
    uoUserOptions.fShowExcludedLines = 0;
    frame->command(MID_EXCLUDE_BLOCK);
    EXPECT_EQ(current(), "l12");
    EXPECT_EQ(status(), QStringLiteral("2 found"));
    frame->command(MID_FIND_PREVIOUS);
    EXPECT_EQ(current(), "l5 needle");
    EXPECT_EQ(status(), QStringLiteral("1 of 2"));
    frame->command(MID_FIND_NEXT);
    EXPECT_EQ(current(), "l33 needle");
    EXPECT_EQ(status(), QStringLiteral("2 of 2"));
}

// The bar's "N of M" after each command is what a count of the displayed lines as they are then
// gives, whether the command changed the lines (hid them, added one, switched the file) or not.
struct CountCase {
    const char* name;
    bool hideExcluded;
    std::vector<int> commands; // run after the marker went to the second match
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class FindCountTest : public FindTest, public ::testing::WithParamInterface<CountCase> {
  protected:
    // The status a fresh count of the displayed lines gives for the current line.
    QString expectedStatus() const {
        int32_t count = 0, ordinal = 0;
        for (int32_t position = 1; position <= DisplayedLineCount(); ++position) {
            const LineIndex lt = LineAtPosition(position);
            if (lineText(lt).find("needle") == std::string::npos)
                continue;
            ++count;
            if (lt == currentLine())
                ordinal = count;
        }
        if (count == 0)
            return QStringLiteral("not found");
        if (ordinal == 0)
            return QStringLiteral("%1 found").arg(count);
        return QStringLiteral("%1 of %2").arg(ordinal).arg(count);
    }
};

TEST_P(FindCountTest, TheCountFollowsTheLinesAfterEveryCommand) {
    const CountCase& c = GetParam();
    openFiles();
    QApplication::clipboard()->setText(QStringLiteral("pasted needle\n"));
    uoUserOptions.fShowExcludedLines = c.hideExcluded ? 0 : 1;
    type(Qt::Key_F, Qt::ControlModifier);
    typeText("needle");
    frame->command(MID_FIND_NEXT);
    ASSERT_EQ(current(), "l12 needle");
    for (int id : c.commands) {
        SCOPED_TRACE("command " + std::to_string(id));
        frame->command(id);
        deliver();
        EXPECT_EQ(status(), expectedStatus());
        // The next match and the one before it are counted from the lines as they are too.
        frame->command(MID_FIND_NEXT);
        EXPECT_EQ(status(), expectedStatus());
        frame->command(MID_FIND_PREVIOUS);
        EXPECT_EQ(status(), expectedStatus());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindCountTest,
    ::testing::Values(
        // Moves: the lines stay, the place changes.
        CountCase{"Moves",
                  false,
                  {MID_BOTTOM_OF_FILE, MID_TOP_OF_FILE, MID_NEXT_BLOCK, MID_NEXT_DIFFERENCE,
                   MID_PREV_DIFFERENCE, MID_END_BLOCK, MID_SHOW_LINENUMBERS}},
        // Excluded lines shown: excluding and marking change no displayed line.
        CountCase{"ExcludeShown",
                  false,
                  {MID_EXCLUDE_FILEA, MID_MARK_ALL, MID_EXCLUDE_BLOCK, MID_INCLUDE_FILEA,
                   MID_TOGGLE_LINE}},
        // Excluded lines hidden: the excluded lines leave the view and come back.
        CountCase{"ExcludeHidden",
                  true,
                  {MID_EXCLUDE_BLOCK, MID_FIND_NEXT, MID_UNDO, MID_EXCLUDE_FILEA, MID_SHOW_EXCLUDED,
                   MID_SHOW_EXCLUDED, MID_INCLUDE_FILEA}},
        // Text added and taken back, another file shown.
        CountCase{"Edits", false, {MID_PASTE, MID_FIND_NEXT, MID_UNDO, MID_REDO}},
        CountCase{
            "Views", false, {MID_VIEW_FILEB, MID_FIND_NEXT, MID_VIEW_FILEA, MID_VIEW_COMPOSITE}}),
    [](const ::testing::TestParamInfo<CountCase>& p) { return std::string(p.param.name); });

// Every occurrence in view is drawn inverted: the text colour behind it, from its first column to
// its last.
TEST_F(FindTest, OccurrencesInViewAreHighlighted) {
    openFiles();
    type(Qt::Key_F, Qt::ControlModifier);
    typeText("needle");
    TextCanvas& view = *frame->textCanvas;
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    view.viewport()->render(&image);
    // Row 4 holds "l5 needle": the text's column 4 is display column prefix + 3. The top pixel
    // row of a row holds no glyph.
    const int y = 4 * view.charHeight;
    const auto x = [&](int column) {
        return static_cast<int>((PrintablePrefixLength() + column - 1 + 0.5) * view.columnWidth);
    };
    const QRgb back = image.pixel(x(30), y);
    const QRgb inverted = image.pixel(x(4), y);
    EXPECT_NE(inverted, back);
    EXPECT_EQ(image.pixel(x(9), y), inverted);
    EXPECT_EQ(image.pixel(x(3), y), back);
    EXPECT_EQ(image.pixel(x(10), y), back);
    type(Qt::Key_Escape);
    view.viewport()->render(&image);
    EXPECT_EQ(image.pixel(x(4), y), back);
}

// With more lines than the scroll range holds at a pixel per unit (a large font makes that a few
// million), a row takes fewer scroll units than pixels. Scrolled to the end, a match a page above
// the top, which an offset counted in pixels would put in view, is brought into view under the
// marker.
TEST_F(FindTest, TheMatchIsShownWhenARowTakesFewerScrollUnitsThanPixels) {
    TextCanvas& view = *frame->textCanvas;
    view.setFont(DisplayFont(uoUserOptions.szFacename, 512));
    const int32_t lines = INT32_MAX / view.charHeight + 1000;
    std::string a;
    a.reserve(static_cast<size_t>(lines) * 2);
    for (int32_t i = 0; i < lines; ++i)
        a += "x\n";
    open(a, "other\n", 3);
    frame->activateWindow();
    view.setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.numLines, lines + 1);
    ASSERT_LT(view.rowUnit, view.charHeight);

    type(Qt::Key_F, Qt::ControlModifier);
    frame->command(MID_BOTTOM_OF_FILE);
    const int value = view.verticalScrollBar()->value();
    ASSERT_GT(view.topRowAt(value), lines - 3);
    ASSERT_TRUE(ReplaceLine(*frame, LineAtPosition(value / view.charHeight + 2), "needle"));
    QApplication::clipboard()->setText(QStringLiteral("needle"));
    type(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(frame->findBar->text(), QStringLiteral("needle"));
    EXPECT_EQ(current(), "needle");
    EXPECT_EQ(status(), QStringLiteral("1 of 1"));
    EXPECT_EQ(lViewTopRow, view.topRowAt(view.verticalScrollBar()->value()));
    EXPECT_EQ(ltViewTopLine, LineAtPosition(lViewTopRow));
    EXPECT_EQ(DisplayedPosition(currentLine()), lViewTopRow + markerRow());
}
} // namespace
