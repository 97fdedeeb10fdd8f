/*
 * Builds the display line of one table line in the shared buffer pWriteLine: first the prefix,
 * then the requested slice of text columns. Each call overwrites the buffer, so a caller must take
 * the bytes out before the next call. A slice too long for the buffer is fetched in several calls,
 * each starting at the lNextCol the previous one reported.
 */
#include "merge/views/PrintableLine.h"

#include "common/mbcs/mbcs.h"
#include "merge/composite/Conflicts.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/LineColumns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr char kSeparatorSingleByte = '|';
constexpr char kSeparatorDoubleByte = static_cast<char>(0xB3);

// Line number within its own file; 0 for lines added to the composite.
int32_t LineNumber(LineIndex ltIndex) {
    if (ltIndex <= lNumLines[FILE_A])
        return ltIndex;
    if (ltIndex <= lTotalLines)
        return ltIndex - lNumLines[FILE_A];
    return 0;
}
} // namespace

int32_t PrintablePrefixLength() {
    // The 2 stands for the mark and exclusion columns; it must agree with what PrintableLine
    // writes, as callers skip this many bytes to reach the text.
    return (uoUserOptions.fShowLineNumbers ? LineNumberWidth() : 0) + 2;
}

int32_t PrintableLine(LineIndex ltIndex, int64_t lColPos, ColourCode* plColour,
                      ColourCode* plBackCol, int64_t lColumns, PrintedText* pPrinted) {
    // The text of a line in an open conflict has the conflict colour, whatever its role.
    *plColour =
        conflicts.isOpen(ltIndex) ? conflictColour : uoUserOptions.lColour[usLineCol[ltIndex]];
    *plBackCol = uoUserOptions.lColour[usBackCol[ltIndex]];

    int32_t out = 0;
    if (uoUserOptions.fShowLineNumbers)
        out = std::snprintf(pWriteLine, kWriteLineSize, "%*d", static_cast<int>(LineNumberWidth()),
                            LineNumber(ltIndex));

    const bool inComposite = file == COMPOSITE;
    pWriteLine[out++] = inComposite && (fFlag[ltIndex] & FLAG_MARKED) ? '*' : ' ';
    if (inComposite && (fFlag[ltIndex] & FLAG_EXCLUDED))
        pWriteLine[out++] = 'X';
    else
        pWriteLine[out++] = singleByteCP != 0 ? kSeparatorSingleByte : kSeparatorDoubleByte;

    // Columns [from, to) of the text. Example, cbTab 4: "a<TAB>b" from column 3 gives three blanks
    // (the rest of the tab) and "b".
    const LineColumns text(pchLine[ltIndex], LineSpan(ltIndex), uoUserOptions.cbTab);
    const int64_t from = std::max<int64_t>(lColPos, 1);
    // Compared by subtraction because from + kAllColumns would overflow; a negative lColumns gives
    // an empty slice.
    const int64_t to =
        lColumns >= kAllColumns - from ? kAllColumns : from + std::max<int64_t>(lColumns, 0);
    const int32_t room = kWriteLineSize - 1;
    auto [pch, column] = text.at(from);
    int64_t next = column;
    for (; pch < text.last() && next < to; pch += text.lengthOf(pch)) {
        const int64_t end = column + text.columnsOf(pch);
        if (*pch == '\t') {
            for (next = std::max(column, from); next < std::min(end, to) && out < room; ++next)
                pWriteLine[out++] = ' ';
            // The slice or the buffer ended inside the tab: next stays on its first unwritten
            // column, where a later call can resume.
            if (next < end)
                break;
        } else {
            const int length = text.lengthOf(pch);
            if (out + length > room)
                break;
            std::memcpy(pWriteLine + out, pch, static_cast<size_t>(length));
            out += length;
            next = end;
        }
        column = end;
    }
    pWriteLine[out] = '\0';
    if (pPrinted)
        *pPrinted = {text.utf8(), next <= text.count() ? next : 0};
    return out;
}
