// Ordering file A and file B into the composite list: every matched block once (by its A lines),
// every unmatched or moved line of either file at its own place.
#include "merge/composite/Conflicts.h"
#include "merge/composite/UndoHistory.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {
constexpr int STR_WARNING = 113;
constexpr int STR_REBUILD_QUESTION = 110;

// The matched blocks of the lines to place, in file A's order, with a tree of the longest block
// over every stretch of them. A block's length stays in the tree until the block is taken out:
// then it counts as 0.
class BlockTree {
  public:
    // The blocks among A lines ltTopA to ltBottomA paired with B lines ltTopB to ltBottomB: runs
    // of consecutive A lines of one foreground role paired with consecutive B lines.
    BlockTree(LineIndex ltTopA, LineIndex ltBottomA, LineIndex ltTopB, LineIndex ltBottomB) {
        // In one walk the lengths go to the front of the tree, then to its leaves.
        forEachBlockLine(ltTopA, ltBottomA, ltTopB, ltBottomB, [&](LineIndex i, bool first) {
            if (first) {
                starts.push_back(i);
                tree.push_back(0);
            }
            ++tree.back();
        });
        const size_t blocks = starts.size();
        leaves = std::bit_ceil(std::max<size_t>(blocks, 1));
        tree.resize(2 * leaves, 0);
        std::copy_backward(tree.begin(), tree.begin() + static_cast<std::ptrdiff_t>(blocks),
                           tree.begin() + static_cast<std::ptrdiff_t>(leaves + blocks));
        std::fill(tree.begin(), tree.begin() + static_cast<std::ptrdiff_t>(leaves), 0);
        for (size_t n = leaves - 1; n > 0; --n)
            tree[n] = std::max(tree[2 * n], tree[2 * n + 1]);
    }

    int32_t count() const { return static_cast<int32_t>(starts.size()); }
    LineIndex start(int32_t k) const { return starts[k]; }
    int32_t length(int32_t k) const { return tree[leaves + static_cast<size_t>(k)]; }

    void remove(int32_t k) {
        size_t n = leaves + static_cast<size_t>(k);
        tree[n] = 0;
        for (n /= 2; n > 0; n /= 2)
            tree[n] = std::max(tree[2 * n], tree[2 * n + 1]);
    }

    // The length of the longest block from block lo to block hi; 0 when there is none.
    int32_t longest(int32_t lo, int32_t hi) const {
        int32_t most = 0;
        size_t l = leaves + static_cast<size_t>(lo), h = leaves + static_cast<size_t>(hi) + 1;
        for (; l < h; l /= 2, h /= 2) {
            if (l & 1)
                most = std::max(most, tree[l++]);
            if (h & 1)
                most = std::max(most, tree[--h]);
        }
        return most;
    }

    // The first (or last) block from lo to hi at least `length` long (length > 0); -1 when
    // there is none. From the leaf of lo (or hi) up to the first node on its right (left) that
    // holds such a block, then down to that block: the searches of one range start near each
    // other, and most end after a few steps.
    int32_t first(int32_t lo, int32_t hi, int32_t length) const {
        if (lo > hi)
            return -1;
        size_t n = leaves + static_cast<size_t>(lo);
        while (tree[n] < length) {
            while (n > 1 && (n & 1) == 1)
                n /= 2;
            if (n == 1)
                return -1;
            ++n;
        }
        while (n < leaves)
            n = tree[2 * n] >= length ? 2 * n : 2 * n + 1;
        const auto k = static_cast<int32_t>(n - leaves);
        return k <= hi ? k : -1;
    }
    int32_t last(int32_t lo, int32_t hi, int32_t length) const {
        if (lo > hi)
            return -1;
        size_t n = leaves + static_cast<size_t>(hi);
        while (tree[n] < length) {
            while (n > 1 && (n & 1) == 0)
                n /= 2;
            if (n == 1)
                return -1;
            --n;
        }
        while (n < leaves)
            n = tree[2 * n + 1] >= length ? 2 * n + 1 : 2 * n;
        const auto k = static_cast<int32_t>(n - leaves);
        return k >= lo ? k : -1;
    }

