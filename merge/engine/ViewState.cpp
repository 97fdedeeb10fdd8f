#include "merge/engine/ViewState.h"

#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/Trace.h"

FileNumber file = COMPOSITE;
LineIndex ltViewTopLine = 0;
int32_t lViewTopRow = 1;
int32_t lViewCursorRow = 1;
int32_t lViewLeftCol = 1;

bool IsHiddenLine(LineIndex lt) {
    return lt != 0 && !uoUserOptions.fShowExcludedLines && (fFlag[lt] & FLAG_EXCLUDED);
}

// Example, excluded lines hidden: list 3 -> 7(excluded) -> 5; RelLine(3, 1) steps to 7, which
// does not count, then to 5, and returns 5.
LineIndex RelLine(LineIndex ltBaseLine, int32_t sInc) {
    if (file != COMPOSITE)
        return ltBaseLine + sInc;
    LineIndex index = ltBaseLine;
    const LineIndex* links = sInc > 0 ? ltLineNext : ltLinePrev;
    int32_t steps = sInc > 0 ? sInc : -sInc;
    while (steps > 0 && index != 0) {
        index = links[index];
        if (!IsHiddenLine(index))
            --steps;
    }
    return index;
}

LineIndex FirstLineOf(FileNumber which) {
    switch (which) {
    case FILE_A:
        return 1;
    case FILE_B:
        return lNumLines[FILE_A] + 1;
    case COMPOSITE:
        return ltLineNext ? ltLineNext[0] : 0;
    }
    return 0;
}

LineIndex FirstDisplayedLine() {
    LineIndex first = FirstLineOf(file);
    if (file == COMPOSITE && IsHiddenLine(first))
        return RelLine(first, 1);
    return first;
}

bool IsLineOfShownFile(LineIndex lt) {
    switch (file) {
    case FILE_A:
        return lt >= 1 && lt <= lNumLines[FILE_A];
    case FILE_B:
        return lt > lNumLines[FILE_A] && lt <= lTotalLines;
    case COMPOSITE:
        return lt >= 1 && lt < ltFreeIndex;
    }
    return false;
}

int32_t DisplayedLineCount() {
    if (file == COMPOSITE && !uoUserOptions.fShowExcludedLines)
        return lNumLines[COMPOSITE] - lExcluded;
    return lNumLines[file];
}

LineIndex LineAtPosition(int32_t position) {
    return RelLine(FirstDisplayedLine(), position - 1);
}

LineIndex MergeEngine::RelLine(LineIndex ltBaseLine, int32_t sInc) {
    TRACE_FUNCTION("MergeFrame::RelLine(long,long)");
    return ::RelLine(ltBaseLine, sInc);
}
