// Undo and redo as the user gives them: the keys, the Edit menu's items, the view on the line that
// changed, the edited title and the exit question back at the saved state, and a new history
// after a rebuild.
#include "FrameFixture.h"
#include "support/TableInvariants.h"

#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include <fstream>
#include <sstream>

namespace {
// Binary mode keeps the line ends as they were written, so the comparison covers them too. A file
// that cannot be opened gives an empty string, which fails the comparison instead of stopping the
// test here.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class UndoCommandsTest : public FrameTest {
  protected:
    // The text includes the tab and the shortcut, so an expectation has to spell out both. The
    // item is dereferenced unchecked: the id must be one the menu holds.
    std::string itemText(int id) const { return frame->menuItem(id)->text().toStdString(); }
    void down(int n) {
        for (int i = 0; i < n; ++i)
            press(Qt::Key_Down);
    }
    // Undo and redo go through the keyboard, so the tests cover the key assignment as well as the
    // command behind it.
    void undo() { press(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { press(Qt::Key_Y, Qt::ControlModifier); }
    // Reads the label on the screen. It is checked apart from titles[COMPOSITE], which holds the
    // stored title.
    std::string titleLine() const { return frame->staticText->text().toStdString(); }
};

TEST_F(UndoCommandsTest, KeysAndTheEditMenuNameWhatTheyWillDo) {
    open(Lines({"x", "a1", "a2", "y"}), Lines({"x", "b1", "y"}));
    EXPECT_EQ(itemText(MID_UNDO), "&Undo\tCtrl+Z");
    EXPECT_EQ(itemText(MID_REDO), "&Redo\tCtrl+Y");
    EXPECT_FALSE(itemEnabled(MID_UNDO));
    EXPECT_FALSE(itemEnabled(MID_REDO));
    undo(); // nothing to undo: nothing happens
    EXPECT_FALSE(fCompositeChanged);

    down(1);
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    // The line's table index is kept, not its row, so that the flag of the same line can be
    // checked after undo and redo, wherever these leave the cursor.
    const LineIndex a1 = currentLine();
    ASSERT_TRUE(fFlag[a1] & FLAG_EXCLUDED);
    EXPECT_EQ(itemText(MID_UNDO), "&Undo exclude block\tCtrl+Z");
    EXPECT_TRUE(itemEnabled(MID_UNDO));
    EXPECT_FALSE(itemEnabled(MID_REDO));

    undo();
    EXPECT_FALSE(fFlag[a1] & FLAG_EXCLUDED);
    EXPECT_FALSE(itemEnabled(MID_UNDO));
    EXPECT_EQ(itemText(MID_REDO), "&Redo exclude block\tCtrl+Y");
    EXPECT_TRUE(itemEnabled(MID_REDO));
    redo();
    EXPECT_TRUE(fFlag[a1] & FLAG_EXCLUDED);
    // Undone once more, so that the next key has something to redo: Ctrl+Shift+Z is a second key
    // for redo.
    undo();
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(fFlag[a1] & FLAG_EXCLUDED);
    // An empty string means that no invariant is broken; otherwise the text shows up in the
    // failure message.
    EXPECT_EQ(CheckTableInvariants(), "");

    // The shaping commands each name their change.
    press(Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
    EXPECT_EQ(itemText(MID_UNDO), "&Undo toggle line\tCtrl+Z");
    // Sent by its id instead of a key. The item now names this latest change, no longer the
    // toggled line.
    frame->command(MID_INCLUDE_FILEA);
    EXPECT_EQ(itemText(MID_UNDO), "&Undo include file A\tCtrl+Z");
}

// With excluded lines hidden, x hides a block and the cursor moves on; the second x hides the
// next block, and undo brings that one back.
TEST_F(UndoCommandsTest, ExcludeTwiceUndoOnceSavesOneBlockExcluded) {
    // The composite starts with both sides of each difference: x, a1, b1, y, a2, b2, z.
    open(Lines({"x", "a1", "y", "a2", "z"}), Lines({"x", "b1", "y", "b2", "z"}));
    press(Qt::Key_E, Qt::ControlModifier);
    down(1);
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(lineText(currentLine()), "b1");
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(lineText(currentLine()), "y");
    // Takes back the second exclusion only: b1 returns, while a1, excluded first, stays out.
    undo();
    EXPECT_EQ(lineText(currentLine()), "b1") << "the view shows the line that came back";
    // The path has to be set before Ctrl+S, which writes the composite to it.
    files[COMPOSITE] = (dir / "out").string();
    press(Qt::Key_S, Qt::ControlModifier);
    // Of the seven lines only a1 is missing; a2 and b2 were never touched, so both are written.
    EXPECT_EQ(ReadBytes(files[COMPOSITE]), "x\nb1\ny\na2\nb2\nz\n");
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(UndoCommandsTest, TheViewShowsTheLineThatChanged) {
    std::vector<std::string> a;
    for (int i = 0; i < 40; ++i)
        a.push_back("c" + std::to_string(i));
    // Copied before the insertion, so that "a-only" is the single difference. It stands at index
    // 2, which two Down keys reach from the top.
    std::vector<std::string> b = a;
    a.insert(a.begin() + 2, "a-only");
    open(Lines(a), Lines(b), 10);
    down(2);
    press(Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
    press(Qt::Key_End, Qt::ControlModifier);
    // Makes sure that the cursor really left the line. Otherwise the check after the undo could
    // pass without the view having moved.
    ASSERT_NE(lineText(currentLine()), "a-only");
    undo();
    EXPECT_EQ(lineText(currentLine()), "a-only");
    // The view keeps its top both as a line and as a row; after the jump the two must still name
    // the same place.
    EXPECT_EQ(ltViewTopLine, LineAtPosition(lViewTopRow));
    EXPECT_EQ(lViewCursorRow, lViewTopRow + markerRow());
}

TEST_F(UndoCommandsTest, BackAtTheSavedStateTheTitleIsPlainAndExitAsksNothing) {
    open(Lines({"x", "a1", "y"}), Lines({"x", "b1", "y"}));
    down(1);
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(titleLine(), "Composite (EDITED)");
    undo();
    // The changed flag, the stored title and the label are checked one by one, since each could be
    // left behind when the undo returns to the saved state.
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(titles[COMPOSITE], "Composite");
    EXPECT_EQ(titleLine(), "Composite");
    redo();
    EXPECT_EQ(titleLine(), "Composite (EDITED)");

    // Saved with a1 excluded: undoing to there after a further change asks nothing on the way out.
    files[COMPOSITE] = (dir / "out").string();
    // Saving moves the clean point: it now lies after the first exclusion, no longer at the start
    // of the history.
    press(Qt::Key_S, Qt::ControlModifier);
    down(1);
    press(Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
    EXPECT_TRUE(fCompositeChanged);
    undo();
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(titleLine(), "Composite");
    // Drops whatever was recorded earlier, so that the check below speaks of the exit alone.
    boxes.clear();
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(UndoCommandsTest, AChangeLeftUnsavedStillAsksOnTheWayOut) {
    open(Lines({"x", "a1", "y"}), Lines({"x", "b1", "y"}));
    down(1);
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    press(Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
    // Two changes less one leaves the exclusion standing, so the composite still differs from its
    // saved state.
    undo();
    // Cancel must keep the frame open, which the last check relies on.
    answer = MsgAnswer::Cancel;
    press(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to save the changed composite?");
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(UndoCommandsTest, PasteIsUndoneAndRedoneWithTheCountersRight) {
    open(Lines({"x", "a1", "y"}), Lines({"x", "b1", "y"}));
    const int32_t lines = lNumLines[COMPOSITE];
    // The newline at the end closes p2 and starts no third line: the paste adds exactly two.
    QGuiApplication::clipboard()->setText(QStringLiteral("p1\np2\n"));
    down(1);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lNumLines[COMPOSITE], lines + 2);
    EXPECT_EQ(itemText(MID_UNDO), "&Undo paste\tCtrl+Z");
    press(Qt::Key_M, Qt::ShiftModifier, QStringLiteral("M")); // marks are not undone
    undo();
    EXPECT_EQ(lNumLines[COMPOSITE], lines);
    // The mark was set between the paste and the undo and still counts. Undo therefore cannot just
    // put back the counters as they were before the paste.
    EXPECT_EQ(ulIncludedMarked, 1u);
    EXPECT_EQ(lineText(currentLine()), "a1");
    EXPECT_EQ(CheckTableInvariants(), "");
    redo();
    EXPECT_EQ(lNumLines[COMPOSITE], lines + 2);
    // Redo shows the first of the lines it brought back, as undo showed the line at the place of
    // the paste.
    EXPECT_EQ(lineText(currentLine()), "p1");
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(UndoCommandsTest, ARebuildStartsANewHistory) {
    open(Lines({"x", "a1", "y"}), Lines({"x", "b1", "y"}));
    down(1);
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    answer = MsgAnswer::No; // keep the changes: the history stays
    frame->command(MID_REBUILD);
    deliver();
    EXPECT_TRUE(itemEnabled(MID_UNDO));
    answer = MsgAnswer::Yes;
    // Changing how lines are compared needs a rebuild as well. With Yes the exclusion is given up,
    // and its undo step with it.
    frame->command(MID_IGNORE_ALL);
    deliver();
    EXPECT_FALSE(itemEnabled(MID_UNDO));
    EXPECT_EQ(itemText(MID_UNDO), "&Undo\tCtrl+Z");
    EXPECT_EQ(lExcluded, 0);
}

TEST_F(UndoCommandsTest, UndoActsOnlyWhileTheCompositeIsShown) {
    open(Lines({"x", "a1", "y"}), Lines({"x", "b1", "y"}));
    down(1);
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    press(Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
    undo();
    // Still 1: with file A in view the key does nothing. The history is kept, so the same key
    // works once the composite is back.
    EXPECT_EQ(lExcluded, 1);
    press(Qt::Key_C, Qt::AltModifier, QStringLiteral("c"));
    undo();
    EXPECT_EQ(lExcluded, 0);
}
} // namespace
