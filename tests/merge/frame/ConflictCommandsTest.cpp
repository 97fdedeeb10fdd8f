// The conflicts of a merge against a base in the window: their colour, the information area, the
// title line, the bar, Ctrl+J and Ctrl+K, and their resolution by include, exclude and Edit Line,
// taken back by undo.
//
// Base: p q r s t u v w x. Ours changes q to Q1, s to S and w to W1; theirs q to Q2 and w to W2.
// Composite: p Q1 Q2 r S s t u v W1 W2 x, with theirs's s left out (ours changed it) and two
// conflicts: Q1 Q2 and W1 W2.
#include "FrameFixture.h"
#include "merge/composite/Conflicts.h"
#include "merge/dialogs/FileDialog.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/PrintableLine.h"
#include "merge/views/TextCanvas.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {
class ConflictTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        baseFile = writeFile("base.txt", Lines({"p", "q", "r", "s", "t", "u", "v", "w", "x"}));
        open(Lines({"p", "Q1", "r", "S", "t", "u", "v", "W1", "x"}),
             Lines({"p", "Q2", "r", "s", "t", "u", "v", "W2", "x"}));
    }
    std::string current() const { return lineText(currentLine()); }
    QString info() const { return frame->infoArea->text(); }
    QString title() const { return frame->staticText->text(); }
    // The composite's line with text `text` (the first one).
    LineIndex line(const std::string& text) const {
        for (LineIndex lt : compositeOrder())
            if (lineText(lt) == text)
                return lt;
        return 0;
    }
    ColourCode foreground(const std::string& text) const {
        ColourCode fg = 0, bg = 0;
        PrintableLine(line(text), 1, &fg, &bg);
        return fg;
    }
    // Rectangles of the conflict colour on the bar.
    size_t barConflicts() const {
        const auto& g = frame->barCanvas->graphics();
        return static_cast<size_t>(std::count_if(g.begin(), g.end(), [](const auto& graphic) {
            return graphic.kind == BarCanvas::Graphic::Rectangle &&
                   graphic.colour == conflictColour;
        }));
    }
    void goTo(const std::string& text) {
        while (current() != text && currentLine() != 0 && currentLine() != ltLineNext[0] - 1) {
            const LineIndex before = currentLine();
            press(Qt::Key_Down);
            if (currentLine() == before)
                break;
        }
    }
};

TEST_F(ConflictTest, OpenConflictsAreColouredCountedAndDescribed) {
    EXPECT_EQ(savedBytes(), Lines({"p", "Q1", "Q2", "r", "S", "t", "u", "v", "W1", "W2", "x"}));
    EXPECT_EQ(title(), QStringLiteral("Composite (2 conflicts)"));
    for (const char* text : {"Q1", "Q2", "W1", "W2"})
        EXPECT_EQ(foreground(text), conflictColour) << text;
    EXPECT_EQ(foreground("S"), uoUserOptions.lColour[ROLE_UNMATCHED]);
    EXPECT_EQ(barConflicts(), 4u); // each conflict in file A's column and in file B's

    goTo("W2");
    EXPECT_TRUE(info().startsWith(QStringLiteral("Conflict 2 of 2: Line 8 in file B")))
        << info().toStdString();
    goTo("x");
    EXPECT_FALSE(info().contains(QStringLiteral("onflict"))) << info().toStdString();
}

TEST_F(ConflictTest, CtrlJAndCtrlKGoFromConflictToConflict) {
    press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(current(), "Q1");
    press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(current(), "W1");
    press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(current(), "W1");
    EXPECT_TRUE(info().startsWith(QStringLiteral("No further conflict below.")));
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(current(), "Q1");
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(info().startsWith(QStringLiteral("No further conflict above.")));
    // The View menu holds both, with their keys.
    EXPECT_EQ(frame->menuItem(MID_NEXT_CONFLICT)->text(), QStringLiteral("Next conf&lict\tCtrl+J"));
    EXPECT_EQ(frame->menuItem(MID_PREV_CONFLICT)->text(),
              QStringLiteral("Previous c&onflict\tCtrl+K"));
}

// Excluding one version resolves its conflict; undo opens it again and redo resolves it again.
TEST_F(ConflictTest, ExcludingALineResolvesItsConflictUntilUndone) {
    press(Qt::Key_J, Qt::ControlModifier);
    press(Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
    EXPECT_TRUE(fFlag[line("Q1")] & FLAG_EXCLUDED);
    EXPECT_EQ(conflicts.left(), 1);
    EXPECT_EQ(title(), QStringLiteral("Composite (EDITED, 1 conflict)"));
    EXPECT_EQ(foreground("Q2"), uoUserOptions.lColour[ROLE_UNMATCHED]);
    EXPECT_EQ(barConflicts(), 2u);
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(info().startsWith(QStringLiteral("No further conflict above.")));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(fFlag[line("Q1")] & FLAG_EXCLUDED);
    EXPECT_EQ(conflicts.left(), 2);
    EXPECT_EQ(title(), QStringLiteral("Composite (2 conflicts)"));
    EXPECT_EQ(foreground("Q2"), conflictColour);
    EXPECT_EQ(barConflicts(), 4u);
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(conflicts.left(), 1);
    EXPECT_EQ(title(), QStringLiteral("Composite (EDITED, 1 conflict)"));
}

// Including the lines that are included already keeps both versions: the conflict is resolved,
// the composite is unchanged.
TEST_F(ConflictTest, IncludingKeepsBothVersionsAndResolves) {
    press(Qt::Key_J, Qt::ControlModifier);
    press(Qt::Key_J, Qt::ControlModifier);
    press(Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
    EXPECT_EQ(conflicts.left(), 1);
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(title(), QStringLiteral("Composite (1 conflict)"));
    EXPECT_EQ(savedBytes(), Lines({"p", "Q1", "Q2", "r", "S", "t", "u", "v", "W1", "W2", "x"}));
    EXPECT_TRUE(frame->menuItem(MID_UNDO)->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(conflicts.left(), 2);
    EXPECT_EQ(title(), QStringLiteral("Composite (2 conflicts)"));
}

// Two other files chosen with File > Open are compared without the base: the base belongs to the
// files the program was started with.
TEST_F(ConflictTest, OpenComparesOtherFilesWithoutTheBase) {
    const std::string other = writeFile("other.txt", Lines({"p", "Q3", "r"}));
    dialogAnswer = [&other](QDialog& dialog) {
        auto& open = static_cast<FileDialog&>(dialog);
        open.efFileB->setText(QString::fromStdString(other));
        open.command(1);
        return open.result();
    };
    frame->command(MID_OPEN);
    deliver();
    EXPECT_EQ(files[FILE_B], other);
    EXPECT_TRUE(baseFile.empty());
    EXPECT_EQ(conflicts.count(), 0);
    EXPECT_EQ(lExcluded, 0);
    EXPECT_EQ(title(), QStringLiteral("Composite"));
}
} // namespace
