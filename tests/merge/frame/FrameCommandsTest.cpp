// The frame's command handling: the gate, view switches and menu state, options that rebuild,
// the outcome of a build and the ways out.
#include "FrameFixture.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/StartupBuild.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QThread>

#include <tuple>

namespace {
const std::string kA = Lines({"one", "two", "three", "four"});
const std::string kB = Lines({"one", "2", "three", "four", "five"});

TEST_F(FrameTest, CommandsBeforeTheFirstBuildHaveNoEffect) {
    frame->show();
    for (int id : {MID_VIEW_FILEA, MID_SHOW_LINENUMBERS, MID_NEXT_BLOCK, MID_EXIT})
        EXPECT_FALSE(frame->command(id));
    press(Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    EXPECT_EQ(file, COMPOSITE);
    EXPECT_EQ(uoUserOptions.fShowLineNumbers, 0);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameTest, BuildSetsTitlesAndTheViewAtTheTop) {
    open(kA, kB);
    EXPECT_TRUE(fTablesValid);
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(lMaxLines, 5);
    EXPECT_EQ(frame->windowTitle().toStdString(),
              "Varnix Merge " + files[FILE_A] + " " + files[FILE_B]);
    EXPECT_EQ(frame->staticText->text().toStdString(), "Composite");
    EXPECT_EQ(ltViewTopLine, ltLineNext[0]);
    EXPECT_EQ(markerRow(), 0);
}

// The wait pointer is up while the frame builds the tables itself; tables built before it started
// are ready, and the pointer is never changed for them.
TEST_F(FrameTest, WaitPointerOnlyWhileTheFrameBuilds) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "built early" : "built by the frame");
        frame = std::make_unique<MergeFrame>();
        files[FILE_A] = writeFile("a.txt", kA);
        files[FILE_B] = writeFile("b.txt", kB);
        StartupBuild build(early ? std::vector<std::string>{"vxmerge", files[FILE_A], files[FILE_B]}
                                 : std::vector<std::string>{"vxmerge"});
        build.join();
        frame->start(&build);
        EXPECT_EQ(build.taken(), early);
        EXPECT_EQ(frame->testAttribute(Qt::WA_SetCursor), !early);
        deliver();
        EXPECT_TRUE(fTablesValid);
        EXPECT_EQ(lMaxLines, 5);
        EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
        frame->ReleaseMemory();
        fTablesValid = false;
    }
}

