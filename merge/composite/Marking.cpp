// Marking composite lines: the current line, the block of displayed lines around it, or every line
// of the list. The marked counters follow each line that changes.
#include "merge/engine/LineTables.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/Trace.h"

namespace {
// Gives line lt the marked bit newFlag, counting it among the excluded or included marked lines.
void FlagMark(LineIndex lt, uint8_t newFlag) {
    if ((fFlag[lt] & FLAG_MARKED) == newFlag)
        return;
    fFlag[lt] ^= FLAG_MARKED;
    uint32_t& counter = (fFlag[lt] & FLAG_EXCLUDED) ? ulExcludedMarked : ulIncludedMarked;
    if (newFlag)
        ++counter;
    else
        --counter;
}
} // namespace

void MergeEngine::MarkLine(LineIndex ltMarkLine, int32_t /*lCursorPos*/, bool fMarkLine) {
    TRACE_FUNCTION("MergeFrame::MarkLine(long,long,bool)");
    if (ltMarkLine == 0)
        return;
    FlagMark(ltMarkLine, fMarkLine ? FLAG_MARKED : 0);
}

void MergeEngine::MarkBlock(LineIndex ltCurrent, int32_t lCursorPos, bool fMark) {
    TRACE_TEXT("Mark block at index " + std::to_string(ltCurrent));
    if (ltCurrent == 0)
        return;
    const uint8_t newFlag = fMark ? FLAG_MARKED : 0;
    const int16_t lColor = usBackCol[ltCurrent];
    LineIndex lt = ltCurrent;
    do {
        FlagMark(lt, newFlag);
        lt = RelLine(lt, 1);
    } while (lt != 0 && usBackCol[lt] == lColor);
    for (lt = RelLine(ltViewTopLine, lCursorPos - 1); lt != 0 && usBackCol[lt] == lColor;
         lt = RelLine(lt, -1))
        FlagMark(lt, newFlag);
}

void MergeEngine::MarkAll(bool fMark) {
    const uint8_t newFlag = fMark ? FLAG_MARKED : 0;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
        FlagMark(lt, newFlag);
}
