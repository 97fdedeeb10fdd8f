// Taking and leaving the lines of the composite by a three-way merge plan (ThreeWay.h): a line
// that the merge holds stays included, one it replaced is excluded, and the lines of a chunk that
// both sides changed differently stay included as a conflict.
//
// The composite comes from the comparison of file A with file B, the plan from each side's
// comparison with the base. The two can disagree where lines repeat: file A's copy of a base line
// may be paired with another copy in file B. So the decisions are checked against the merge the
// plan describes: the texts of the included lines, in composite order, must be exactly the texts
// of the merge's lines outside its conflicts. A chunk where they are not becomes a conflict too,
// so that the user sees it rather than a merge that lost or doubled a line.
#pragma once
#include "merge/engine/ThreeWay.h"

#include <cstdint>
#include <vector>

// One composite line as the merge sees it: the line of file A and the line of file B it stands
// for, numbered within each file (0: none). A matched line stands for both, an added line for
// neither.
struct CompositeEntry {
    LineIndex a = 0;
    LineIndex b = 0;
};

enum class Decision : uint8_t { Include, Exclude, Conflict };

// The decision for each entry of `composite` (the composite list in order); `sameText` compares
// two lines' texts. Matched and added lines are always included. Chunks of `plan` whose merge the
// composite cannot show become conflicts (their outcome is changed in `plan`); should the
// composite disagree with the merge even then, every unmatched line becomes a conflict. Linear in
// the lines, plus the lines walked again after each place found wrong; at most some dozens of
// walks in all, then every changed chunk is made a conflict at once.
std::vector<Decision> DecideComposite(MergePlan& plan, const std::vector<CompositeEntry>& composite,
                                      const SameLineText& sameText);

// The decisions for `composite` by the merge of file A and file B with their base: PlanMerge and
// DecideComposite, until no conflict hides behind a matched line. A line of file A matched with a
// line of file B stands for both; when the two stand at different places of the merge and one of
// them is inside a conflict, the composite shows that line once, at one place, and the conflict
// may show nothing at all (both sides moved a block to different places, and the comparison of the
// two sides matched the block and saw the lines between its two places moved). So the base lines
// from the one place to the other stop being kept by either side, and the merge is planned again:
// the conflict then holds both places, and the lines between them, which the composite has twice,
// are its lines. Linear in the lines per round; after some rounds such a matched line is a
// conflict itself.
std::vector<Decision> DecideWithBase(BaseAlignment& alignA, BaseAlignment& alignB,
                                     const std::vector<CompositeEntry>& composite,
                                     const SameLineText& sameText);
