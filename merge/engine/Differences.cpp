#include "merge/engine/Differences.h"

#include "merge/engine/ViewState.h"

namespace {
// A displayed line and its position, stepped through the file shown. RelLine does no bounds test
// in file A and file B, so the position is what stops a walk at either end (line 0).
struct Walk {
    LineIndex line;
    int32_t row;
    int32_t lineCount;
    bool (*belongs)(LineIndex);

    bool step(int32_t direction) {
        line = RelLine(line, direction);
        row += direction;
        if (row < 1 || row > lineCount)
            line = 0;
        return line != 0;
    }
    bool inDifference() const { return line != 0 && belongs(line); }
};
} // namespace

bool IsDifferenceLine(LineIndex lt) {
    return usBackCol[lt] != ROLE_BACK_MATCHED;
}

DifferencePlace FindDifference(LineIndex from, int32_t fromRow, int32_t lineCount,
                               int32_t direction, int32_t limit) {
    return FindRun(from, fromRow, lineCount, direction, limit, IsDifferenceLine);
}

DifferencePlace FindRun(LineIndex from, int32_t fromRow, int32_t lineCount, int32_t direction,
                        int32_t limit, bool (*belongs)(LineIndex)) {
    Walk walk{from, fromRow, lineCount, belongs};
    if (from == 0 || fromRow < 1 || fromRow > lineCount)
        return {};
    if (direction > 0) {
        // Out of the difference the line is in, then over the matched lines after it.
        while (walk.inDifference())
            walk.step(1);
        while (walk.line != 0 && !walk.inDifference())
            walk.step(1);
    } else {
        // Over the matched lines above, then up to the first line of the difference reached.
        walk.step(-1);
        while (walk.line != 0 && !walk.inDifference())
            walk.step(-1);
        for (Walk above = walk; above.step(-1) && above.inDifference();)
            walk = above;
    }
    if (walk.line == 0)
        return {};
    DifferencePlace place{walk.line, walk.row, 0};
    for (; walk.inDifference() && place.rows < limit; walk.step(1))
        ++place.rows;
    return place;
}
