// The accelerator table of the main frame and its matching rule.
//
// A virtual-key entry fires when its key is pressed with exactly its Shift, Ctrl and Alt state.
// A character entry fires when its character is typed: Shift and Ctrl are not compared, Alt must
// match. When two entries match, the earlier one wins; so "T" and "t" at the end of the table
// are never reached, since "T" (432) and "t" (451) come first.
#pragma once
#include <vector>

class QKeyEvent;

struct Accelerator {
    enum Kind { VirtualKey, Character } kind;
    int key; // a Qt::Key for a virtual key, the character code for a character
    bool shift;
    bool ctrl;
    bool alt;
    int command;
};

// The table in matching order.
const std::vector<Accelerator>& AcceleratorTable();

// The character a key press types, taken from the key and its modifiers rather than from the
// event's text (which holds control codes on some platforms and plain letters on others):
// Ctrl+letter is the control character, Ctrl+/ is "/", Ctrl+\ is "\", a letter's case follows
// Shift and Caps Lock. -1 when the key types nothing, and for Tab, Enter, Escape and Backspace,
// which keep their own roles.
int KeyCharacter(const QKeyEvent& event);

// The command of the first entry that `event` matches, or 0.
int MatchAccelerator(const QKeyEvent& event);
