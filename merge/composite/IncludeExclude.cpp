// Including and excluding composite lines: a line, the block of displayed lines around the current
// line, or every line of one file's role.
#include "merge/composite/Conflicts.h"
#include "merge/composite/UndoHistory.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/Trace.h"

void MergeEngine::IncludeExclude(LineIndex lCursorPos, int cmd, Scope scope) {
    TRACE_FUNCTION("MergeFrame::IncludeExclude(long,unsigned short,Scope)");
    // 1. No current line.
    if (lCursorPos == 0)
        return;

    // 2. The count of rows between the top of the view and the current line survives the change.
    const int32_t lOldEx = lExcluded;
    const int32_t lOldConflicts = conflicts.left();
    int32_t k = 0;
    for (LineIndex lt = ltViewTopLine; lt != lCursorPos && lt != 0; lt = RelLine(lt, 1))
        ++k;

    // 3. Every changed line gets the same new state, toggles included.
    int32_t lExcludedInc = +1;
    if (cmd >= MID_INCLUDE_BLOCK && cmd <= MID_INCLUDE_FILEB)
        lExcludedInc = -1;
    else if (cmd == MID_TOGGLE_BLOCK || cmd == MID_TOGGLE_LINE)
        lExcludedInc = (fFlag[lCursorPos] & FLAG_EXCLUDED) ? -1 : +1;
    const uint8_t newFlag = lExcludedInc > 0 ? FLAG_EXCLUDED : 0;

    // 4. Where the walk starts and which lines it changes.
    LineIndex ltStart = lCursorPos;
    int16_t lColor = usBackCol[lCursorPos];
    if (cmd == MID_INCLUDE_FILEA || cmd == MID_EXCLUDE_FILEA) {
        ltStart = ltLineNext[0];
        lColor = ROLE_BACK_A;
    } else if (cmd == MID_INCLUDE_FILEB || cmd == MID_EXCLUDE_FILEB) {
        ltStart = ltLineNext[0];
        lColor = ROLE_BACK_B;
    }

    // 5. Down from the start, then up through the part of the block above the current line.
    // The lines that change make one step of the undo history.
    undoHistory.beginFlags(cmd);
    FlagLines(ltStart, lColor, newFlag, lExcludedInc, +1, scope);
    if (scope == SCOPE_BLOCK)
        FlagLines(lCursorPos, lColor, newFlag, lExcludedInc, -1, scope);
    undoHistory.endFlags();

    // 6. A change marks the composite as edited, also when an earlier command had changed it. A
    // conflict resolved without a change (both versions kept) changes the title's count only.
    if (lExcluded != lOldEx)
        setCompositeChanged(true);
    else if (conflicts.left() != lOldConflicts)
        setCompositeChanged(fCompositeChanged);

    // 7. Lines may have disappeared or appeared: a displayed line stays current, as many rows
    // below the top as before when there are that many above it.
    if (!uoUserOptions.fShowExcludedLines) {
        LineIndex C = lCursorPos;
        if (fFlag[C] & FLAG_EXCLUDED) {
            C = RelLine(C, 1);
            if (C == 0)
                C = RelLine(lCursorPos, -1);
        }
        ltViewTopLine = RelLine(C, -k);
        lViewTopRow = 1;
        const LineIndex F = FirstDisplayedLine();
        if (ltViewTopLine == 0)
            ltViewTopLine = F;
        else
            for (LineIndex lt = F; lt != ltViewTopLine && lt != 0; lt = RelLine(lt, 1))
                ++lViewTopRow;
        lViewCursorRow = lViewTopRow;
        for (LineIndex lt = ltViewTopLine; lt != C && lt != 0; lt = RelLine(lt, 1))
            ++lViewCursorRow;
    }

    // 8.
    repaintView();
}

// Example, block scope, lColor 5, walking down from line 4 of the list 4(5) -> 9(5) -> 2(7):
// lines 4 and 9 change, the walk stops at 2 and returns it.
LineIndex MergeEngine::FlagLines(LineIndex ltIndex, int16_t lColor, uint8_t newFlag,
                                 int32_t lExcludedInc, int32_t sInc, Scope scope) {
    TRACE_FUNCTION("MergeFrame::FlagLines(long,unsigned short,unsigned char,long*,long,long*,"
                   "short,Scope)");
    while (ltIndex != 0) {
        if (scope != SCOPE_FILE && usBackCol[ltIndex] != lColor)
            break;
        // Including or excluding any line of an open conflict resolves it, whether the line
        // changes or not.
        if (usBackCol[ltIndex] == lColor && conflicts.resolve(conflicts.conflictOf(ltIndex)))
            undoHistory.noteResolved(conflicts.conflictOf(ltIndex), ltIndex);
        if (usBackCol[ltIndex] == lColor && (fFlag[ltIndex] & FLAG_EXCLUDED) != newFlag) {
            fFlag[ltIndex] ^= FLAG_EXCLUDED;
            undoHistory.noteFlip(ltIndex);
            if (fFlag[ltIndex] & FLAG_MARKED) {
                if (lExcludedInc > 0) {
                    ++ulExcludedMarked;
                    --ulIncludedMarked;
                } else {
                    --ulExcludedMarked;
                    ++ulIncludedMarked;
                }
            }
            lExcluded += lExcludedInc;
        }
        if (scope == SCOPE_FILE)
            ltIndex = sInc > 0 ? ltLineNext[ltIndex] : ltLinePrev[ltIndex];
        else
            ltIndex = RelLine(ltIndex, sInc);
        if (scope == SCOPE_LINE)
            break;
    }
    return ltIndex;
}