// The composite: one, two (file A), 2 (file B), three, four, five (file B).
TEST_F(FrameTest, ViewSwitchesSetTheMenuStateAndKeepThePlace) {
    open(kA, kB);
    press(Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    press(Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
    EXPECT_EQ(file, FILE_A);
    EXPECT_EQ(currentLine(), 2);
    EXPECT_EQ(markerRow(), 1);
    EXPECT_EQ(lViewTopRow, 1);
    EXPECT_EQ(lViewCursorRow, 2);
    EXPECT_FALSE(itemEnabled(MID_EDIT_MENU));
    EXPECT_FALSE(itemEnabled(MID_SHOW_EXCLUDED));
    EXPECT_FALSE(itemEnabled(MID_MARK_ALL));
    EXPECT_FALSE(itemEnabled(MID_VIEW_FILEA));
    EXPECT_TRUE(itemChecked(MID_VIEW_FILEA));
    EXPECT_FALSE(itemChecked(MID_VIEW_COMPOSITE));
    EXPECT_EQ(frame->staticText->text().toStdString(), files[FILE_A]);

    // "two" is not in file B and has no partner: the line before it, "one", stands for it.
    press(Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
    EXPECT_EQ(file, FILE_B);
    EXPECT_EQ(currentLine(), lNumLines[FILE_A] + 1);
    EXPECT_TRUE(itemEnabled(MID_VIEW_FILEA));

    press(Qt::Key_C, Qt::AltModifier, QStringLiteral("c"));
    EXPECT_EQ(file, COMPOSITE);
    EXPECT_TRUE(itemEnabled(MID_EDIT_MENU));
    EXPECT_TRUE(itemEnabled(MID_SHOW_EXCLUDED));
    EXPECT_TRUE(itemChecked(MID_VIEW_COMPOSITE));
    EXPECT_EQ(frame->staticText->text().toStdString(), "Composite");
}

// An accelerator whose item is disabled does nothing: Alt+A while file A is shown.
TEST_F(FrameTest, DisabledItemsKeysDoNothing) {
    open(kA, kB);
    frame->command(MID_VIEW_FILEA);
    press(Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    const int32_t row = markerRow();
    press(Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
    EXPECT_EQ(markerRow(), row);
}

// While a menu or the menu bar has the keyboard, keys are the menu's: a key the menu does not use
// runs no accelerator. Once the menu has closed, the same key runs its command.
// A key as the platform delivers it: to the window that has the keyboard grab (an open menu),
// else to the focus widget, with the shortcut check first.
void type(int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers, text);
    shortcut.ignore();
    QApplication::sendEvent(target, &shortcut);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

struct MenuKeyCase {
    const char* name;
    int menu; // the pull-down opened first; 0: a lone Alt puts the menu bar in keyboard mode
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int row = 4; // the marker's row, where the key's command changes something
};

class MenuKeyTest : public FrameTest, public ::testing::WithParamInterface<MenuKeyCase> {
  protected:
    // What any of the cases' commands would change.
    auto state() const {
        return std::make_tuple(lExcluded, uoUserOptions.fShowExcludedLines,
                               uoUserOptions.fShowInformationArea, file, markerRow(),
                               frame->isVisible());
    }
};

TEST_P(MenuKeyTest, KeysTypedIntoAMenuAreTheMenus) {
    const MenuKeyCase& c = GetParam();
    open(Lines({"x", "a1", "y", "z"}), Lines({"x", "b1", "y", "z"}));
    for (int i = 0; i < c.row; ++i)
        press(Qt::Key_Down);
    frame->activateWindow();
    frame->textCanvas->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), frame->textCanvas);
    if (c.menu) {
        frame->menuBar()->setActiveAction(frame->menuItem(c.menu));
        ASSERT_TRUE(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    } else {
        type(Qt::Key_Alt, Qt::AltModifier);
        ASSERT_TRUE(frame->menuBar()->hasFocus());
    }
    const auto before = state();
    type(c.key, c.modifiers, QString::fromUtf8(c.text));
    deliver();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(boxes.size(), 0u);

    // Escape gives the keyboard back to the view, where the key runs its command.
    type(Qt::Key_Escape, Qt::NoModifier);
    if (QApplication::activePopupWidget() || frame->menuBar()->hasFocus())
        type(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), frame->textCanvas);
    type(c.key, c.modifiers, QString::fromUtf8(c.text));
    deliver();
    EXPECT_NE(state(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuKeyTest,
    ::testing::Values(
        MenuKeyCase{"ViewMenuX", MID_VIEW_MENU, Qt::Key_X, Qt::NoModifier, "x"},
        MenuKeyCase{"ViewMenuCtrlE", MID_VIEW_MENU, Qt::Key_E, Qt::ControlModifier, "\x05"},
        MenuKeyCase{"ViewMenuCtrlI", MID_VIEW_MENU, Qt::Key_I, Qt::ControlModifier, "\t"},
        MenuKeyCase{"FileMenuAltB", MID_FILE_MENU, Qt::Key_B, Qt::AltModifier, "b"},
        MenuKeyCase{"FileMenuF3", MID_FILE_MENU, Qt::Key_F3, Qt::NoModifier, ""},
        MenuKeyCase{"HelpMenuShiftX", MID_HELP_MENU, Qt::Key_X, Qt::ShiftModifier, "X"},
        MenuKeyCase{"MenuBarN", 0, Qt::Key_N, Qt::NoModifier, "n", 2},
        MenuKeyCase{"MenuBarP", 0, Qt::Key_P, Qt::NoModifier, "p"},
        MenuKeyCase{"MenuBarS", 0, Qt::Key_S, Qt::NoModifier, "s"}),
    [](const ::testing::TestParamInfo<MenuKeyCase>& p) { return std::string(p.param.name); });

// A key as the platform delivers it, through the shortcut map (menu mnemonics such as Alt+O).
void click(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

// However a menu sequence ends, by choosing an item or by Escape, the keys are the view's again:
// Alt+Down then goes to the next difference. Opening a menu by its mnemonic while the menu bar
// already has the keyboard (after Escape from a menu) is what once left the keyboard with the bar.
TEST_F(FrameTest, TheKeyboardComesBackAfterTheMenus) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        bool innerToggled;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"item", {{Qt::Key_O, Qt::AltModifier}, {Qt::Key_D, none}}, true},
        {"escape",
         {{Qt::Key_O, Qt::AltModifier}, {Qt::Key_Escape, none}, {Qt::Key_Escape, none}},
         false},
        {"item after escape",
         {{Qt::Key_O, Qt::AltModifier},
          {Qt::Key_Escape, none},
          {Qt::Key_O, Qt::AltModifier},
          {Qt::Key_D, none}},
         true},
        {"escape after escape",
         {{Qt::Key_O, Qt::AltModifier},
          {Qt::Key_Escape, none},
          {Qt::Key_O, Qt::AltModifier},
          {Qt::Key_Escape, none},
          {Qt::Key_Escape, none}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(Lines({"x", "a1", "y", "a2", "z"}), Lines({"x", "b1", "y", "b2", "z"}));
        frame->activateWindow();
        frame->textCanvas->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), frame->textCanvas);
        const int inner = fShowInnerDifferences;
        for (const auto& [key, modifiers] : c.keys)
            click(key, modifiers);
        deliver();
        EXPECT_EQ(fShowInnerDifferences != inner, c.innerToggled);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), frame->textCanvas);
        const LineIndex before = currentLine();
        click(Qt::Key_Down, Qt::AltModifier);
        deliver();
        EXPECT_NE(currentLine(), before);
    }
}

// The menu bar shows that it has the keyboard: after a lone Alt its first item is drawn
// highlighted, and Escape draws it plain again.
TEST_F(FrameTest, TheMenuBarInKeyboardModeShowsItsItem) {
    open(kA, kB);
    frame->activateWindow();
    frame->textCanvas->setFocus();
    QCoreApplication::processEvents();
    QMenuBar* bar = frame->menuBar();
    const QRect item = bar->actionGeometry(frame->menuItem(MID_FILE_MENU));
    const QImage plain = bar->grab(item).toImage();
    type(Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_NE(bar->grab(item).toImage(), plain);
    type(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_FALSE(bar->hasFocus());
    EXPECT_EQ(bar->grab(item).toImage(), plain);
}

TEST_F(FrameTest, OptionAnsweredNoKeepsTheCompositeAndTheCheckMark) {
    open(kA, kB);
    const LineIndex excluded = ltLineNext[0];
    fFlag[excluded] |= FLAG_EXCLUDED;
    ++lExcluded;
    fCompositeChanged = true;
    answer = MsgAnswer::No;
    frame->menuItem(MID_IGNORE_ALL)->trigger();
    deliver();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].helpId, 0);
    EXPECT_EQ(uoUserOptions.fIgnoreAllBlanks, 0);
    EXPECT_FALSE(itemChecked(MID_IGNORE_ALL));
    EXPECT_TRUE(fFlag[excluded] & FLAG_EXCLUDED);
    EXPECT_TRUE(fTablesValid);

    answer = MsgAnswer::Yes;
    frame->menuItem(MID_IGNORE_ALL)->trigger();
    deliver();
    EXPECT_EQ(uoUserOptions.fIgnoreAllBlanks, 1);
    EXPECT_TRUE(itemChecked(MID_IGNORE_ALL));
    EXPECT_EQ(lExcluded, 0);
    EXPECT_FALSE(fCompositeChanged);
}

TEST_F(FrameTest, InformationAreaTogglesBelowTheView) {
    open(kA, kB);
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(uoUserOptions.fShowInformationArea, 0);
    EXPECT_FALSE(frame->infoArea->isVisible());
    EXPECT_FALSE(itemChecked(MID_SHOW_INFOAREA));
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(frame->infoArea->isVisible());
    EXPECT_GT(frame->infoArea->y(), frame->textCanvas->y());
    EXPECT_LT(frame->cursorCanvas->x(), frame->textCanvas->x());
    EXPECT_FALSE(frame->infoArea->text().isEmpty());
}

// The Options item turns the differences inside changed lines off and on again: its check mark,
// the setting, and the description of a changed line follow.
TEST_F(FrameTest, InnerDifferencesItemTogglesTheSetting) {
    open(Lines({"begin", "int total = 1;", "end"}), Lines({"begin", "int total = 2;", "end"}));
    EXPECT_TRUE(itemChecked(MID_SHOW_INNER_DIFFERENCES));
    press(Qt::Key_Down);
    EXPECT_EQ(frame->infoArea->text(),
              QStringLiteral("Line 2 in file A is unique; it is changed from line 2 in file B."));
    frame->menuItem(MID_SHOW_INNER_DIFFERENCES)->trigger();
    EXPECT_FALSE(fShowInnerDifferences);
    EXPECT_FALSE(itemChecked(MID_SHOW_INNER_DIFFERENCES));
    EXPECT_EQ(frame->infoArea->text(), QStringLiteral("Line 2 in file A is unique."));
    frame->menuItem(MID_SHOW_INNER_DIFFERENCES)->trigger();
    EXPECT_TRUE(fShowInnerDifferences);
    EXPECT_TRUE(itemChecked(MID_SHOW_INNER_DIFFERENCES));
}

TEST_F(FrameTest, LineNumbersAndExcludedLinesToggle) {
    open(kA, kB);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(uoUserOptions.fShowLineNumbers, 1);
    EXPECT_TRUE(itemChecked(MID_SHOW_LINENUMBERS));
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(uoUserOptions.fShowExcludedLines, 0);
    EXPECT_FALSE(itemEnabled(MID_INCLUDE_BLOCK));
    EXPECT_FALSE(itemEnabled(MID_INCLUDE_LINE));
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(itemEnabled(MID_INCLUDE_BLOCK));
}

// Showing or hiding excluded lines keeps the current line, or hands the cursor to the next
// displayed line when it disappears.
TEST_F(FrameTest, ExcludedLinesToggleKeepsTheCurrentLine) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
        lines.push_back("line " + std::to_string(i));
    open(Lines(lines), Lines(lines), 10);
    for (int i = 0; i < 25; ++i)
        press(Qt::Key_Down);
    const LineIndex current = currentLine();
    ASSERT_EQ(current, LineAtPosition(26));
    press(Qt::Key_E, Qt::ControlModifier); // nothing hidden: the same line stays current
    EXPECT_EQ(currentLine(), current);

    press(Qt::Key_E, Qt::ControlModifier);
    fFlag[current] |= FLAG_EXCLUDED;
    ++lExcluded;
    press(Qt::Key_E, Qt::ControlModifier); // now hidden: the next line takes its place
    EXPECT_EQ(currentLine(), ltLineNext[current]);
    EXPECT_EQ(ltViewTopLine, LineAtPosition(lViewTopRow));
    EXPECT_EQ(lViewCursorRow, lViewTopRow + markerRow());
}

