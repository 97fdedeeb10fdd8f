// Ordering file A and file B into the composite list: every matched block once (by its A lines),
// every unmatched or moved line of either file at its own place.
#include "merge/composite/Conflicts.h"
#include "merge/composite/UndoHistory.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <cstdlib>
#include <vector>

namespace {
constexpr int STR_WARNING = 113;
constexpr int STR_REBUILD_QUESTION = 110;

struct Range {
    LineIndex ltTopA, ltBottomA, ltTopB, ltBottomB, ltPrecLine, ltFolLine;
    size_t firstBlock, endBlock; // the matched blocks whose A lines lie in the range
};

// A run of A lines of one colour whose partners follow each other in B: a matched block.
struct Block {
    LineIndex start;
    int32_t length;
};

// The runs the search for the longest run finds in the whole range, in A order, when each is a
// matched block: its lines' partners follow each other, and a run that goes on from the line
// before goes on from the run's own last line. False otherwise.
//
// Then every later range holds each block whole or not at all: a range's bounds lie next to a
// placed block in both files, and another block's lines, which follow each other in both files,
// lie on one side of it. Neighbouring blocks differ in colour (a run that goes on would have been
// one block), and an unpaired line's colour is none of theirs, so that in every range the search
// finds exactly the blocks that lie in it, each at its first line, and the longest of them (the
// nearest the middle of equally long ones, the first of equally near ones) is the longest of
// those blocks, found without reading their lines.
bool matchedBlocks(const Range& r, std::vector<Block>& blocks) {
    for (LineIndex i = r.ltTopA; i <= r.ltBottomA; ++i) {
        const LineIndex p = ltLinePair[i];
        if (p < r.ltTopB || p > r.ltBottomB)
            continue;
        if (i == r.ltTopA || usLineCol[i] != usLineCol[i - 1]) {
            blocks.push_back({i, 1});
            continue;
        }
        Block& block = blocks.back();
        if (block.start + block.length != i || p != ltLinePair[i - 1] + 1)
            return false;
        ++block.length;
    }
    return true;
}

// Distance of a run's middle from the middle of the range, in both files together (doubled).
int64_t distanceFromMiddle(const Range& r, LineIndex start, int32_t length) {
    int64_t inA = std::llabs(int64_t{r.ltTopA} + r.ltBottomA - length - 2 * int64_t{start});
    int64_t inB =
        std::llabs(int64_t{r.ltTopB} + r.ltBottomB - 2 * int64_t{ltLinePair[start]} - length);
    return inA + inB;
}
} // namespace

