// Moving by blocks in a view of 10 rows. File A's blocks: rows 1-10 matched, 11-15 only in
// file A, 16-30 matched.
#include "FrameFixture.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/views/TextCanvas.h"

#include <QScrollBar>

namespace {
std::vector<std::string> numbered(const char* prefix, int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

std::string fileA() {
    auto lines = numbered("same ", 1, 10);
    for (auto& l : numbered("only a ", 11, 15))
        lines.push_back(l);
    for (auto& l : numbered("same ", 16, 30))
        lines.push_back(l);
    return Lines(lines);
}

std::string fileB() {
    auto lines = numbered("same ", 1, 10);
    for (auto& l : numbered("same ", 16, 30))
        lines.push_back(l);
    return Lines(lines);
}

struct Move {
    int command;
    LineIndex line; // the current line afterwards
    int32_t topRow; // the view's top row afterwards
};

struct NavigationCase {
    const char* name;
    std::vector<Move> moves;
};

class BlockNavigationTest : public FrameTest,
                            public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(BlockNavigationTest, CursorAndViewFollowTheBlocks) {
    open(fileA(), fileB(), 10);
    frame->command(MID_VIEW_FILEA);
    ASSERT_EQ(frame->textCanvas->numLinesPerPage, 10);
    int step = 0;
    for (const Move& move : GetParam().moves) {
        frame->command(move.command);
        frame->textCanvas->viewport()->repaint();
        EXPECT_EQ(currentLine(), move.line) << "move " << step;
        EXPECT_EQ(frame->textCanvas->verticalScrollBar()->value() / frame->textCanvas->charHeight +
                      1,
                  move.topRow)
            << "move " << step;
        EXPECT_EQ(lViewCursorRow, move.topRow + markerRow()) << "move " << step;
        EXPECT_EQ(ltViewTopLine, LineAtPosition(move.topRow)) << "move " << step;
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlockNavigationTest,
    ::testing::Values(
        // Next block off the page puts it half a page down; from inside the last block the view
        // goes to the last page with the cursor on its bottom row, and then nothing moves.
        NavigationCase{"NextToTheEnd",
                       {{MID_NEXT_BLOCK, 11, 6},
                        {MID_NEXT_BLOCK, 16, 11},
                        {MID_NEXT_BLOCK, 30, 21},
                        {MID_NEXT_BLOCK, 30, 21}}},
        NavigationCase{"EndThenStartWithinThePage",
                       {{MID_END_BLOCK, 10, 1}, {MID_START_BLOCK, 1, 1}}},
        // Previous block from the first line of a block lands on the start of the block before.
        NavigationCase{"PreviousFromBlockStarts",
                       {{MID_BOTTOM_OF_FILE, 30, 21},
                        {MID_START_BLOCK, 16, 11},
                        {MID_PREV_BLOCK, 11, 11},
                        {MID_PREV_BLOCK, 1, 1},
                        {MID_PREV_BLOCK, 1, 1}}},
        NavigationCase{"FirstAndLastLine",
                       {{MID_BOTTOM_OF_FILE, 30, 21},
                        {MID_TOP_OF_FILE, 1, 1},
                        {MID_END_BLOCK, 10, 1},
                        {MID_BOTTOM_OF_FILE, 30, 21}}},
        // Start of a block that begins at the first line, from below the page: back to the top.
        NavigationCase{"StartOfTheFirstBlockFromBelow",
                       {{MID_NEXT_BLOCK, 11, 6}, {MID_PREV_BLOCK, 1, 1}}}),
    [](const ::testing::TestParamInfo<NavigationCase>& p) { return std::string(p.param.name); });

// A file that fits the view, shorter than it or exactly as long: next block from the last block
// puts the cursor on the last line.
TEST_F(FrameTest, NextBlockInAFileThatFitsTheView) {
    for (int lines : {7, 10}) {
        SCOPED_TRACE(lines);
        open(Lines(numbered("x", 1, lines)), Lines(numbered("x", 2, lines)), 10);
        frame->command(MID_VIEW_FILEA);
        frame->command(MID_NEXT_BLOCK); // into the matched block
        frame->command(MID_NEXT_BLOCK); // past its end
        EXPECT_EQ(currentLine(), lines);
        EXPECT_EQ(lViewCursorRow, lines);
        frame->command(MID_VIEW_COMPOSITE);
        engine.ReleaseMemory();
    }
}

TEST_F(FrameTest, LastLineSkipsHiddenLines) {
    open(Lines(numbered("a", 1, 20)), Lines(numbered("a", 1, 20)), 10);
    uoUserOptions.fShowExcludedLines = 0;
    LineIndex lt = ltLinePrev[0];
    for (int i = 0; i < 3; ++i, lt = ltLinePrev[lt]) {
        fFlag[lt] |= FLAG_EXCLUDED;
        ++lExcluded;
    }
    frame->textCanvas->showFile(true);
    frame->command(MID_BOTTOM_OF_FILE);
    EXPECT_EQ(currentLine(), LineAtPosition(DisplayedLineCount()));
    EXPECT_FALSE(IsHiddenLine(currentLine()));
}

TEST_F(FrameTest, NothingDisplayedNothingMoves) {
    open("x\n", "y\n", 10);
    uoUserOptions.fShowExcludedLines = 0;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        fFlag[lt] |= FLAG_EXCLUDED;
        ++lExcluded;
    }
    frame->textCanvas->showFile(true);
    for (int id : {MID_NEXT_BLOCK, MID_PREV_BLOCK, MID_START_BLOCK, MID_END_BLOCK, MID_TOP_OF_FILE,
                   MID_BOTTOM_OF_FILE})
        frame->command(id);
    EXPECT_EQ(markerRow(), 0);
}
} // namespace
