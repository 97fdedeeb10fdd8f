// Going to the differences: Next difference (201, Alt+Down) and Previous difference (202,
// Alt+Up); to the open conflicts of a merge against a base: Next conflict (203, Ctrl+J) and
// Previous conflict (204, Ctrl+K); and to the places the user points at on the difference bar.
//
// A conflict is gone to as a difference is, its lines in place of a difference's.
//
// A difference is a run of displayed lines none of which is matched (Differences.h). The marker
// goes to its first line; the view scrolls as little as it must to show the whole difference, or
// as much of it as a page holds, from its first line. Where there is no difference that way
// nothing moves and the information area says so.
//
// Example: a page of 10 rows showing rows 1-10. A difference at rows 8-9 is shown where it is
// (the marker goes to row 8); one at rows 9-12 scrolls the view by 2 rows, to rows 3-12; one of
// 15 rows from row 40 puts row 40 at the top.
#include "merge/composite/Conflicts.h"
#include "merge/engine/Differences.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int STR_NO_DIFFERENCE_BELOW = 160;
constexpr int STR_NO_DIFFERENCE_ABOVE = 161;
constexpr int STR_NO_CONFLICT_BELOW = 181;
constexpr int STR_NO_CONFLICT_ABOVE = 182;

bool isOpenConflictLine(LineIndex lt) {
    return conflicts.isOpen(lt);
}
} // namespace

void MergeFrame::moveToDifference(int id) {
    TRACE_FUNCTION("MergeFrame::moveToDifference(int)");
    static const RunKind differences{IsDifferenceLine, "difference", STR_NO_DIFFERENCE_BELOW,
                                     STR_NO_DIFFERENCE_ABOVE};
    static const RunKind openConflicts{isOpenConflictLine, "conflict", STR_NO_CONFLICT_BELOW,
                                       STR_NO_CONFLICT_ABOVE};
    const bool next = id == MID_NEXT_DIFFERENCE || id == MID_NEXT_CONFLICT;
    const bool difference = id == MID_NEXT_DIFFERENCE || id == MID_PREV_DIFFERENCE;
    moveToRun(next ? 1 : -1, difference ? differences : openConflicts);
}

void MergeFrame::moveToRun(int32_t direction, const RunKind& kind) {
    const int32_t lFileLines = DisplayedLineCount();
    const int32_t charHeight = textCanvas->charHeight;
    if (lFileLines == 0 || charHeight == 0)
        return;
    QScrollBar* bar = textCanvas->verticalScrollBar();
    const int32_t T = textCanvas->topRowAt(bar->value());
    const int32_t page = std::max(1, textCanvas->numLinesPerPage);
    const LineIndex current = currentLine();
    if (current == 0)
        return;
    const DifferencePlace target = FindRun(current, T + cursorCanvas->totalIncrement, lFileLines,
                                           direction, page, kind.belongs);
    if (target.line == 0) {
        TRACE_TEXT(std::string("NEXT_  no further ") + kind.name);
        textCanvas->setNotice(
            QString::fromUtf8(LoadString(direction > 0 ? kind.noneBelow : kind.noneAbove)));
        return;
    }

    // The least scroll that shows rows target.row ... last, which the page holds.
    const int32_t last = target.row + target.rows - 1;
    int32_t top = T;
    if (target.row < T)
        top = target.row;
    else if (last > T + page - 1)
        top = last - page + 1;
    top = std::clamp(top, 1, std::max(1, lFileLines - page + 1));
    TRACE_TEXT(std::string("NEXT_  ") + kind.name + " at row " + std::to_string(target.row) +
               ", top row " + std::to_string(top));

    // The top line is stepped from where it stood rather than looked up from the first line, so
    // a press costs the rows moved, not the file. The view follows the scroll bar itself; the
    // state is set after it.
    if (top != T) {
        const LineIndex ltNewTop = RelLine(ltViewTopLine, top - T);
        bar->setValue(textCanvas->offsetOfRow(top));
        ltViewTopLine = ltNewTop;
    }
    lViewTopRow = top;
    cursorCanvas->resetCursor(target.row - top);
    lViewCursorRow = lViewTopRow + cursorCanvas->totalIncrement;
    textCanvas->viewport()->update();
    textCanvas->showInfoArea();
}

void MergeFrame::showBarLine(FileNumber side, int32_t number) {
    TRACE_FUNCTION("MergeFrame::showBarLine(FileNumber,int32_t)");
    if (!fTablesValid || lNumLines[side] == 0 || number < 1)
        return;
    const LineIndex lt = FirstLineOf(side) + std::min(number, lNumLines[side]) - 1;
    const LineIndex shown = DisplayedCounterpart(lt, side);
    const int32_t position = DisplayedPosition(shown);
    if (position == 0)
        return;
    TRACE_TEXT("BAR_  line " + std::to_string(lt) + " shown as " + std::to_string(shown));
    placeView(position - std::max(1, textCanvas->numLinesPerPage) / 2, position);
    textCanvas->viewport()->update();
    textCanvas->showInfoArea();
}

void MergeFrame::scrollFromBar(QWheelEvent* event) {
    QCoreApplication::sendEvent(textCanvas->viewport(), event);
}
