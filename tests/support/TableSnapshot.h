// Everything a build leaves in the tables, with line starts as offsets into the text block, for
// tests that expect two ways of building to leave the same.
#pragma once
#include "merge/engine/ChangedLines.h"
#include "merge/engine/LineTables.h"

#include <cstdint>
#include <vector>

struct Tables {
    std::vector<int64_t> lineStart;
    std::vector<LineIndex> pair, next, prev, inOrder;
    std::vector<int16_t> fore, back;
    std::vector<uint8_t> flags;
    std::vector<int32_t> counters;
    bool operator==(const Tables&) const = default;

    static Tables Take() {
        Tables t;
        for (LineIndex lt = 0; lt < ltFreeIndex; ++lt) {
            t.lineStart.push_back(lt == 0 ? 0 : pchLine[lt] - pchMemBase);
            t.pair.push_back(ltLinePair[lt]);
            t.next.push_back(ltLineNext[lt]);
            t.prev.push_back(ltLinePrev[lt]);
            t.inOrder.push_back(lt == 0 ? 0 : PairedInOrder(lt));
            t.fore.push_back(usLineCol[lt]);
            t.back.push_back(usBackCol[lt]);
            t.flags.push_back(fFlag[lt]);
        }
        t.counters = {lNumLines[FILE_A], lNumLines[FILE_B], lNumLines[COMPOSITE], lTotalLines,
                      ltFreeIndex,       lExcluded,         lMaxLength,           fEndsWithCtrlZ};
        return t;
    }
};
