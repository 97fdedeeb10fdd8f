// Keys to commands: the accelerator table's matching rule on real key events.
#include "merge/toolkit/Accelerators.h"
#include "merge/toolkit/CommandIds.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {
// Each row describes one key press; the test builds a QKeyEvent from it and compares the command
// MatchAccelerator returns with the expected one. The event is not sent to a window, so only the
// matching is tested and no command runs. The rows show two ways of matching: a letter pressed
// without Ctrl or Alt is told apart by its text, while with Ctrl or Alt the key code and the
// modifiers decide.
struct KeyCase {
    const char* name;
    // Qt gives the same code for "x" and "X", so the code alone cannot tell the block command from
    // the line command.
    int key;
    // The keypad modifier must not prevent a match: Insert pastes with or without it. Whether
    // Shift matters depends on the entry: Shift+Insert still pastes, but Shift+F3 gives 0.
    Qt::KeyboardModifiers modifiers;
    // For a plain letter the text outranks Shift: Key_X with no modifier and text "X", as Caps
    // Lock sends it, excludes the line. With an empty text Shift decides, as for Key_I.
    const char* text; // what the platform put in the event
    // The rows with 0 guard keys that must stay free, such as Home and Down, which the text view
    // handles itself.
    int command;      // 0: no accelerator
};

class AcceleratorTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AcceleratorTest, KeyFiresItsCommand) {
    const KeyCase& c = GetParam();
    QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
    EXPECT_EQ(MatchAccelerator(event), c.command);
}

// Short names that keep the table's rows readable; they are flag sets, so a row can combine them
// with "|".
const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;

