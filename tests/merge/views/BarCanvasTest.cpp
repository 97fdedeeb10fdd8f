// The difference bar's blocks, joining lines and visible-range markers.
#include "ViewsFixture.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

#include <QImage>

namespace {
using Graphic = BarCanvas::Graphic;

class BarCanvasTest : public ViewsTest {
  protected:
    BarCanvas& bar() { return host->barCanvas; }
    int H() { return bar().height(); }
    // Rectangle of lines t ... b (within their file) in file A's or file B's column.
    Graphic block(bool inA, int t, int b, ColourCode colour) {
        const auto [x1, x2] = inA ? std::pair(bar().leftBarLeft, bar().leftBarRight)
                                  : std::pair(bar().rightBarLeft, bar().rightBarRight);
        return {Graphic::Rectangle,       static_cast<int32_t>(x1), (t - 1) * H() / lMaxLines,
                static_cast<int32_t>(x2), b * H() / lMaxLines + 1,  colour};
    }
    Graphic join(const Graphic& a, const Graphic& b, ColourCode colour) {
        return {Graphic::Line, a.x2, (a.y1 + a.y2 + 1) / 2, b.x1, (b.y1 + b.y2 + 1) / 2, colour};
    }
    std::vector<Graphic> lines() {
        std::vector<Graphic> found;
        for (const Graphic& g : bar().graphics())
            if (g.kind == Graphic::Line)
                found.push_back(g);
        return found;
    }
};

TEST_F(BarCanvasTest, IdenticalFilesAreOneBlockJoinedAcross) {
    show(Numbered("l", 10), Numbered("l", 10), COMPOSITE, 5);
    const ColourCode colour = uoUserOptions.lColour[0];
    const Graphic a = block(true, 1, 10, colour);
    const Graphic b = block(false, 1, 10, colour);
    EXPECT_EQ(bar().graphics(), (std::vector<Graphic>{a, b, join(a, b, colour)}));
    EXPECT_EQ(a.y1, 0);
    EXPECT_EQ(a.y2, H() + 1);
}

TEST_F(BarCanvasTest, BlockMovedToTheEndGivesCrossingLines) {
    show(Numbered("f", 10) + Numbered("r", 10), Numbered("r", 10) + Numbered("f", 10), COMPOSITE,
         5);
    const std::vector<Graphic> joins = lines();
    ASSERT_EQ(joins.size(), 2u);
    // The first block of A (f) goes down to B's lower half, the second (r) up to its upper half.
    EXPECT_LT(joins[0].y1, joins[0].y2);
    EXPECT_GT(joins[1].y1, joins[1].y2);
}

TEST_F(BarCanvasTest, ShorterFileCoversPartOfTheBar) {
    show(Numbered("c", 10) + Numbered("u", 10), Numbered("c", 10), COMPOSITE, 5);
    const ColourCode matched = uoUserOptions.lColour[0];
    const ColourCode uniqueA = uoUserOptions.lColour[ROLE_BACK_A];
    const Graphic a = block(true, 1, 10, matched);
    const Graphic b = block(false, 1, 10, matched);
    EXPECT_EQ(bar().graphics(),
              (std::vector<Graphic>{a, b, join(a, b, matched), block(true, 11, 20, uniqueA)}));
    EXPECT_EQ(b.y2, H() / 2 + 1);
}

TEST_F(BarCanvasTest, UnmatchedRunsStopAtTheEndOfFileA) {
    show(Lines({"s", "a1", "a2"}), Lines({"b1", "b2", "s"}), COMPOSITE, 5);
    const std::vector<Graphic>& all = bar().graphics();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3], block(true, 2, 3, uoUserOptions.lColour[ROLE_BACK_A]));
    EXPECT_EQ(all[4], block(false, 1, 2, uoUserOptions.lColour[ROLE_BACK_B]));
}

TEST_F(BarCanvasTest, BlocksFollowTheBarsHeight) {
    show(Numbered("l", 10), Numbered("l", 10), COMPOSITE, 5);
    bar().resize(bar().width(), 3 * H());
    EXPECT_EQ(bar().graphics().front().y2, H() + 1);
}