TEST_F(FrameTest, FailedBuildThenCancelClosesTheFrame) {
    files[FILE_A] = writeFile("a.txt", kA);
    files[FILE_B] = files[FILE_A] + ".missing"; // cannot be opened
    titles[FILE_A] = files[FILE_A];
    titles[FILE_B] = files[FILE_B];
    frame->show();
    frame->start();
    deliver();
    EXPECT_FALSE(fTablesValid);
    EXPECT_FALSE(frame->isVisible()); // the Open Files dialog was cancelled
    EXPECT_EQ(fsTableAction, TABLE_ACTION_CLOSING);
}

// Yes saves under the composite's name, or through Save As (cancelled here) when it has none; the
// frame closes only once the save has succeeded.
enum class OutName { None, Writable, Unwritable };

struct ExitCase {
    const char* name;
    bool changed;
    MsgAnswer answer;
    OutName out;
    size_t boxes;
    bool staysOpen;
};

class ExitTest : public FrameTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, AsksOnlyForAChangedComposite) {
    const ExitCase& c = GetParam();
    open(kA, kB);
    if (c.out != OutName::None)
        files[COMPOSITE] = (dir / (c.out == OutName::Writable ? "out" : "none/out")).string();
    fCompositeChanged = c.changed;
    answer = c.answer;
    press(Qt::Key_F3);
    EXPECT_EQ(boxes.size(), c.boxes);
    if (c.boxes) {
        EXPECT_EQ(boxes[0].text, "Do you want to save the changed composite?");
        EXPECT_EQ(boxes[0].title, "Exit Varnix Merge");
        EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(boxes[0].helpId, 0);
    }
    EXPECT_EQ(frame->isVisible(), c.staysOpen);
    EXPECT_EQ(std::filesystem::exists(dir / "out"),
              c.out == OutName::Writable && c.boxes == 1 && c.answer == MsgAnswer::Yes);
    EXPECT_EQ(dialogs.size(),
              c.changed && c.out == OutName::None && c.answer == MsgAnswer::Yes ? 1u : 0u);