// Places every line of the range between ltPrecLine and ltFolLine: the longest run of matched
// lines whose partners lie inside the range (on equal length, the one nearest the middle), then
// the part before it and the part after it in the same way. A range without such a run holds
// only unique lines and moved blocks, which are appended in file order.
//
// Example: A = a b c d, B = c d a b. Runs (a b) and (c d) tie; (a b) is placed. The part
// before it holds B's c d, the part after it A's c d: the composite is c d (B), a b, c d (A).
//
// The ranges still to place are kept on a stack of our own rather than by recursion: nested
// blocks can be tens of thousands deep. The order in which independent ranges are placed does
// not change the result.
void MergeEngine::Composite(LineIndex ltTopA, LineIndex ltBottomA, LineIndex ltTopB,
                            LineIndex ltBottomB, LineIndex ltPrecLine, LineIndex ltFolLine) {
    TRACE_FUNCTION("MergeFrame::Composite(long,long,long,long,long,long)");
    // A new composite list: the history and the conflicts of the old one mean nothing for it.
    undoHistory.clear();
    conflicts.clear();
    const Range whole{ltTopA, ltBottomA, ltTopB, ltBottomB, ltPrecLine, ltFolLine, 0, 0};
    std::vector<Block> blocks;
    const bool byBlocks = fShortcuts && matchedBlocks(whole, blocks);
    std::vector<Range> pending{whole};
    pending.back().endBlock = blocks.size();
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();

        // 1. The longest run.
        int32_t lMaxBlockLength = 0, lCurBlockLength = 0;
        LineIndex ltMaxBlockStart = 0, ltCurBlockStart = 0;
        size_t maxBlock = r.firstBlock; // its index in `blocks`
        for (size_t b = r.firstBlock; byBlocks && b < r.endBlock; ++b) {
            const LineIndex p = ltLinePair[blocks[b].start];
            if (p < r.ltTopB || p > r.ltBottomB)
                continue;
            const int32_t length = blocks[b].length;
            if (length > lMaxBlockLength ||
                (length == lMaxBlockLength && distanceFromMiddle(r, blocks[b].start, length) <
                                                  distanceFromMiddle(r, ltMaxBlockStart, length))) {
                lMaxBlockLength = length;
                ltMaxBlockStart = blocks[b].start;
                maxBlock = b;
            }
        }
        for (LineIndex i = r.ltTopA; !byBlocks && i <= r.ltBottomA; ++i) {
            const LineIndex p = ltLinePair[i];
            if (p < r.ltTopB || p > r.ltBottomB)
                continue;
            if (i == r.ltTopA || usLineCol[i] != usLineCol[i - 1]) {
                lCurBlockLength = 1;
                ltCurBlockStart = i;
            } else {
                ++lCurBlockLength;
            }
            if (lCurBlockLength == lMaxBlockLength &&
                distanceFromMiddle(r, ltCurBlockStart, lCurBlockLength) <
                    distanceFromMiddle(r, ltMaxBlockStart, lCurBlockLength))
                ltMaxBlockStart = ltCurBlockStart;
            if (lCurBlockLength > lMaxBlockLength) {
                lMaxBlockLength = lCurBlockLength;
                ltMaxBlockStart = ltCurBlockStart;
            }
        }

        // 2. Place the run, then the parts before and after it.
        if (lMaxBlockLength > 0) {
            const LineIndex ltMaxBlockStop = ltMaxBlockStart + lMaxBlockLength - 1;
            for (LineIndex a = ltMaxBlockStart; a <= ltMaxBlockStop; ++a) {
                if (a > ltMaxBlockStart)
                    ltLinePrev[a] = a - 1;
                if (a < ltMaxBlockStop)
                    ltLineNext[a] = a + 1;
                usBackCol[a] = ROLE_BACK_MATCHED;
                usBackCol[ltLinePair[a]] = ROLE_BACK_MATCHED;
            }
            lNumLines[COMPOSITE] += lMaxBlockLength;
            pending.push_back({ltMaxBlockStop + 1, r.ltBottomA, ltLinePair[ltMaxBlockStop] + 1,
                               r.ltBottomB, ltMaxBlockStop, r.ltFolLine, maxBlock + 1, r.endBlock});
            pending.push_back({r.ltTopA, ltMaxBlockStart - 1, r.ltTopB,
                               ltLinePair[ltMaxBlockStart] - 1, r.ltPrecLine, ltMaxBlockStart,
                               r.firstBlock, maxBlock});
            continue;
        }

        // 3. No run: unique lines and moved blocks, each file's lines in their own order.
        LineIndex ltA = r.ltTopA, ltB = r.ltTopB, ltLast = r.ltPrecLine;
        auto inA = [&] { return ltA <= r.ltBottomA; };
        auto inB = [&] { return ltB <= r.ltBottomB; };
        while (inA() || inB()) {
            if (uoUserOptions.fInterleaveUniqueLines)
                while (inA() && inB() && !ltLinePair[ltA] && !ltLinePair[ltB]) {
                    Add(&ltA, &ltLast);
                    Add(&ltB, &ltLast);
                }
            while (inA() && !ltLinePair[ltA])
                Add(&ltA, &ltLast);
            while (inB() && !ltLinePair[ltB])
                Add(&ltB, &ltLast);
            if (inA()) {
                const int16_t role = usLineCol[ltA];
                while (inA() && usLineCol[ltA] == role)
                    Add(&ltA, &ltLast);
            }
            if (inB()) {
                const int16_t role = usLineCol[ltB];
                while (inB() && usLineCol[ltB] == role)
                    Add(&ltB, &ltLast);
            }
        }
        // 4. Close the range.
        ltLineNext[ltLast] = r.ltFolLine;
        ltLinePrev[r.ltFolLine] = ltLast;
    }
}

void MergeEngine::Add(LineIndex* pltIndex, LineIndex* pltPrecLine) {
    ltLinePrev[*pltIndex] = *pltPrecLine;
    ltLineNext[*pltPrecLine] = *pltIndex;
    *pltPrecLine = *pltIndex;
    *pltIndex += 1;
    lNumLines[COMPOSITE] += 1;
}

void MergeEngine::setCompositeChanged(bool changed) {
    TRACE_FUNCTION("MergeFrame::setCompositeChanged(bool)");
    fCompositeChanged = changed;
    titles[COMPOSITE] =
        TitleWithConflicts(changed ? compChangedTitle : compositeTitle, conflicts.left());
    showTitleLine();
}

bool MergeEngine::OverwriteComposite() {
    TRACE_FUNCTION("MergeFrame::OverwriteComposite()");
    if (!fCompositeChanged)
        return true;
    return ShowMessageBox({.owner = frameWindow(),
                           .title = LoadString(STR_WARNING),
                           .text = LoadString(STR_REBUILD_QUESTION),
                           .buttons = MsgButtons::YesNo,
                           .icon = MsgIcon::Warning,
                           .helpId = 0}) == MsgAnswer::Yes;
}
