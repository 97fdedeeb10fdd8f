/*
 * Tests the row marker of a column: moves are relative, resets absolute, and both keep the row
 * between 0 and bottomLine. The row is checked in the column's fields and in the marker's
 * geometry, whose top is row times charHeight.
 */
#include "merge/views/CursorCanvas.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* name;
    int32_t bottomLine;
    int32_t startRow;
    bool reset; // resetCursor(arg) instead of moveCursor(arg)
    int32_t arg;
    int32_t row;
    bool result; // of moveCursor
};

TEST(CursorCanvasTest, MarkerStaysWithinZeroAndBottomLine) {
    // A move that is cut short still goes as far as it can but returns false: from row 2, three
    // down with bottomLine 4 ends on row 4. With bottomLine -1 the row stays 0.
    const Case cases[] = {
        {"up on row 0", 4, 0, false, -1, 0, false},
        {"down past the last usable row", 4, 2, false, 3, 4, false},
        {"down onto the last usable row", 4, 2, false, 2, 4, true},
        {"up by two", 4, 3, false, -2, 1, true},
        {"reset beyond the last usable row", 4, 0, true, 9, 4, true},
        {"reset to a row in range", 4, 3, true, 1, 1, true},
        {"nothing displayed", -1, 0, false, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorCanvas column;
        column.resize(20, 200);
        column.charHeight = 10;
        column.bottomLine = c.bottomLine;
        column.resetCursor(c.startRow);
        // Stays true for resets, which is why their cases expect true.
        bool result = true;
        if (c.reset)
            column.resetCursor(c.arg);
        else
            result = column.moveCursor(c.arg);
        EXPECT_EQ(column.totalIncrement, c.row);
        EXPECT_EQ(column.cursorLine, c.row);
        EXPECT_EQ(column.newCursorLine, c.row);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(column.cursor->geometry(), QRect(0, c.row * 10, 20, 10));
    }
}

TEST(CursorCanvasTest, MoveByZeroAppliesANewRowHeight) {
    CursorCanvas column;
    column.resize(20, 200);
    column.charHeight = 10;
    column.bottomLine = 9;
    column.resetCursor(3);
    column.charHeight = 16;
    // The row stays 3, but the marker is placed again with the new height: 3 * 16 = 48.
    EXPECT_TRUE(column.moveCursor(0));
    EXPECT_EQ(column.cursor->geometry(), QRect(0, 48, 20, 16));
}
} // namespace
