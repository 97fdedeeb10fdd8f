// The differences of the file shown: runs of consecutive displayed lines none of which is
// matched. A difference holds unique and moved lines of either file, so in the composite a
// changed line's version from file A and its version from file B make one difference; matched
// and added lines separate differences, hidden lines neither belong to one nor separate two.
#pragma once
#include "merge/engine/LineTables.h"

#include <cstdint>

// True when line `lt` belongs to a difference: its background is file A's or file B's.
bool IsDifferenceLine(LineIndex lt);

// Where a difference stands in the file shown.
struct DifferencePlace {
    LineIndex line = 0; // its first line; 0 when there is no difference that way
    int32_t row = 0;    // the displayed position of that line
    int32_t rows = 0;   // its length in displayed lines, counted up to the caller's limit
    bool operator==(const DifferencePlace&) const = default;
};

// The difference whose first line is the nearest after (direction > 0) or before (direction < 0)
// line `from`, which stands at displayed position `fromRow` of the `lineCount` displayed lines of
// the file shown. Previous from inside a difference is the start of that difference. The length
// is counted up to `limit` lines: a caller that only asks whether the difference fits a page
// walks no further than the page. Costs the lines walked, never the whole file's.
//
// Example, rows of the composite: 1 m, 2 a, 3 b, 4 m, 5 a, 6 m (m matched, a and b unique lines of
// file A and file B). From row 1, next is row 2 (2 rows); from row 3, next is row 5 (1 row), and
// previous is row 2; from row 5 there is no next, from row 2 no previous.
DifferencePlace FindDifference(LineIndex from, int32_t fromRow, int32_t lineCount,
                               int32_t direction, int32_t limit);

// The same for the runs of displayed lines for which `belongs` is true (the lines of open
// conflicts, for example) in place of differences.
DifferencePlace FindRun(LineIndex from, int32_t fromRow, int32_t lineCount, int32_t direction,
                        int32_t limit, bool (*belongs)(LineIndex));
