// The three-way merge of file A and file B against their common ancestor, the base, as plain
// values: no tables, no window.
//
// Each side is aligned with the base by the ordinary comparison (BaseComparison.h): a side line
// that the comparison places where the base has it "keeps" that base line. Base lines that both
// sides keep are stable; between two neighbouring stable lines lies a chunk, the base lines there
// and each side's lines there. A chunk that only one side changed takes that side's lines; one that
// both sides changed into the same lines takes them once; one that both changed differently is a
// conflict. Two changes touch (and conflict) unless a stable line stands between them, so a change
// of base line 5 on one side and of base line 6 on the other is one conflict.
//
// A block that one side moved needs no rule of its own: that side keeps none of its base lines at
// the old place and has new lines at the new place, so the old place takes the mover's (empty)
// lines and the new place the mover's copy, while the other side left both places as they were.
// When the other side moved the block too, or deleted it, the chunks alone would take it twice or
// lose the deletion: SeparateCrossedMoves makes those places conflicts.
//
// Example (base line numbers in brackets): base p q r s, A = p Q r s (changed q), B = p q r S
// (changed s). Stable: p, r. Chunks: [q] with A: Q, B: q -> take A; [s] with A: s, B: S -> take B.
// The merge is p Q r S.
#pragma once
#include "merge/engine/LineTables.h"

#include <cstdint>
#include <functional>
#include <vector>

// One side's alignment with the base, in line numbers counted from 1 within each file (0: none).
// Kept pairs never cross: a later side line keeps a later base line.
struct BaseAlignment {
    std::vector<LineIndex> baseOfSide; // [1..side lines]: the base line the side line keeps
    std::vector<LineIndex> sideOfBase; // [1..base lines]: the side line that keeps the base line
    // [1..side lines]: the base line that a side line moved elsewhere is a copy of, else 0 (empty
    // when the side moved nothing).
    std::vector<LineIndex> movedFrom;
    // [1..side lines]: a moved line whose text is once in the base and once in the side (empty
    // with movedFrom).
    std::vector<uint8_t> movedUnique;
    // [1..side lines]: the line's chunk is a conflict whatever else it holds (empty when none is).
    std::vector<uint8_t> mustConflict;
};

// What a chunk's merge holds.
enum class ChunkOutcome : uint8_t {
    TakeA,    // only file A changed it: file A's lines
    TakeB,    // only file B changed it: file B's lines
    Same,     // both changed it into the same lines: file A's lines stand for both
    Conflict, // both changed it differently: the user decides
};

// Base lines [baseFirst, baseEnd), file A's lines [aFirst, aEnd) and file B's [bFirst, bEnd) that
// lie between two neighbouring stable lines, numbered within each file.
struct MergeChunk {
    LineIndex baseFirst, baseEnd;
    LineIndex aFirst, aEnd;
    LineIndex bFirst, bEnd;
    ChunkOutcome outcome;
};

struct MergePlan {
    std::vector<MergeChunk> chunks;    // in base order
    std::vector<int32_t> chunkOfA;     // [1..A lines]: index of the line's chunk, -1 when stable
    std::vector<int32_t> chunkOfB;     // [1..B lines]: the same for file B
    std::vector<LineIndex> stableOfA;  // [1..A lines]: the stable base line it keeps, else 0
    std::vector<LineIndex> stableOfB;  // [1..B lines]: the same for file B
    std::vector<int32_t> chunksBefore; // [1..base lines + 1]: chunks wholly before that line
};

// A line of file A or of file B, by its number within that file.
struct SideLine {
    FileNumber side;
    LineIndex n;
};

// Equality of two lines' texts for the merge (the decisions compare bytes: a carriage return or a
// blank that the comparison does not count still makes two lines differ).
using SameLineText = std::function<bool(SideLine x, SideLine y)>;

// Moves that the chunks alone would merge wrongly, made conflicts: a block that both sides moved
// to different places (the chunks would take it twice, once at each side's new place), and a block
// one side moved that the other deleted or changed (the chunks would take the move and lose the
// deletion). The moved copies are marked `mustConflict`. The second rule holds for lines whose text
// is once in the base and the side only: a repeated line that the pairing places elsewhere, next
// to the other side's deletion of another copy, is no move. Linear.
//
// Example: base a m b c d, A = m a b c d (m moved up), B = a b c d m (m moved down): both copies
// of m are conflicts, where the chunks would give m a b c d m.
void SeparateCrossedMoves(BaseAlignment& alignA, BaseAlignment& alignB);

// The chunks of the merge of file A and file B from each side's alignment with the same base (the
// sizes of the alignments give the line counts). Linear in the lines.
MergePlan PlanMerge(const BaseAlignment& alignA, const BaseAlignment& alignB,
                    const SameLineText& sameText);