    // The first block from lo to hi that starts at line lt or after it; hi + 1 when there is none.
    int32_t firstFrom(int32_t lo, int32_t hi, int64_t lt) const {
        auto it = std::partition_point(starts.begin() + lo, starts.begin() + hi + 1,
                                       [lt](LineIndex s) { return s < lt; });
        return static_cast<int32_t>(it - starts.begin());
    }

  private:
    // Calls line(i, first) for each A line i of a block, in order; `first` when i begins one.
    template <typename Line>
    static void forEachBlockLine(LineIndex ltTopA, LineIndex ltBottomA, LineIndex ltTopB,
                                 LineIndex ltBottomB, Line line) {
        LineIndex prevPair = -1; // partner of line i - 1 when it is in a block
        for (LineIndex i = ltTopA; i <= ltBottomA; ++i) {
            const LineIndex p = ltLinePair[i];
            if (p < ltTopB || p > ltBottomB) {
                prevPair = -1;
                continue;
            }
            line(i, prevPair < 0 || p != prevPair + 1 || usLineCol[i] != usLineCol[i - 1]);
            prevPair = p;
        }
    }

    std::vector<LineIndex> starts; // first A line of each block
    size_t leaves = 1;             // a power of two, at least the number of blocks
    std::vector<int32_t> tree;     // node n holds the longest of nodes 2n and 2n + 1; leaves last
};

// Lines ltTopA to ltBottomA of file A and ltTopB to ltBottomB of file B, to be placed after
// ltPrecLine and before ltFolLine; blocks lo to hi are the blocks among these A lines.
struct Range {
    LineIndex ltTopA, ltBottomA, ltTopB, ltBottomB, ltPrecLine, ltFolLine;
    int32_t lo, hi;

    // Whether block k (whose A lines are in the range) has its partners in the range too.
    bool holds(const BlockTree& blocks, int32_t k) const {
        const LineIndex p = ltLinePair[blocks.start(k)];
        return p >= ltTopB && p <= ltBottomB;
    }
};

// Distance of a run's middle from the middle of the range, in both files together (doubled).
int64_t distanceFromMiddle(const Range& r, LineIndex start, int32_t length) {
    int64_t inA = std::llabs(int64_t{r.ltTopA} + r.ltBottomA - length - 2 * int64_t{start});
    int64_t inB =
        std::llabs(int64_t{r.ltTopB} + r.ltBottomB - 2 * int64_t{ltLinePair[start]} - length);
    return inA + inB;
}

// Of the range's blocks `length` long (the longest there are), the one whose middle lies nearest
// the range's middle, in both files together; on equal distance the first in file A. Blocks whose
// partners lie outside the range are taken out of the tree on the way. -1 when none is left.
//
// The blocks are visited outwards from the range's middle in file A, nearest in A first: a block
// further out in A than the best distance found so far cannot be nearer in both files together,
// and neither can any block beyond it.
int32_t nearestToMiddle(const Range& r, BlockTree& blocks, int32_t length) {
    const int64_t middleA = int64_t{r.ltTopA} + r.ltBottomA - length; // twice a middle start
    auto inA = [&](int32_t k) { return std::llabs(middleA - 2 * int64_t{blocks.start(k)}); };
    const int32_t split = blocks.firstFrom(r.lo, r.hi, (middleA + 1) / 2);
    int32_t up = blocks.first(split, r.hi, length);
    int32_t down = split > r.lo ? blocks.last(r.lo, split - 1, length) : -1;
    int32_t best = -1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    while (up >= 0 || down >= 0) {
        const bool takeUp = down < 0 || (up >= 0 && inA(up) <= inA(down));
        const int32_t k = takeUp ? up : down;
        if (inA(k) > bestDistance)
            break;
        if (!r.holds(blocks, k)) {
            blocks.remove(k);
        } else {
            const int64_t distance = distanceFromMiddle(r, blocks.start(k), length);
            if (distance < bestDistance || (distance == bestDistance && k < best)) {
                best = k;
                bestDistance = distance;
            }
        }
        if (takeUp)
            up = k < r.hi ? blocks.first(k + 1, r.hi, length) : -1;
        else
            down = k > r.lo ? blocks.last(r.lo, k - 1, length) : -1;
    }
    return best;
}
} // namespace