    // The system close asks the same question.
    if (c.staysOpen) {
        frame->close();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(boxes.size(), 2 * c.boxes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExitTest,
    ::testing::Values(
        ExitCase{"Unchanged", false, MsgAnswer::Yes, OutName::None, 0, false},
        ExitCase{"ChangedNo", true, MsgAnswer::No, OutName::None, 1, false},
        ExitCase{"ChangedCancel", true, MsgAnswer::Cancel, OutName::None, 1, true},
        ExitCase{"ChangedYesSaved", true, MsgAnswer::Yes, OutName::Writable, 1, false},
        ExitCase{"ChangedYesSaveFailed", true, MsgAnswer::Yes, OutName::Unwritable, 2, true},
        ExitCase{"ChangedYesSaveAsCancelled", true, MsgAnswer::Yes, OutName::None, 1, true}),
    [](const ::testing::TestParamInfo<ExitCase>& p) { return std::string(p.param.name); });

// A build outcome posted while a box is open waits until the box has closed.
TEST_F(FrameTest, PostedCommandsWaitForOpenBoxes) {
    open(kA, kB);
    // The wait pointer stays until UM_TABLES_MADE has been handled.
    auto built = [&] { return frame->cursor().shape() == Qt::ArrowCursor; };
    bool deliveredInsideBox = true;
    SetMessageBoxHandler([&](const MessageBoxRequest&) {
        frame->command(MID_REBUILD); // posts UM_TABLES_MADE
        deliver();
        deliveredInsideBox = built();
        return MsgAnswer::Ok;
    });
    ShowMessageBox(MessageBoxRequest{});
    EXPECT_FALSE(deliveredInsideBox);
    EXPECT_FALSE(built());
    for (int i = 0; i < 100 && !built(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_TRUE(built());
}
} // namespace
