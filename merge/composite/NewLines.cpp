#include "merge/composite/NewLines.h"

#include "merge/composite/Conflicts.h"
#include "merge/composite/UndoHistory.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";

// Resizes one per-line array to `entries` elements; the old array stays when that fails.
template <typename T> bool grow(MergeEngine& engine, T*& table, int32_t entries) {
    void* block = engine.ReallocMemory(table, static_cast<std::size_t>(entries) * sizeof(T));
    if (!block)
        return false;
    table = static_cast<T*>(block);
    return true;
}

bool growLineTables(MergeEngine& engine, int32_t entries) {
    return grow(engine, pchLine, entries) && grow(engine, ltLineNext, entries) &&
           grow(engine, ltLinePrev, entries) && grow(engine, usLineCol, entries) &&
           grow(engine, usBackCol, entries) && grow(engine, fFlag, entries);
}

// A block of `size` bytes for new text and room in the tables for `lines` more lines; null after
// the allocation box, with the tables unchanged in content.
char* newTextBlock(MergeEngine& engine, uint32_t size, int32_t lines) {
    // Every line index must fit a LineIndex.
    if (lines > INT32_MAX - ltFreeIndex) {
        engine.outOfMemory();
        return nullptr;
    }
    auto* block = static_cast<char*>(engine.AllocMemory(size));
    if (!block)
        return nullptr;
    if (!growLineTables(engine, ltFreeIndex + lines)) {
        std::free(block);
        return nullptr;
    }
    pchAddedBlocks.push_back(block);
    return block;
}

// Gives the next free index to a new line at `pch`: unmatched foreground, matched background,
// no flags.
LineIndex newLine(char* pch) {
    const LineIndex lt = ltFreeIndex++;
    pchLine[lt] = pch;
    usLineCol[lt] = ROLE_UNMATCHED;
    usBackCol[lt] = ROLE_BACK_MATCHED;
    fFlag[lt] = 0;
    return lt;
}

void link(LineIndex ltPrev, LineIndex ltNext) {
    ltLineNext[ltPrev] = ltNext;
    ltLinePrev[ltNext] = ltPrev;
}

char* append(char* out, std::string_view bytes) {
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}
} // namespace

LineParts SplitLine(LineIndex lt) {
    const char* start = pchLine[lt];
    const char* shownEnd = start;
    while (*shownEnd != '\r' && *shownEnd != '\n' && *shownEnd != '\0' && *shownEnd != CTRL_Z)
        ++shownEnd;
    const char* stop = shownEnd;
    while (*stop != '\n' && *stop != CTRL_Z)
        ++stop;
    const char* endStart = stop;
    const char* endStop = stop;
    if (*stop == '\n') {
        ++endStop;
        if (stop > shownEnd && stop[-1] == '\r')
            --endStart;
    }
    return {{start, static_cast<size_t>(shownEnd - start)},
            {shownEnd, static_cast<size_t>(endStart - shownEnd)},
            {endStart, static_cast<size_t>(endStop - endStart)}};
}

std::string_view NewLineEnd(LineIndex ltPrev) {
    for (LineIndex lt = ltPrev; lt != 0; lt = ltLinePrev[lt]) {
        const std::string_view end = SplitLine(lt).end;
        if (!end.empty())
            return end == kLf ? kLf : kCrLf;
    }
    return kLf;
}

// Example: "a\r\nb" after line 5 with lineEnd CR LF: lines "a\r\n" and "b\r\n", then Ctrl-Z,
// linked 5 -> a -> b -> the line that followed 5.
bool InsertNewLines(MergeEngine& engine, LineIndex ltPrev, std::string_view text,
                    std::string_view lineEnd, int command) {
    TRACE_FUNCTION("InsertNewLines(long,std::string_view,std::string_view)");
    // A Ctrl-Z inside a stored line would end that line for every reader, and the saved
    // composite would lose the rest of it without a word: those bytes alone are left out.
    const auto lastKept =
        std::find_if(text.rbegin(), text.rend(), [](char c) { return c != CTRL_Z; });
    if (lastKept == text.rend())
        return true;
    const size_t kept =
        text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), CTRL_Z));
    const bool addEnd = *lastKept != '\n';
    const int32_t lineCount =
        static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + (addEnd ? 1 : 0);
    const uint32_t lCount = static_cast<uint32_t>(kept + (addEnd ? lineEnd.size() : 0) + 1);
    char* block = newTextBlock(engine, lCount, lineCount);
    if (!block)
        return false;

    char* const stop = append(std::remove_copy(text.begin(), text.end(), block, CTRL_Z),
                              addEnd ? lineEnd : std::string_view());
    *stop = CTRL_Z;
    const LineIndex ltNext = ltLineNext[ltPrev];
    undoHistory.recordInsert(command, ltPrev, ltFreeIndex, lineCount);
    for (char* pch = block; pch != stop;) {
        const LineIndex lt = newLine(pch);
        link(ltPrev, lt);
        pch = std::find(pch, stop, '\n');
        if (pch != stop)
            ++pch;
        ltPrev = lt;
        ++lNumLines[COMPOSITE];
    }
    link(ltPrev, ltNext);

    ulCompositeLength += lCount;
    engine.setCompositeChanged(true);
    engine.CalcMaxLength();
    if (ltViewTopLine == 0) {
        ltViewTopLine = ltLineNext[0];
        lViewTopRow = lViewCursorRow = 1;
    }
    return true;
}

bool ReplaceLine(MergeEngine& engine, LineIndex lt, std::string_view text) {
    TRACE_FUNCTION("ReplaceLine(long,std::string_view)");
    const LineParts old = SplitLine(lt);
    const size_t kept =
        text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), CTRL_Z));
    const uint32_t lTextLen = static_cast<uint32_t>(kept + old.hidden.size() + old.end.size() + 1);
    char* block = newTextBlock(engine, lTextLen, 1);
    if (!block)
        return false;
    char* out = std::remove_copy(text.begin(), text.end(), block, CTRL_Z);
    out = append(out, old.hidden);
    out = append(out, old.end);
    *out = CTRL_Z;

    const LineIndex ltNew = newLine(block);
    fFlag[ltNew] = fFlag[lt];
    link(ltLinePrev[lt], ltNew);
    link(ltNew, ltLineNext[lt]);
    ltLineNext[lt] = ltLinePrev[lt] = 0;
    fFlag[lt] = 0;
    if (ltViewTopLine == lt)
        ltViewTopLine = ltNew;
    // The edited line decides its conflict: the new line has none to be resolved by later.
    const int32_t conflict = conflicts.conflictOf(lt);
    undoHistory.recordReplace(MID_EDIT_LINE, lt, ltNew, conflicts.resolve(conflict) ? conflict : 0);

    ulCompositeLength += lTextLen;
    engine.setCompositeChanged(true);
    engine.CalcMaxLength();
    return true;
}

std::vector<std::string_view> MarkedLinePieces() {
    TRACE_FUNCTION("MarkedLinePieces()");
    std::vector<std::string_view> pieces;
    std::string_view lastEnd = kLf;
    bool pendingEnd = false;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        if (!(fFlag[lt] & FLAG_MARKED) || IsHiddenLine(lt))
            continue;
        if (pendingEnd)
            pieces.push_back(lastEnd);
        const LineParts parts = SplitLine(lt);
        const char* start = parts.shown.data();
        pieces.emplace_back(start,
                            static_cast<size_t>(parts.end.data() + parts.end.size() - start));
        pendingEnd = parts.end.empty();
        if (!pendingEnd)
            lastEnd = parts.end == kLf ? kLf : kCrLf;
    }
    return pieces;
}
