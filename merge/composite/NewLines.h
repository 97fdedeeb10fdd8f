// Lines created while editing the composite: pasted text, the lines of the Add Lines dialog and
// the replacement of an edited line, each operation in a text block of its own; and the bytes of
// the marked lines that Copy puts on the clipboard.
//
// A line's stored bytes run from pchLine to its first line feed, or to the Ctrl-Z that ends its
// block or file when it has no line end. Every new block ends with one Ctrl-Z after its last line.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/toolkit/CommandIds.h"

#include <string_view>
#include <vector>

class MergeEngine;

// The parts of a line's stored bytes: `shown` up to the first CR, LF, NUL or Ctrl-Z (what an
// entry field can hold), `hidden` from there up to the line end (bytes behind a NUL or a lone CR),
// and `end`, its line end: "\r\n", "\n", or empty for a line ended by Ctrl-Z.
// Example: "ab\0cd\r\n" gives "ab", "\0cd", "\r\n"; "x\r\r\n" gives "x", "\r", "\r\n".
struct LineParts {
    std::string_view shown;
    std::string_view hidden;
    std::string_view end;
};
LineParts SplitLine(LineIndex lt);

// The line end that lines inserted after `ltPrev` take: that of the nearest line at or before
// `ltPrev` in its list that has one, CR LF for a line ending in CR LF, else LF; LF when no line
// there has one (0: the head of the list). A line without an end before the new lines is saved
// with the same end, so the new lines follow the file's own line ends.
std::string_view NewLineEnd(LineIndex ltPrev);

// Inserts `text` as new composite lines after `ltPrev` (0: at the head of the list), split after
// each LF; a last line without LF gets `lineEnd`. The lines get the next free indexes, the
// unmatched foreground on the matched background, no flags. When nothing was displayed, the view
// starts at the first composite line. False, with nothing changed, when memory ran out (the
// allocation box was shown). Every line of the text is kept; only its Ctrl-Z bytes are left
// out, as a stored line cannot hold one. A text that is empty without them inserts nothing and
// changes nothing. The insertion is recorded for undo as a step of `command` (Paste or Add
// lines).
bool InsertNewLines(MergeEngine& engine, LineIndex ltPrev, std::string_view text,
                    std::string_view lineEnd, int command = MID_PASTE);

// Replaces line `lt` of the composite list by a new line: `text` (one line; its Ctrl-Z bytes are
// left out), then the line's hidden bytes and its own line end. The new line keeps the flags of
// `lt` and takes its place in the list (and at the top of the view); `lt` leaves the list without
// links or flags; the replacement resolves the open conflict of `lt` and is recorded for undo as
// an Edit line. False, with nothing changed, when memory ran out.
bool ReplaceLine(MergeEngine& engine, LineIndex lt, std::string_view text);

// The bytes Copy takes, in list order: each marked composite line that is displayed (a marked
// excluded line only while excluded lines are shown), from its start up to and including its LF
// or up to its Ctrl-Z. A copied line without a line end that another copied line follows is
// followed by a separate piece: the line end of the nearest earlier copied line that has one,
// else LF. The pieces point into the line storage.
std::vector<std::string_view> MarkedLinePieces();
