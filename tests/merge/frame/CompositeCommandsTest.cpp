// The shaping and saving commands as the user gives them: the current line, the view when lines
// disappear, the edited title, Copy's state, Save and Save As.
#include "FrameFixture.h"
#include "support/TableInvariants.h"

#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/FrameServices.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <fstream>
#include <sstream>

namespace {
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CompositeCommandsTest : public FrameTest {
  protected:
    // The view state agrees with itself and with the screen.
    void expectViewInStep() {
        EXPECT_EQ(ltViewTopLine, LineAtPosition(lViewTopRow));
        EXPECT_EQ(lViewCursorRow, lViewTopRow + markerRow());
        EXPECT_EQ(frame->textCanvas->verticalScrollBar()->value(),
                  (lViewTopRow - 1) * frame->textCanvas->charHeight);
    }
    void down(int n) {
        for (int i = 0; i < n; ++i)
            press(Qt::Key_Down);
    }
};

// Ten lines: c1 to c5 in both files, a1 to a5 only in file A. Five rows in view, excluded lines
// hidden.
struct DisappearCase {
    const char* name;
    bool toEnd;                      // Ctrl+End first
    int up;                          // then Up this many times
    int down;                        // or Down from the top
    Qt::KeyboardModifiers modifiers; // X excludes the block, Shift+X the line
    std::string current;
    int32_t marker, topRow;
};

class DisappearTest : public CompositeCommandsTest,
                      public ::testing::WithParamInterface<DisappearCase> {};

TEST_P(DisappearTest, TheCursorMovesToADisplayedLineWhenItsLineDisappears) {
    const DisappearCase& c = GetParam();
    open(Lines({"c1", "c2", "c3", "c4", "c5", "a1", "a2", "a3", "a4", "a5"}),
         Lines({"c1", "c2", "c3", "c4", "c5"}), 5);
    press(Qt::Key_E, Qt::ControlModifier); // hide excluded lines
    if (c.toEnd)
        press(Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < c.up; ++i)
        press(Qt::Key_Up);
    down(c.down);
    press(Qt::Key_X, c.modifiers, c.modifiers ? QStringLiteral("X") : QStringLiteral("x"));
    EXPECT_EQ(lineText(currentLine()), c.current);
    EXPECT_EQ(markerRow(), c.marker);
    EXPECT_EQ(lViewTopRow, c.topRow);
    expectViewInStep();
    EXPECT_EQ(CheckTableInvariants(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisappearTest,
    ::testing::Values(
        DisappearCase{"NextLineTakesItsPlace", false, 0, 6, Qt::ShiftModifier, "a3", 4, 3},
        DisappearCase{"LastLineGivesWayToThePrevious", true, 0, 0, Qt::ShiftModifier, "a4", 4, 5},
        // The view cannot stay scrolled past the last page: its top row is pulled back.
        DisappearCase{"BlockAtTheEnd", true, 4, 0, Qt::NoModifier, "c5", 4, 1}),
    [](const ::testing::TestParamInfo<DisappearCase>& p) { return std::string(p.param.name); });

TEST_F(CompositeCommandsTest, ExcludingMarksTheCompositeEditedOnce) {
    open(Lines({"x", "a1", "y"}), Lines({"x", "b1", "y"}));
    down(1);
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_TRUE(fCompositeChanged);
    EXPECT_EQ(titles[COMPOSITE], "Composite (EDITED)");
    EXPECT_EQ(frame->staticText->text().toStdString(), "Composite (EDITED)");
    EXPECT_EQ(lineText(currentLine()), "a1"); // shown, so the cursor stays
    EXPECT_TRUE(fFlag[currentLine()] & FLAG_EXCLUDED);

    files[COMPOSITE] = (dir / "out").string();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(ReadBytes(files[COMPOSITE]), "x\nb1\ny\n");
    EXPECT_EQ(frame->staticText->text().toStdString(), "Composite (EDITED)");
    // Marking does not change the composite.
    press(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(CompositeCommandsTest, MarkCommandsEnableCopyAndUnmarkCommandsDisableIt) {
    open(Lines({"x", "a1", "a2", "y"}), Lines({"x", "y"}));
    EXPECT_FALSE(itemEnabled(MID_COPY));
    down(1);
    press(Qt::Key_M, Qt::ShiftModifier, QStringLiteral("M"));
    EXPECT_TRUE(itemEnabled(MID_COPY));
    EXPECT_EQ(ulIncludedMarked, 1u);
    down(1);
    press(Qt::Key_U, Qt::ShiftModifier, QStringLiteral("U"));
    EXPECT_FALSE(itemEnabled(MID_COPY)); // a1 is still marked
    EXPECT_EQ(ulIncludedMarked, 1u);
    press(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    EXPECT_EQ(ulIncludedMarked, 2u); // the block a1, a2
    frame->command(MID_MARK_ALL);
    EXPECT_EQ(ulIncludedMarked, 4u);
    press(Qt::Key_Backslash, Qt::ControlModifier, QStringLiteral("\\"));
    EXPECT_EQ(ulIncludedMarked, 0u);
    EXPECT_FALSE(itemEnabled(MID_COPY));
    EXPECT_EQ(CheckTableInvariants(), "");
}

// The shaping commands act on the composite only; in file A or file B the indexes of the walk
// would not be the composite's.
TEST_F(CompositeCommandsTest, ShapingCommandsDoNothingOutsideTheComposite) {
    open(Lines({"x", "a1"}), Lines({"x", "b1"}));
    for (int view : {MID_VIEW_FILEA, MID_VIEW_FILEB}) {
        frame->command(view);
        for (int id : {MID_EXCLUDE_BLOCK, MID_EXCLUDE_LINE, MID_EXCLUDE_FILEA, MID_TOGGLE_BLOCK,
                       MID_MARK_BLOCK, MID_MARK_LINE, MID_MARK_ALL})
            frame->command(id);
    }
    EXPECT_EQ(lExcluded, 0);
    EXPECT_EQ(ulIncludedMarked, 0u);
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_FALSE(itemEnabled(MID_COPY));
}

TEST_F(CompositeCommandsTest, WithNothingDisplayedOnlyMarkAllActs) {
    open(Lines({"a"}), Lines({"b"}));
    press(Qt::Key_E, Qt::ControlModifier);
    frame->command(MID_EXCLUDE_FILEA);
    frame->command(MID_EXCLUDE_FILEB);
    EXPECT_EQ(DisplayedLineCount(), 0);
    EXPECT_EQ(currentLine(), 0);
    expectViewInStep();
    for (int id :
         {MID_INCLUDE_FILEA, MID_TOGGLE_BLOCK, MID_TOGGLE_LINE, MID_MARK_LINE, MID_MARK_BLOCK})
        frame->command(id);
    EXPECT_EQ(lExcluded, 2);
    EXPECT_EQ(ulExcludedMarked, 0u);
    frame->command(MID_MARK_ALL);
    EXPECT_EQ(ulExcludedMarked, 2u);
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(CompositeCommandsTest, SaveAsProposesCompositInTheCurrentDirectory) {
    open(Lines({"x"}), Lines({"y"}));
    const std::string target = writeFile("chosen", "old\n");
    QString proposed, title, directory;
    bool helpButton = false; // without help there is nothing for one to show
    dialogAnswer = [&](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        if (!chooser)
            return 0;
        title = chooser->windowTitle();
        for (QPushButton* button : chooser->findChildren<QPushButton*>())
            helpButton = helpButton || button->text() == QStringLiteral("Help");
        directory = chooser->directory().absolutePath();
        proposed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        chooser->selectFile(QString::fromStdString(target));
        return static_cast<int>(QDialog::Accepted);
    };
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(title.toStdString(), "Save Composite As");
    EXPECT_FALSE(helpButton);
    EXPECT_EQ(proposed.toStdString(), "Composit");
    EXPECT_EQ(directory, QDir::currentPath());
    EXPECT_EQ(files[COMPOSITE], target);
    // The dialog asks nothing itself; the program asks before replacing (answered Yes).
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File " + target + " already exists.  Do you want to replace it?");
    EXPECT_EQ(ReadBytes(target), "x\ny\n");

    // Cancel saves nothing.
    dialogAnswer = nullptr;
    frame->command(MID_SAVEAS);
    EXPECT_EQ(dialogs.size(), 2u);
}

// With help set up, F1 and the added Help button show the Save Composite As panel.
TEST_F(CompositeCommandsTest, SaveAsHasHelp) {
    open(Lines({"x"}), Lines({"y"}));
    SetUpHelp(*frame, VX_DATA_DIR "/vxmerge.hlp");
    HelpWindow& help = *frame->helpWindow;
    QStringList buttons;
    std::vector<QString> anchors;
    dialogAnswer = [&](QDialog& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            buttons << button->text();
        help.showContents();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &f1);
        anchors.push_back(help.currentAnchor());
        help.showContents();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Help"))
                button->click();
        anchors.push_back(help.currentAnchor());
        return static_cast<int>(QDialog::Rejected);
    };
    frame->command(MID_SAVEAS);
    EXPECT_TRUE(buttons.contains(QStringLiteral("Help")))
        << buttons.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(anchors,
              (std::vector<QString>{QStringLiteral("panel507"), QStringLiteral("panel507")}));
    EXPECT_EQ(files[COMPOSITE], "");
}

TEST_F(CompositeCommandsTest, SaveAsAfterAFailedSaveAsksAgain) {
    open(Lines({"x"}), Lines({"y"}));
    const std::string unwritable = (dir / "sub").string(); // a directory
    std::filesystem::create_directory(unwritable);
    int shown = 0;
    dialogAnswer = [&](QDialog& dialog) {
        auto& chooser = static_cast<QFileDialog&>(dialog);
        if (++shown == 1) {
            chooser.selectFile(QString::fromStdString(unwritable));
            return static_cast<int>(QDialog::Accepted);
        }
        return static_cast<int>(QDialog::Rejected);
    };
    frame->command(MID_SAVEAS);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open " + unwritable + ".");
    EXPECT_EQ(files[COMPOSITE], unwritable);
}

// Once the composite was saved, saving it again to that file asks nothing, but Save As or Save
// onto another existing file still asks; No leaves that file as it was.
TEST_F(CompositeCommandsTest, SaveAsOntoAnotherExistingFileAsksAfterASave) {
    open(Lines({"x"}), Lines({"y"}));
    files[COMPOSITE] = writeFile("first", "");
    const std::string other = writeFile("other", "keep\n");
    answer = MsgAnswer::Yes;
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fWritten);
    ASSERT_EQ(boxes.size(), 1u);

    std::string chosen;
    dialogAnswer = [&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(chosen));
        return static_cast<int>(QDialog::Accepted);
    };
    chosen = files[COMPOSITE]; // the file just written: no question
    frame->command(MID_SAVEAS);
    EXPECT_EQ(boxes.size(), 1u);

    answer = MsgAnswer::No; // another file: asked, and kept
    chosen = other;
    int shown = 0;
    dialogAnswer = [&](QDialog& dialog) {
        if (++shown > 1)
            return static_cast<int>(QDialog::Rejected);
        static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(chosen));
        return static_cast<int>(QDialog::Accepted);
    };
    frame->command(MID_SAVEAS);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "File " + other + " already exists.  Do you want to replace it?");
    EXPECT_EQ(ReadBytes(other), "keep\n");
    // The refused name stays the composite's name; Save asks again rather than replacing it.
    EXPECT_EQ(files[COMPOSITE], other);
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(ReadBytes(other), "keep\n");

    answer = MsgAnswer::Yes;
    shown = 0;
    frame->command(MID_SAVEAS);
    EXPECT_EQ(ReadBytes(other), "x\ny\n");
}

TEST_F(CompositeCommandsTest, SaveUsesTheReplaceFlag) {
    open(Lines({"x"}), Lines({"y"}));
    files[COMPOSITE] = writeFile("out", "old\n");
    answer = MsgAnswer::No;
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadBytes(files[COMPOSITE]), "old\n");
    fReplace = true;
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadBytes(files[COMPOSITE]), "x\ny\n");
}
} // namespace