// Places every line of the range between ltPrecLine and ltFolLine: the longest matched block
// whose partners lie inside the range (on equal length, the one nearest the middle, and of those
// the first), then the part before it and the part after it in the same way. A range without
// such a block holds only unique lines and moved blocks, which are appended in file order. The
// range's ends must not cut a matched block (whole files do not).
//
// Example: A = a b c d, B = c d a b. Blocks (a b) and (c d) tie; (a b) is placed. The part
// before it holds B's c d, the part after it A's c d: the composite is c d (B), a b, c d (A).
//
// Every part's A lines are a stretch of the blocks in file A's order, so a tree over the blocks
// built once finds each part's longest block without a walk over its lines. Blocks of the stretch
// whose partners fall outside the part (moved against the blocks placed so far) stay in the tree
// until a search meets them; then they are taken out for good: no later part can hold them.
//
// The ranges still to place are kept on a stack of our own rather than by recursion: nested
// blocks can be tens of thousands deep. The order in which independent ranges are placed does
// not change the result.
void MergeEngine::Composite(LineIndex ltTopA, LineIndex ltBottomA, LineIndex ltTopB,
                            LineIndex ltBottomB, LineIndex ltPrecLine, LineIndex ltFolLine,
                            bool linked) {
    TRACE_FUNCTION("MergeFrame::Composite(long,long,long,long,long,long)");
    // A new composite list: the history and the conflicts of the old one mean nothing for it.
    undoHistory.clear();
    conflicts.clear();
    BlockTree blocks(ltTopA, ltBottomA, ltTopB, ltBottomB);
    std::vector<Range> pending{
        {ltTopA, ltBottomA, ltTopB, ltBottomB, ltPrecLine, ltFolLine, 0, blocks.count() - 1}};
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();

        // 1. The longest block.
        int32_t found = -1;
        while (r.lo <= r.hi) {
            const int32_t length = blocks.longest(r.lo, r.hi);
            if (length == 0)
                break;
            found = nearestToMiddle(r, blocks, length);
            if (found >= 0)
                break;
        }

        // 2. Place the block, then the parts before and after it.
        if (found >= 0) {
            const LineIndex ltMaxBlockStart = blocks.start(found);
            const LineIndex ltMaxBlockStop = ltMaxBlockStart + blocks.length(found) - 1;
            for (LineIndex a = ltMaxBlockStart; a <= ltMaxBlockStop; ++a) {
                if (linked && a > ltMaxBlockStart)
                    ltLinePrev[a] = a - 1;
                if (linked && a < ltMaxBlockStop)
                    ltLineNext[a] = a + 1;
                usBackCol[a] = ROLE_BACK_MATCHED;
                usBackCol[ltLinePair[a]] = ROLE_BACK_MATCHED;
            }
            lNumLines[COMPOSITE] += blocks.length(found);
            pending.push_back({ltMaxBlockStop + 1, r.ltBottomA, ltLinePair[ltMaxBlockStop] + 1,
                               r.ltBottomB, ltMaxBlockStop, r.ltFolLine, found + 1, r.hi});
            pending.push_back({r.ltTopA, ltMaxBlockStart - 1, r.ltTopB,
                               ltLinePair[ltMaxBlockStart] - 1, r.ltPrecLine, ltMaxBlockStart, r.lo,
                               found - 1});
            continue;
        }

        // 3. No run: unique lines and moved blocks, each file's lines in their own order.
        if (!linked)
            continue;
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
