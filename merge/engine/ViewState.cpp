#include "merge/engine/ViewState.h"

#include "merge/engine/ChangedLines.h"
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
        return lNumLines[FILE_A] > 0 ? 1 : 0;
    case FILE_B:
        return lNumLines[FILE_B] > 0 ? lNumLines[FILE_A] + 1 : 0;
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

namespace {
// A line that the composite list holds: its head, or a line with a predecessor. Lines outside
// the list (matched lines of file B, lines replaced by an edit) have no links.
bool IsInCompositeList(LineIndex lt) {
    return lt >= 1 && lt < ltFreeIndex && (ltLinePrev[lt] != 0 || ltLineNext[0] == lt);
}

// The matched partner; for a changed line, while differences inside lines are shown, the line it
// is changed from.
LineIndex PartnerOf(LineIndex lt) {
    if (lt < 1 || lt > lTotalLines)
        return 0;
    if (ltLinePair[lt] != 0 || !fShowInnerDifferences)
        return ltLinePair[lt];
    const ChangedLine* changed = FindChangedLine(lt);
    return changed ? changed->partner : 0;
}

// The line before `lt` in the order of file `from`, with hidden lines; 0 at its start.
LineIndex PreviousIn(FileNumber from, LineIndex lt) {
    switch (from) {
    case FILE_A:
        return lt > 1 && lt <= lNumLines[FILE_A] ? lt - 1 : 0;
    case FILE_B:
        return lt > lNumLines[FILE_A] + 1 && lt <= lTotalLines ? lt - 1 : 0;
    case COMPOSITE:
        return IsInCompositeList(lt) ? ltLinePrev[lt] : 0;
    }
    return 0;
}
} // namespace

bool IsDisplayedLine(LineIndex lt) {
    switch (file) {
    case FILE_A:
    case FILE_B:
        return IsLineOfShownFile(lt);
    case COMPOSITE:
        return IsInCompositeList(lt) && !IsHiddenLine(lt);
    }
    return false;
}

int32_t DisplayedPosition(LineIndex lt) {
    if (!IsDisplayedLine(lt))
        return 0;
    if (file != COMPOSITE)
        return lt - FirstLineOf(file) + 1;
    int32_t position = 1;
    for (LineIndex at = FirstDisplayedLine(); at != 0; at = RelLine(at, 1), ++position) {
        if (at == lt)
            return position;
    }
    return 0;
}

LineIndex DisplayedCounterpart(LineIndex lt, FileNumber from) {
    if (DisplayedLineCount() == 0)
        return 0;
    for (LineIndex at = lt; at != 0; at = PreviousIn(from, at)) {
        if (IsDisplayedLine(at))
            return at;
        const LineIndex partner = PartnerOf(at);
        if (partner != 0 && IsDisplayedLine(partner))
            return partner;
    }
    return FirstDisplayedLine();
}
