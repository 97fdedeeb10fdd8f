// Moving the cursor by blocks: runs of displayed lines with one background colour role.
//
// Commands 23 (next block), 24 (previous block), 25 (start of block), 26 (end of block), 27 (first
// line) and 28 (last line). A scan walks from the current line in the command's direction until
// the colour changes or the file ends; the cursor goes to the row reached, and the view scrolls
// only when that row is off the page, putting it about half a page from the top.
//
// Example: 100 lines, a page of 20, top row 1, cursor on row 5 in a block of rows 1-30. Next
// block scans to row 31, which is off the page: the new top row is 31 - 10 = 21 and the marker
// stands on row 31 - 21 = 10 of the view.
#include "merge/engine/LineTables.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QScrollBar>

#include <algorithm>

void MergeFrame::moveByBlock(int id) {
    TRACE_FUNCTION("MergeFrame::moveByBlock(int)");
    TRACE_TEXT("NEXT_  ***beginning*** " + std::to_string(id));
    const int32_t lFileLines = DisplayedLineCount();
    const int32_t charHeight = textCanvas->charHeight;
    if (lFileLines == 0 || charHeight == 0)
        return;
    QScrollBar* bar = textCanvas->verticalScrollBar();
    const int32_t T = textCanvas->topRowAt(bar->value());
    const int32_t page = textCanvas->numLinesPerPage;
    TRACE_TEXT("NEXT_  viewTop is " + std::to_string(T));

    // 1. Start at the current line.
    lViewCursorRow = T + cursorCanvas->totalIncrement;
    LineIndex L = currentLine();
    if (L == 0)
        return;
    int16_t c = (id == MID_TOP_OF_FILE || id == MID_BOTTOM_OF_FILE) ? 0 : usBackCol[L];
    const int32_t d =
        (id == MID_NEXT_BLOCK || id == MID_END_BLOCK || id == MID_BOTTOM_OF_FILE) ? 1 : -1;
    int32_t r = lViewCursorRow;
    int32_t count = 0;

    // 2. Scan until the colour changes or the scan leaves the file (L = 0). For file A and file B
    // RelLine is plain arithmetic, so the row test is what stops the scan at an end.
    auto step = [&](int32_t dir) {
        L = RelLine(L, dir);
        r += dir;
        count += dir;
        if (r < 1 || r > lFileLines) {
            TRACE_TEXT("NEXT_ do setting ltIndex=0  ");
            L = 0;
        }
    };
    do
        step(d);
    while (L != 0 && !(c != 0 && usBackCol[L] != c));

    // 3. Start, end, first and last stop on the last line still inside.
    if (id == MID_START_BLOCK || id == MID_END_BLOCK || id == MID_TOP_OF_FILE ||
        id == MID_BOTTOM_OF_FILE) {
        r -= d;
        count -= d;
    }

    // 4. Previous block goes on to the start of the block just reached.
    if (id == MID_PREV_BLOCK && L != 0) {
        c = usBackCol[L];
        do
            step(-1);
        while (L != 0 && usBackCol[L] == c);
        r += 1;
        count += 1;
    }

    // A file that fits in the view ends the scan on its last line, wherever the page ends.
    if (L == 0 && lFileLines <= page && r > lFileLines) {
        count -= r - lFileLines;
        r = lFileLines;
    }

    // 5, 6. The target row, and the view's move when it is off the page.
    int32_t lNewRow = T;
    int32_t lLineInc = 0;
    if (r < T || r > T + page - 1) {
        lNewRow = std::max(1, std::min(r - page / 2, lFileLines - page + 1));
        lLineInc = lNewRow - T;
    } else {
        cursorCanvas->moveCursor(count);
    }
    TRACE_TEXT("NEXT_ lLineInc  is " + std::to_string(lLineInc));
    TRACE_TEXT("NEXT_  lNewRow is " + std::to_string(lNewRow));

    // 7. Scroll. The view may follow the scroll bar itself; the top line is set after it, from
    // where it stood, so that it ends on the line in the new top row either way.
    if (lLineInc != 0) {
        const LineIndex ltNewTop = RelLine(ltViewTopLine, lLineInc);
        bar->setValue(textCanvas->offsetOfRow(lNewRow));
        ltViewTopLine = ltNewTop;
        lViewTopRow = lNewRow;
        cursorCanvas->resetCursor(r - lNewRow);
        TRACE_TEXT("NEXT_ scrollto lViewTopRow " + std::to_string(lNewRow));
    } else if (id == MID_START_BLOCK && L == 0) {
        bar->setValue(0);
        ltViewTopLine = FirstDisplayedLine();
        lViewTopRow = lNewRow = 1;
        cursorCanvas->resetCursor(0);
    }

    // 8. Show the result.
    cursorCanvas->moveCursor(0);
    lViewCursorRow = lNewRow + cursorCanvas->totalIncrement;
    if (lLineInc != 0)
        update();
    textCanvas->viewport()->update();
    textCanvas->showInfoArea();
    TRACE_TEXT("NEXT_  *** end *** ");
}
