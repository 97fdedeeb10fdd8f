#include "merge/views/PrintableLine.h"

#include "common/mbcs/mbcs.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

#include <cstdio>

namespace {
constexpr int32_t kLineNumberWidth = 5;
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
    return (uoUserOptions.fShowLineNumbers ? kLineNumberWidth : 0) + 2;
}

int32_t PrintableLine(LineIndex ltIndex, int32_t lColPos, ColourCode* plColour,
                      ColourCode* plBackCol, const char** ppchRest) {
    *plColour = uoUserOptions.lColour[usLineCol[ltIndex]];
    *plBackCol = uoUserOptions.lColour[usBackCol[ltIndex]];

    int32_t out = 0;
    if (uoUserOptions.fShowLineNumbers)
        out = std::snprintf(pWriteLine, kWriteLineSize, "%5d", LineNumber(ltIndex));

    const bool inComposite = file == COMPOSITE;
    pWriteLine[out++] = inComposite && (fFlag[ltIndex] & FLAG_MARKED) ? '*' : ' ';
    if (inComposite && (fFlag[ltIndex] & FLAG_EXCLUDED))
        pWriteLine[out++] = 'X';
    else
        pWriteLine[out++] = singleByteCP != 0 ? kSeparatorSingleByte : kSeparatorDoubleByte;

    // Example, cbTab 4: "a<TAB>b" gives "a", four blanks, "b" wherever the tab stands.
    int32_t column = 0;
    const char* pch = pchLine[ltIndex];
    for (; *pch != '\r' && *pch != '\n' && *pch != CTRL_Z && out < kMaxDisplayLine; ++pch) {
        if (*pch == '\t') {
            for (int32_t k = 0; k < uoUserOptions.cbTab && out < kMaxDisplayLine; ++k) {
                if (++column >= lColPos)
                    pWriteLine[out++] = ' ';
            }
        } else if (++column >= lColPos) {
            pWriteLine[out++] = *pch;
        }
    }
    pWriteLine[out] = '\0';
    if (ppchRest)
        *ppchRest = pch;
    return out;
}
