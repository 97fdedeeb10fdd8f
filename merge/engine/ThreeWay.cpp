#include "merge/engine/ThreeWay.h"

namespace {
LineIndex lastLine(const std::vector<LineIndex>& numbered) {
    return numbered.empty() ? 0 : static_cast<LineIndex>(numbered.size()) - 1;
}

// True when the side's lines [first, end) differ from the chunk's base lines: another count, or a
// line that keeps no base line. Kept pairs do not cross, so the same count of kept lines keeps
// exactly the chunk's base lines, in order.
bool changed(const BaseAlignment& align, LineIndex first, LineIndex end, const MergeChunk& chunk) {
    if (end - first != chunk.baseEnd - chunk.baseFirst)
        return true;
    for (LineIndex s = first; s < end; ++s)
        if (align.baseOfSide[s] == 0)
            return true;
    return false;
}

bool mustConflict(const BaseAlignment& align, LineIndex first, LineIndex end) {
    if (align.mustConflict.empty())
        return false;
    for (LineIndex s = first; s < end; ++s)
        if (align.mustConflict[s])
            return true;
    return false;
}

// For each base line, the side's moved copy of it (0: none), and for each side line, the base line
// that its nearest kept line before it keeps (0 before the first).
struct MovedCopies {
    std::vector<LineIndex> copyOfBase;
    std::vector<LineIndex> keptBefore;
};

MovedCopies movedCopies(const BaseAlignment& align, LineIndex nBase) {
    MovedCopies moved;
    moved.copyOfBase.assign(static_cast<size_t>(nBase) + 1, 0);
    moved.keptBefore.assign(align.baseOfSide.size(), 0);
    LineIndex before = 0;
    for (LineIndex s = 1; s <= lastLine(align.baseOfSide); ++s) {
        moved.keptBefore[s] = before;
        if (align.baseOfSide[s] != 0)
            before = align.baseOfSide[s];
        else if (!align.movedFrom.empty() && align.movedFrom[s] != 0)
            moved.copyOfBase[align.movedFrom[s]] = s;
    }
    return moved;
}

void markConflict(BaseAlignment& align, LineIndex s) {
    if (align.mustConflict.empty())
        align.mustConflict.assign(align.baseOfSide.size(), 0);
    align.mustConflict[s] = 1;
}

bool sameLines(const MergeChunk& chunk, const SameLineText& sameText) {
    if (chunk.aEnd - chunk.aFirst != chunk.bEnd - chunk.bFirst)
        return false;
    for (LineIndex i = 0; chunk.aFirst + i < chunk.aEnd; ++i)
        if (!sameText({FILE_A, chunk.aFirst + i}, {FILE_B, chunk.bFirst + i}))
            return false;
    return true;
}
} // namespace

void SeparateCrossedMoves(BaseAlignment& alignA, BaseAlignment& alignB) {
    if (alignA.movedFrom.empty() && alignB.movedFrom.empty())
        return;
    const LineIndex nBase = lastLine(alignA.sideOfBase);
    const MovedCopies movedA = movedCopies(alignA, nBase);
    const MovedCopies movedB = movedCopies(alignB, nBase);
    for (LineIndex k = 1; k <= nBase; ++k) {
        const LineIndex sA = movedA.copyOfBase[k], sB = movedB.copyOfBase[k];
        if (sA != 0 && sB != 0) {
            // Both moved it: to one place (after the same kept line) is the same change.
            if (movedA.keptBefore[sA] != movedB.keptBefore[sB]) {
                markConflict(alignA, sA);
                markConflict(alignB, sB);
            }
        } else if (sA != 0 && alignB.sideOfBase[k] == 0 && alignA.movedUnique[sA]) {
            markConflict(alignA, sA); // moved by file A, neither kept nor moved by file B
        } else if (sB != 0 && alignA.sideOfBase[k] == 0 && alignB.movedUnique[sB]) {
            markConflict(alignB, sB);
        }
    }
}

MergePlan PlanMerge(const BaseAlignment& alignA, const BaseAlignment& alignB,
                    const SameLineText& sameText) {
    const LineIndex nA = lastLine(alignA.baseOfSide);
    const LineIndex nB = lastLine(alignB.baseOfSide);
    const LineIndex nBase = lastLine(alignA.sideOfBase);
    MergePlan plan;
    plan.chunkOfA.assign(static_cast<size_t>(nA) + 1, -1);
    plan.chunkOfB.assign(static_cast<size_t>(nB) + 1, -1);
    plan.stableOfA.assign(static_cast<size_t>(nA) + 1, 0);
    plan.stableOfB.assign(static_cast<size_t>(nB) + 1, 0);
    plan.chunksBefore.assign(static_cast<size_t>(nBase) + 2, 0);

    // The last stable line and the lines that keep it; 0 before the first.
    LineIndex k0 = 0, a0 = 0, b0 = 0;
    // Closes the chunk between the last stable line and base line k, kept by A line a and B line b
    // (one past the end of each file for the end of the files).
    auto closeChunk = [&](LineIndex k, LineIndex a, LineIndex b) {
        MergeChunk chunk{k0 + 1, k, a0 + 1, a, b0 + 1, b, ChunkOutcome::TakeA};
        if (chunk.baseFirst == k && chunk.aFirst == a && chunk.bFirst == b)
            return;
        const bool changedA = changed(alignA, chunk.aFirst, chunk.aEnd, chunk);
        const bool changedB = changed(alignB, chunk.bFirst, chunk.bEnd, chunk);
        if (mustConflict(alignA, chunk.aFirst, chunk.aEnd) ||
            mustConflict(alignB, chunk.bFirst, chunk.bEnd))
            chunk.outcome = ChunkOutcome::Conflict;
        else if (changedA && changedB)
            chunk.outcome =
                sameLines(chunk, sameText) ? ChunkOutcome::Same : ChunkOutcome::Conflict;
        else
            chunk.outcome = changedA ? ChunkOutcome::TakeA : ChunkOutcome::TakeB;
        const auto index = static_cast<int32_t>(plan.chunks.size());
        for (LineIndex s = chunk.aFirst; s < chunk.aEnd; ++s)
            plan.chunkOfA[s] = index;
        for (LineIndex s = chunk.bFirst; s < chunk.bEnd; ++s)
            plan.chunkOfB[s] = index;
        plan.chunks.push_back(chunk);
    };
    for (LineIndex k = 1; k <= nBase; ++k) {
        plan.chunksBefore[k] = static_cast<int32_t>(plan.chunks.size());
        const LineIndex a = alignA.sideOfBase[k];
        const LineIndex b = alignB.sideOfBase[k];
        if (a == 0 || b == 0)
            continue;
        closeChunk(k, a, b);
        plan.chunksBefore[k] = static_cast<int32_t>(plan.chunks.size());
        plan.stableOfA[a] = plan.stableOfB[b] = k;
        k0 = k;
        a0 = a;
        b0 = b;
    }
    closeChunk(nBase + 1, nA + 1, nB + 1);
    plan.chunksBefore[nBase + 1] = static_cast<int32_t>(plan.chunks.size());
    return plan;
}
