/*
 * Turns a key press into a command id. MatchAccelerator has KeyCharacter reduce the event to the
 * character it types, then walks the table from the top and returns at the first entry that fits.
 * Virtual-key entries are compared by Qt key and modifiers, character entries by the typed
 * character and Alt, so the order of the entries decides whenever one press fits both kinds or a
 * character is listed twice.
 */
#include "merge/toolkit/Accelerators.h"

#include "merge/toolkit/CommandIds.h"

#include <QKeyEvent>

namespace {
Accelerator key(Qt::Key k, bool shift, bool ctrl, int command, bool alt = false) {
    return {Accelerator::VirtualKey, k, shift, ctrl, alt, command};
}
// Shift and Ctrl are filled with false only to complete the record; matching does not look at them
// here.
Accelerator chr(int c, int command, bool alt = false) {
    return {Accelerator::Character, c, false, false, alt, command};
}

// Codes below 32 stand for Ctrl with a letter, counted from A = 1: 4 is Ctrl+D, 19 is Ctrl+S.
// Moving an entry can change what a key does: "x" excludes a block and "X" a line only because
// those entries come before the later pair that gives both the block command.
std::vector<Accelerator> makeTable() {
    return {
        key(Qt::Key_F3, false, false, MID_EXIT),
        key(Qt::Key_Insert, true, true, MID_COPY),
        key(Qt::Key_Insert, false, false, MID_PASTE),
        key(Qt::Key_Home, true, true, MID_TOP_OF_FILE),
        key(Qt::Key_End, true, true, MID_BOTTOM_OF_FILE),
        chr('/', MID_MARK_ALL),
        chr('\\', MID_UNMARK_ALL),
        chr('A', MID_VIEW_FILEA, true),
        chr('a', MID_VIEW_FILEA, true),
        chr('B', MID_VIEW_FILEB, true),
        chr('b', MID_VIEW_FILEB, true),
        chr('C', MID_VIEW_COMPOSITE, true),
        chr('c', MID_VIEW_COMPOSITE, true),
        chr('I', MID_INCLUDE_LINE),
        chr('M', MID_MARK_LINE),
        chr('T', MID_TOGGLE_LINE),
        chr('U', MID_UNMARK_LINE),
        chr('X', MID_EXCLUDE_LINE),
        chr('i', MID_INCLUDE_BLOCK),
        chr('m', MID_MARK_BLOCK),
        chr('t', MID_TOGGLE_BLOCK),
        chr('u', MID_UNMARK_BLOCK),
        chr('x', MID_EXCLUDE_BLOCK),
        chr(4, MID_ADD_LINES),
        chr(4, MID_ADD_LINES),
        chr(5, MID_SHOW_EXCLUDED),
        chr(5, MID_SHOW_EXCLUDED),
        chr(9, MID_SHOW_INFOAREA),
        chr(9, MID_SHOW_INFOAREA),
        chr(12, MID_EDIT_LINE),
        chr(12, MID_EDIT_LINE),
        chr(14, MID_SHOW_LINENUMBERS),
        chr(14, MID_SHOW_LINENUMBERS),
        chr(19, MID_SAVE),
        chr(19, MID_SAVE),
        chr('E', MID_END_BLOCK),
        chr('e', MID_END_BLOCK),
        chr('N', MID_NEXT_BLOCK),
        chr('n', MID_NEXT_BLOCK),
        chr('P', MID_PREV_BLOCK),
        chr('p', MID_PREV_BLOCK),
        chr('S', MID_START_BLOCK),
        chr('s', MID_START_BLOCK),
        chr('T', MID_TOGGLE_BLOCK),
        chr('t', MID_TOGGLE_BLOCK),
        chr('U', MID_UNMARK_BLOCK),
        chr('u', MID_UNMARK_BLOCK),
        chr('X', MID_EXCLUDE_BLOCK),
        chr('x', MID_EXCLUDE_BLOCK),
        // The menu names Ctrl+Ins for Copy and Shift+Ins for Paste; these make the names true.
        key(Qt::Key_Insert, false, true, MID_COPY),
        key(Qt::Key_Insert, true, false, MID_PASTE),
        key(Qt::Key_Down, false, false, MID_NEXT_DIFFERENCE, true),
        key(Qt::Key_Up, false, false, MID_PREV_DIFFERENCE, true),
        key(Qt::Key_J, false, true, MID_NEXT_CONFLICT),
        key(Qt::Key_K, false, true, MID_PREV_CONFLICT),
        // The keys every Linux program shares.
        key(Qt::Key_C, false, true, MID_COPY),
        key(Qt::Key_V, false, true, MID_PASTE),
        key(Qt::Key_Q, false, true, MID_EXIT),
        key(Qt::Key_Z, false, true, MID_UNDO),
        key(Qt::Key_Y, false, true, MID_REDO),
        key(Qt::Key_Z, true, true, MID_REDO),
        // Finding a text.
        key(Qt::Key_F, false, true, MID_FIND),
        key(Qt::Key_G, false, true, MID_FIND_NEXT),
        key(Qt::Key_G, true, true, MID_FIND_PREVIOUS),
    };
}

// Qt's codes for these keys equal the ASCII capitals, which the arithmetic in KeyCharacter relies
// on.
bool isLetterKey(int k) {
    return k >= Qt::Key_A && k <= Qt::Key_Z;
}
} // namespace

const std::vector<Accelerator>& AcceleratorTable() {
    static const std::vector<Accelerator> table = makeTable();
    return table;
}

int KeyCharacter(const QKeyEvent& event) {
    const int k = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (isLetterKey(k)) {
        // Ctrl+D gives 68 - 65 + 1 = 4. Shift is not looked at, so Ctrl+Shift+S also gives 19.
        if (mods & Qt::ControlModifier)
            return k - Qt::Key_A + 1;
        // The platform's text knows Caps Lock; without a letter there, Shift decides.
        const QString text = event.text();
        // A letter outside ASCII, as another keyboard layout may report, is passed over in favour
        // of the key itself.
        if (text.size() == 1 && text[0].isLetter() && text[0].unicode() < 0x80)
            return text[0].unicode();
        return (mods & Qt::ShiftModifier) ? k : k - Qt::Key_A + 'a';
    }
    switch (k) {
    // Taken from the key, so that both are still found with Ctrl held, whatever the event's text
    // is then.
    case Qt::Key_Slash:
        return '/';
    case Qt::Key_Backslash:
        return '\\';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return -1;
    default:
        break;
    }
    const QString text = event.text();
    // Control codes and DEL are refused. A character that needs two UTF-16 units has size 2 and
    // also gives -1.
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F)
        return text[0].unicode();
    return -1;
}

int MatchAccelerator(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const int typed = KeyCharacter(event);
    for (const Accelerator& entry : AcceleratorTable()) {
        if (entry.kind == Accelerator::VirtualKey) {
            // Modifiers must agree exactly: Ctrl+Shift+Z passes over the Ctrl+Z entry for undo and
            // reaches the one for redo.
            if (event.key() == entry.key && shift == entry.shift && ctrl == entry.ctrl &&
                alt == entry.alt)
                return entry.command;
        } else if (typed >= 0 && typed == entry.key && alt == entry.alt) {
            return entry.command;
        }
    }
    // No entry carries command 0, so 0 can only mean that nothing matched.
    return 0;
}