// A: a1 s1 s2; B: b1 s1 s2 b2; the composite shows a1, b1, s1, s2, b2. With two rows the view
// marks displayed positions 1 to 3.
TEST_F(BarCanvasTest, MarkersShowTheLinesInViewOfEachFile) {
    struct Case {
        FileNumber shown;
        std::vector<std::pair<bool, std::pair<int, int>>> marked; // left strip?, lines
    } cases[] = {
        {FILE_A, {{true, {1, 3}}}},
        {FILE_B, {{false, {1, 3}}}},
        {COMPOSITE, {{true, {1, 2}}, {false, {1, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        show(Lines({"a1", "s1", "s2"}), Lines({"b1", "s1", "s2", "b2"}), c.shown, 2);
        std::vector<Graphic> expected;
        for (const auto& [left, range] : c.marked) {
            const auto x1 =
                static_cast<int32_t>(left ? bar().leftCursorLeft : bar().rightCursorLeft);
            const auto x2 =
                static_cast<int32_t>(left ? bar().leftCursorRight : bar().rightCursorRight);
            // Rows from the first line's top to the next line's top, that one excluded.
            expected.push_back({Graphic::Rectangle, x1, (range.first - 1) * H() / 4, x2,
                                range.second * H() / 4, COLOUR_BLACK});
        }
        EXPECT_EQ(bar().markers(), expected);
        // As painted: the range's first and last rows in black, the rows round it not.
        const QImage painted = bar().grab().toImage();
        const QRgb black = qRgb(0, 0, 0);
        for (const Graphic& g : expected) {
            const int x = (g.x1 + g.x2) / 2;
            EXPECT_EQ(painted.pixel(x, g.y1), black);
            EXPECT_EQ(painted.pixel(x, g.y2 - 1), black);
            if (g.y1 > 0) {
                EXPECT_NE(painted.pixel(x, g.y1 - 1), black);
            }
            if (g.y2 < H()) {
                EXPECT_NE(painted.pixel(x, g.y2), black);
            }
        }
    }
}

// More lines than pixel rows: 1,000 lines a file in a bar 100 pixels high, ten lines a row. Rows
// with a changed line are marked on the outer half of each column and keep the matched colour
// on the other half; rows where most lines differ take the file's colour whole. Blocks shorter
// than a row are not joined.
TEST_F(BarCanvasTest, ManyLinesARowStayReadable) {
    std::vector<std::string> a, b;
    for (int i = 1; i <= 1000; ++i) {
        a.push_back("l" + std::to_string(i));
        // Lines 1-500: every 20th changed; 501-1000: every other one.
        const bool changed = i <= 500 ? i % 20 == 0 : i % 2 == 0;
        b.push_back((changed ? "b" : "l") + std::to_string(i));
    }
    show(Lines(a), Lines(b), COMPOSITE, 5);
    bar().resize(bar().width(), 100);
    ASSERT_EQ(H(), 100);
    const ColourCode ownA = uoUserOptions.lColour[ROLE_BACK_A];
    const ColourCode ownB = uoUserOptions.lColour[ROLE_BACK_B];
    const int32_t middleA = static_cast<int32_t>(bar().leftBarLeft + bar().leftBarRight) / 2;
    const int32_t middleB = static_cast<int32_t>(bar().rightBarLeft + bar().rightBarRight) / 2;
    // Row y of each column, full width and marked halves.
    auto at = [&](int32_t x1, int32_t x2, int y) {
        std::vector<ColourCode> found;
        for (const Graphic& g : bar().graphics())
            if (g.kind == Graphic::Rectangle && g.x1 == x1 && g.x2 == x2 && g.y1 <= y && y < g.y2)
                found.push_back(g.colour);
        return found;
    };
    const auto leftA = static_cast<int32_t>(bar().leftBarLeft);
    const auto rightA = static_cast<int32_t>(bar().leftBarRight);
    const auto leftB = static_cast<int32_t>(bar().rightBarLeft);
    const auto rightB = static_cast<int32_t>(bar().rightBarRight);
    // Row 1 holds lines 11-20, line 20 changed; row 0 none.
    EXPECT_TRUE(at(leftA, middleA, 0).empty());
    EXPECT_EQ(at(leftA, middleA, 1), std::vector<ColourCode>{ownA});
    EXPECT_EQ(at(middleB, rightB, 1), std::vector<ColourCode>{ownB});
    EXPECT_NE(at(leftA, rightA, 1), std::vector<ColourCode>{ownA});
    // Rows 50-99: half of their lines changed.
    EXPECT_EQ(at(leftA, rightA, 75), std::vector<ColourCode>{ownA});
    EXPECT_EQ(at(leftB, rightB, 75), std::vector<ColourCode>{ownB});
    EXPECT_TRUE(at(leftA, middleA, 75).empty());
    // Blocks of 19 lines (two rows) are joined; blocks of one line are not.
    int joins = 0;
    for (const Graphic& g : bar().graphics())
        joins += g.kind == Graphic::Line;
    EXPECT_EQ(joins, 25);
}

// A file with no lines leaves its column empty; the other file's column, drawn by pixel rows,
// keeps its own colour: file B's lines are file B's even when they begin at index 1.
TEST_F(BarCanvasTest, ManyLinesARowAgainstAFileWithNoLines) {
    for (const bool emptyA : {true, false}) {
        show(emptyA ? "" : Numbered("l", 1000), emptyA ? Numbered("l", 1000) : "", COMPOSITE, 5);
        bar().resize(bar().width(), 100);
        ASSERT_EQ(H(), 100);
        const ColourCode own = uoUserOptions.lColour[emptyA ? ROLE_BACK_B : ROLE_BACK_A];
        const int32_t x1 = static_cast<int32_t>(emptyA ? bar().rightBarLeft : bar().leftBarLeft);
        const int32_t x2 = static_cast<int32_t>(emptyA ? bar().rightBarRight : bar().leftBarRight);
        EXPECT_EQ(bar().graphics(),
                  (std::vector<Graphic>{{Graphic::Rectangle, x1, 0, x2, 100, own}}))
            << (emptyA ? "file A empty" : "file B empty");
    }
}

// Pointing at row y of the bar gives a line drawn on that row, and the top and bottom rows give
// the first and the last line, also when a row stands for many lines (the top row of 1,000 lines
// on 100 pixels holds lines 1-10: the first is what the user reaches for there).
TEST_F(BarCanvasTest, EveryRowPointsAtOneOfItsLinesAndTheEndRowsAtTheEnds) {
    show(Numbered("l", 10), Numbered("l", 10), COMPOSITE, 5);
    const struct {
        int32_t lines;
        int height;
    } cases[] = {{3, 100},    {100, 100},     {101, 100},
                 {1000, 100}, {1000000, 332}, {INT32_MAX - 1, 997}};
    for (const auto& c : cases) {
        lMaxLines = c.lines;
        bar().resize(bar().width(), c.height);
        ASSERT_EQ(H(), c.height);
        const int64_t L = c.lines;
        EXPECT_EQ(bar().lineNumberAt(0), 1) << L;
        EXPECT_EQ(bar().lineNumberAt(c.height - 1), c.lines) << L;
        for (int y = 0; y < c.height; ++y) {
            const int64_t k = bar().lineNumberAt(y);
            const int64_t top = (k - 1) * c.height / L;
            const int64_t end = std::max(top + 1, k * c.height / L);
            ASSERT_TRUE(top <= y && y < end) << L << " lines, row " << y << ": line " << k;
        }
    }
}

TEST_F(BarCanvasTest, NothingWithoutValidTables) {
    show(Numbered("l", 10), Numbered("l", 10), COMPOSITE, 5);
    fTablesValid = false;
    bar().update();
    host->paint();
    EXPECT_TRUE(bar().graphics().empty());
    EXPECT_TRUE(bar().markers().empty());
}
} // namespace