INSTANTIATE_TEST_SUITE_P(
    Table, AcceleratorTest,
    ::testing::Values(
        KeyCase{"SmallXExcludesBlock", Qt::Key_X, kNone, "x", MID_EXCLUDE_BLOCK},
        KeyCase{"CapitalXExcludesLine", Qt::Key_X, kShift, "X", MID_EXCLUDE_LINE},
        KeyCase{"CapsLockLetterFollowsText", Qt::Key_X, kNone, "X", MID_EXCLUDE_LINE},
        KeyCase{"LetterWithoutTextFollowsShift", Qt::Key_I, kShift, "", MID_INCLUDE_LINE},
        KeyCase{"CtrlShiftHomeIsFirstLine", Qt::Key_Home, kCtrl | kShift, "", MID_TOP_OF_FILE},
        KeyCase{"CtrlShiftEndIsLastLine", Qt::Key_End, kCtrl | kShift, "", MID_BOTTOM_OF_FILE},
        KeyCase{"HomeAloneIsTheViewsOwn", Qt::Key_Home, kNone, "", 0},
        KeyCase{"CtrlHomeIsTheViewsOwn", Qt::Key_Home, kCtrl, "", 0},
        KeyCase{"AltAShowsFileA", Qt::Key_A, kAlt, "a", MID_VIEW_FILEA},
        KeyCase{"AltShiftBShowsFileB", Qt::Key_B, kAlt | kShift, "B", MID_VIEW_FILEB},
        KeyCase{"PlainAIsNothing", Qt::Key_A, kNone, "a", 0},
        KeyCase{"AltXIsNothing", Qt::Key_X, kAlt, "x", 0},
        // X11 puts control codes in the text; tests put letters: the key decides.
        KeyCase{"CtrlIWithControlCode", Qt::Key_I, kCtrl, "\t", MID_SHOW_INFOAREA},
        KeyCase{"CtrlIWithLetter", Qt::Key_I, kCtrl, "i", MID_SHOW_INFOAREA},
        KeyCase{"TabKeepsFocusRole", Qt::Key_Tab, kNone, "\t", 0},
        KeyCase{"CtrlSSaves", Qt::Key_S, kCtrl, "\x13", MID_SAVE},
        KeyCase{"CtrlShiftSSavesToo", Qt::Key_S, kCtrl | kShift, "", MID_SAVE},
        KeyCase{"CtrlSlashMarksAll", Qt::Key_Slash, kCtrl, "", MID_MARK_ALL},
        KeyCase{"CtrlBackslashUnmarksAll", Qt::Key_Backslash, kCtrl, "\x1c", MID_UNMARK_ALL},
        KeyCase{"F3Exits", Qt::Key_F3, kNone, "", MID_EXIT},
        KeyCase{"ShiftF3IsNothing", Qt::Key_F3, kShift, "", 0},
        KeyCase{"InsertPastes", Qt::Key_Insert, kNone, "", MID_PASTE},
        KeyCase{"KeypadInsertPastes", Qt::Key_Insert, Qt::KeypadModifier, "", MID_PASTE},
        KeyCase{"ShiftInsertPastes", Qt::Key_Insert, kShift, "", MID_PASTE},
        KeyCase{"CtrlInsertCopies", Qt::Key_Insert, kCtrl, "", MID_COPY},
        KeyCase{"CtrlShiftInsertCopies", Qt::Key_Insert, kCtrl | kShift, "", MID_COPY},
        KeyCase{"NIsNextBlock", Qt::Key_N, kShift, "N", MID_NEXT_BLOCK},
        KeyCase{"CtrlNIsLineNumbers", Qt::Key_N, kCtrl, "", MID_SHOW_LINENUMBERS},
        KeyCase{"SmallTTogglesBlock", Qt::Key_T, kNone, "t", MID_TOGGLE_BLOCK},
        KeyCase{"CapitalUUnmarksLine", Qt::Key_U, kShift, "U", MID_UNMARK_LINE},
        KeyCase{"AltDownIsNextDifference", Qt::Key_Down, kAlt, "", MID_NEXT_DIFFERENCE},
        KeyCase{"AltUpIsPreviousDifference", Qt::Key_Up, kAlt, "", MID_PREV_DIFFERENCE},
        KeyCase{"KeypadAltDownToo", Qt::Key_Down, kAlt | Qt::KeypadModifier, "",
                MID_NEXT_DIFFERENCE},
        KeyCase{"CtrlJIsNextConflict", Qt::Key_J, kCtrl, "\n", MID_NEXT_CONFLICT},
        KeyCase{"CtrlKIsPreviousConflict", Qt::Key_K, kCtrl, "\x0b", MID_PREV_CONFLICT},
        KeyCase{"SmallJIsNothing", Qt::Key_J, kNone, "j", 0},
        // Down alone and with other modifiers stays the text view's.
        KeyCase{"DownMovesTheMarker", Qt::Key_Down, kNone, "", 0},
        KeyCase{"AltShiftUpIsNoCommand", Qt::Key_Up, kAlt | kShift, "", 0},
        // The keys every Linux program shares, beside the table's own.
        KeyCase{"CtrlCCopies", Qt::Key_C, kCtrl, "\x03", MID_COPY},
        KeyCase{"CtrlVPastes", Qt::Key_V, kCtrl, "\x16", MID_PASTE},
        KeyCase{"CtrlQExits", Qt::Key_Q, kCtrl, "\x11", MID_EXIT},
        KeyCase{"CtrlZUndoes", Qt::Key_Z, kCtrl, "\x1a", MID_UNDO},
        KeyCase{"CtrlYRedoes", Qt::Key_Y, kCtrl, "\x19", MID_REDO},
        KeyCase{"CtrlShiftZRedoes", Qt::Key_Z, kCtrl | kShift, "\x1a", MID_REDO},
        KeyCase{"CtrlShiftCIsNothing", Qt::Key_C, kCtrl | kShift, "", 0},
        // Finding a text; F3 stays Exit.
        KeyCase{"CtrlFFinds", Qt::Key_F, kCtrl, "\x06", MID_FIND},
        KeyCase{"CtrlGFindsNext", Qt::Key_G, kCtrl, "\x07", MID_FIND_NEXT},
        KeyCase{"CtrlShiftGFindsPrevious", Qt::Key_G, kCtrl | kShift, "\x07", MID_FIND_PREVIOUS},
        KeyCase{"PlainGIsNothing", Qt::Key_G, kNone, "g", 0},
        KeyCase{"SmallZIsNothing", Qt::Key_Z, kNone, "z", 0},
        KeyCase{"AltZIsNothing", Qt::Key_Z, kAlt, "z", 0}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });
} // namespace
