// What is on the screen, shared by the frame, the views and the editing commands: the file shown,
// its displayed lines, the line in the top row and the row of the cursor.
//
// Displayed lines: every line of file A or file B in index order; in the composite, the lines of
// the composite list that are not hidden (excluded while excluded lines are not shown).
// A displayed position is a line's 1-based place among the displayed lines.
#pragma once
#include "merge/engine/LineTables.h"

extern FileNumber file;         // the file the views show; set only by the frame
extern LineIndex ltViewTopLine; // line in the top row of the view
extern int32_t lViewTopRow;     // displayed position of the top row's line
extern int32_t lViewCursorRow;  // displayed position of the line under the cursor marker
extern int32_t lViewLeftCol;    // first text column of display lines, 1-based (always 1)

// The line `sInc` displayed lines after (sInc > 0) or before (sInc < 0) `ltBaseLine` in the file
// shown, or 0 past either end of the composite. File A and file B use plain index arithmetic
// with no bounds test: callers that can reach an end test the row themselves.
LineIndex RelLine(LineIndex ltBaseLine, int32_t sInc);

// True when `lt` is a composite line that the composite view does not show.
bool IsHiddenLine(LineIndex lt);

// The first line of `which`: 1 for file A, lNumLines[FILE_A] + 1 for file B, the composite
// list's head line for the composite; 0 when it has no lines.
LineIndex FirstLineOf(FileNumber which);

// The first displayed line of the file shown (the first line, or the next displayed one when the
// composite's first line is hidden); 0 when nothing is displayed.
LineIndex FirstDisplayedLine();

// True when `lt` is a line of the file shown within the current tables: file A's or file B's own
// index range, any line below ltFreeIndex for the composite. Guards the views against a view
// state that does not match the tables (for example while a build is being reported).
bool IsLineOfShownFile(LineIndex lt);

// Number of displayed lines of the file shown.
int32_t DisplayedLineCount();

// The line at displayed position `position` (1-based) of the file shown.
LineIndex LineAtPosition(int32_t position);

// True when `lt` is a displayed line of the file shown: a line of file A or file B within its own
// range, or a line of the composite list that is not hidden.
bool IsDisplayedLine(LineIndex lt);

// Displayed position (1-based) of `lt` in the file shown; 0 when it is not displayed there. The
// composite is walked from its first line, so this costs the lines before `lt`.
int32_t DisplayedPosition(LineIndex lt);

// The displayed line of the file shown that stands for `lt`, a line of file `from` (the file whose
// order is walked): `lt` itself when it is displayed, else its partner when that is (its matched
// line, or for a changed line the line it is changed from while differences inside lines are
// shown, ChangedLines.h), else the nearest line before `lt` in `from` for which one of the two
// holds. Without any, the first displayed line; 0 when nothing is displayed.
//
// Example: the composite holds a1, b1 (unique to file B), a2 (matched with b2). Shown file A,
// from the composite: a2 stands for itself, b1 for a1 (the line before it), and, shown file B,
// a2 for its partner b2.
LineIndex DisplayedCounterpart(LineIndex lt, FileNumber from);
