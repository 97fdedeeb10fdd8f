// Include, exclude, toggle and mark on built tables: which lines change, the counters, the edited
// title, and the view state left for the frame when lines disappear.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/composite/NewLines.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"

#include <algorithm>

namespace {
// Runs exclude, include, toggle and mark commands on small composites built from two in-memory
// files, then compares the flagged lines, counters and title with what is expected. The fixture
// finds lines by their text, so the tests never depend on index values. The engine keeps its state
// in globals such as fFlag, lExcluded and fCompositeChanged, so a test has to build first, set the
// view options next and only then give a command. One table-driven test covers the include and
// exclude commands; the shorter ones after it cover marking and the case of no current line.
class ShapingTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        titles[COMPOSITE] = "Composite";
    }
    // The composite line with text `text` (the first one).
    static LineIndex line(const std::string& text) {
        // Returns 0 when no line has this text, the same index that stands for "no current line"
        // in the last test. A misspelled text in a test therefore does not fail here; it turns the
        // command into one without a line.
        const std::vector<LineIndex> order = compositeOrder();
        auto it = std::find_if(order.begin(), order.end(),
                               [&](LineIndex lt) { return lineText(lt) == text; });
        return it == order.end() ? 0 : *it;
    }
    // Walks the whole composite, hidden lines included, and gives the texts in composite order, so
    // expected lists must be written in that order too.
    static std::vector<std::string> withFlag(uint8_t flag) {
        std::vector<std::string> texts;
        for (LineIndex lt : compositeOrder())
            if (fFlag[lt] & flag)
                texts.push_back(lineText(lt));
        return texts;
    }
    // The command as the frame gives it: on the current line, the view at the first line.
    void shape(const std::string& current, int cmd, Scope scope) {
        // Set afresh before each command, because an earlier command may have hidden the line that
        // was first.
        ltViewTopLine = FirstDisplayedLine();
        engine.IncludeExclude(line(current), cmd, scope);
    }
};

// A change made before the command: lines added after "x", line "y" edited, or lines added and
// the composite saved.
enum class Earlier { Nothing, AddLines, EditLine, Save };

// One command with the state before and after it. `excludedAfter` is compared as an ordered list,
// so it follows composite order; `earlier` comes last so that most cases can leave it out.
struct ShapeCase {
    const char* name;
    std::vector<std::string> a, b;
    bool showExcluded;
    std::vector<std::string> excludedBefore;
    std::string current;
    int cmd;
    Scope scope;
    std::vector<std::string> excludedAfter;
    Earlier earlier = Earlier::Nothing;
};

TEST_F(ShapingTest, IncludeExcludeAndToggleChangeTheLinesTheyReach) {
    // Merged with the lists below, this gives b1, x, a1, m, a2, a3, b2, y, b3: x, m and y are
    // matched, and lines only in A come before lines only in B within a gap. That is why the block
    // around a3 is a2 and a3 and stops at b2.
    const std::vector<std::string> a = {"x", "a1", "m", "a2", "a3", "y"};
    const std::vector<std::string> b = {"b1", "x", "m", "b2", "y", "b3"};
    const ShapeCase cases[] = {
        {"exclude block on a matched line between A-only lines",
         {"u1", "m", "u2"},
         {"m"},
         true,
         {},
         "m",
         MID_EXCLUDE_BLOCK,
         SCOPE_BLOCK,
         {"m"}},
        {"exclude block from its middle reaches up and down",
         a,
         b,
         true,
         {},
         "a3",
         MID_EXCLUDE_BLOCK,
         SCOPE_BLOCK,
         {"a2", "a3"}},
        {"exclude line", a, b, true, {}, "a2", MID_EXCLUDE_LINE, SCOPE_LINE, {"a2"}},
        {"toggle block on a partly excluded block excludes all of it",
         {"x", "a1", "a2", "a3", "y"},
         {"x", "y"},
         true,
         {"a1", "a3"},
         "a2",
         MID_TOGGLE_BLOCK,
         SCOPE_BLOCK,
         {"a1", "a2", "a3"}},
        {"toggle line on an excluded line includes it",
         a,
         b,
         true,
         {"a2", "a3"},
         "a3",
         MID_TOGGLE_LINE,
         SCOPE_LINE,
         {"a2"}},
        {"include block with excluded lines shown",
         a,
         b,
         true,
         {"a2", "a3", "b2"},
         "a2",
         MID_INCLUDE_BLOCK,
         SCOPE_BLOCK,
         {"b2"}},
        {"exclude file B wherever its lines stand",
         a,
         b,
         true,
         {},
         "x",
         MID_EXCLUDE_FILEB,
         SCOPE_FILE,
         {"b1", "b2", "b3"}},
        {"exclude file A from a line of file B",
         a,
         b,
         true,
         {},
         "b3",
         MID_EXCLUDE_FILEA,
         SCOPE_FILE,
         {"a1", "a2", "a3"}},
        {"include file A reaches hidden lines",
         a,
         b,
         false,
         {"a1", "a3", "b2"},
         "m",
         MID_INCLUDE_FILEA,
         SCOPE_FILE,
         {"b2"}},
        {"include on included lines changes nothing",
         a,
         b,
         true,
         {},
         "a2",
         MID_INCLUDE_BLOCK,
         SCOPE_BLOCK,
         {}},
        // The title says "(EDITED)" whenever the composite has unsaved changes, whichever
        // command made them.
        {"exclude after Add Lines",
         a,
         b,
         true,
         {},
         "a2",
         MID_EXCLUDE_LINE,
         SCOPE_LINE,
         {"a2"},
         Earlier::AddLines},
        {"exclude after Edit Line",
         a,
         b,
         true,
         {},
         "a3",
         MID_EXCLUDE_BLOCK,
         SCOPE_BLOCK,
         {"a2", "a3"},
         Earlier::EditLine},
        {"include on included lines after Add Lines",
         a,
         b,
         true,
         {},
         "a2",
         MID_INCLUDE_BLOCK,
         SCOPE_BLOCK,
         {},
         Earlier::AddLines},
        {"exclude after a save",
         a,
         b,
         true,
         {},
         "a2",
         MID_EXCLUDE_LINE,
         SCOPE_LINE,
         {"a2"},
         Earlier::Save},
    };
    for (const ShapeCase& c : cases) {
        // Names the case in any failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        ASSERT_EQ(build(Lines(c.a), Lines(c.b)), 1);
        uoUserOptions.fShowExcludedLines = c.showExcluded;
        for (const std::string& text : c.excludedBefore) {
            // The flag is set directly, without a command, so the count of excluded lines has to
            // be raised by hand to stay in step with it.
            fFlag[line(text)] |= FLAG_EXCLUDED;
            ++lExcluded;
        }
        // Gives each case an unedited start, so a change seen later comes from the earlier step or
        // from the command itself.
        fCompositeChanged = false;
        titles[COMPOSITE] = "Composite";
        if (c.earlier != Earlier::Nothing) {
            // Both AddLines and Save insert after x; only EditLine replaces y. Neither spot
            // touches the block of a2 and a3 that these cases act on.
            ASSERT_TRUE(c.earlier == Earlier::EditLine
                            ? ReplaceLine(engine, line("y"), "edited")
                            : InsertNewLines(engine, line("x"), "new\n", "\n"));
        }
        if (c.earlier == Earlier::Save) {
            ASSERT_TRUE(engine.SaveFile((dir / "saved").string(), true));
        }
        // Save is left out because saving clears the changed state that the inserted line had set.
        const bool changedBefore = c.earlier == Earlier::AddLines || c.earlier == Earlier::EditLine;
        EXPECT_EQ(fCompositeChanged, changedBefore);
        EXPECT_EQ(titles[COMPOSITE], changedBefore ? "Composite (EDITED)" : "Composite");
        // Zeroed here so that the count checked below holds only what the command itself shows.
        engine.titleLineShown = 0;

        shape(c.current, c.cmd, c.scope);

        EXPECT_EQ(withFlag(FLAG_EXCLUDED), c.excludedAfter);
        // Comparing sizes is enough because each case only adds or only removes exclusions. A case
        // that swapped one excluded line for another would keep the size and get the wrong
        // expectation here.
        const bool changed = changedBefore || c.excludedAfter.size() != c.excludedBefore.size();
        EXPECT_EQ(fCompositeChanged, changed);
        EXPECT_EQ(titles[COMPOSITE], changed ? "Composite (EDITED)" : "Composite");
        // The title is shown once when the command changes lines, even if it already said
        // "(EDITED)", and not at all when nothing changes, as in the include after Add Lines.
        EXPECT_EQ(engine.titleLineShown, c.excludedAfter.size() != c.excludedBefore.size() ? 1 : 0);
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.titleLineShown = 0;
        // The tables are released before the next case builds its own.
        engine.ReleaseMemory();
    }
}

TEST_F(ShapingTest, ExcludingMarkedLinesMovesThemBetweenTheCounters) {
    ASSERT_EQ(build(Lines({"x", "a1", "a2", "y"}), Lines({"x", "b1", "y"})), 1);
    engine.MarkAll(true);
    // The matched x and y count once each: x, a1, a2, b1 and y make 5.
    EXPECT_EQ(ulIncludedMarked, 5u);
    shape("a1", MID_EXCLUDE_BLOCK, SCOPE_BLOCK);
    // Excluding a1 and a2 keeps their marks but moves them to the other counter: 5 - 2 = 3
    // included, 2 excluded.
    EXPECT_EQ(ulIncludedMarked, 3u);
    EXPECT_EQ(ulExcludedMarked, 2u);
    EXPECT_EQ(lExcluded, 2);
    // Unmarking an excluded line lowers the excluded counter, 2 to 1, and leaves the included one
    // alone.
    engine.MarkLine(line("a2"), 0, false);
    EXPECT_EQ(ulExcludedMarked, 1u);
    EXPECT_EQ(CheckTableInvariants(), "");
    shape("a1", MID_INCLUDE_LINE, SCOPE_LINE);
    // a1 comes back still marked, so 3 + 1 = 4. a2 stays excluded but has no mark, which leaves 0
    // on the excluded side.
    EXPECT_EQ(ulIncludedMarked, 4u);
    EXPECT_EQ(ulExcludedMarked, 0u);
    engine.MarkAll(false);
    EXPECT_EQ(ulIncludedMarked, 0u);
    EXPECT_EQ(ulExcludedMarked, 0u);
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(ShapingTest, MarkingNeverMarksTheCompositeChanged) {
    ASSERT_EQ(build(Lines({"x", "a1"}), Lines({"x"})), 1);
    engine.MarkAll(true);
    engine.MarkLine(line("x"), 0, false);
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(titles[COMPOSITE], "Composite");
    EXPECT_EQ(withFlag(FLAG_MARKED), std::vector<std::string>{"a1"});
}

TEST_F(ShapingTest, MarkAllReachesHiddenLines) {
    ASSERT_EQ(build(Lines({"x", "a1", "a2"}), Lines({"x", "b1"})), 1);
    // With excluded lines not shown, the command below takes a1 and a2 out of the display before
    // everything is marked.
    uoUserOptions.fShowExcludedLines = 0;
    shape("a1", MID_EXCLUDE_BLOCK, SCOPE_BLOCK);
    engine.MarkAll(true);
    EXPECT_EQ(withFlag(FLAG_MARKED), (std::vector<std::string>{"x", "a1", "a2", "b1"}));
    EXPECT_EQ(ulExcludedMarked, 2u);
    EXPECT_EQ(ulIncludedMarked, 2u);
    EXPECT_EQ(CheckTableInvariants(), "");
}

// The block around the current line, found from the top of the view and the cursor's row, up to
// but not across lines of another role.
TEST_F(ShapingTest, MarkBlockMarksTheDisplayedBlockAroundTheCurrentLine) {
    ASSERT_EQ(build(Lines({"x", "a1", "a2", "a3", "y"}), Lines({"x", "y"})), 1);
    ltViewTopLine = line("x");
    // The row must agree with the top line: counting x as row 0, a2 stands at row 2.
    engine.MarkBlock(line("a2"), 2, true);
    EXPECT_EQ(withFlag(FLAG_MARKED), (std::vector<std::string>{"a1", "a2", "a3"}));
    engine.MarkBlock(line("a2"), 2, false);
    EXPECT_EQ(ulIncludedMarked, 0u);
    EXPECT_EQ(withFlag(FLAG_MARKED), std::vector<std::string>{});
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(ShapingTest, NoCurrentLineDoesNothing) {
    ASSERT_EQ(build(Lines({"a"}), Lines({"b"})), 1);
    // File scope is tried as well, since it reaches lines far from the current one, yet it too
    // must do nothing without a current line.
    for (int cmd : {MID_EXCLUDE_BLOCK, MID_EXCLUDE_FILEA, MID_TOGGLE_LINE})
        engine.IncludeExclude(0, cmd, cmd == MID_EXCLUDE_FILEA ? SCOPE_FILE : SCOPE_LINE);
    engine.MarkLine(0, 0, true);
    engine.MarkBlock(0, 0, true);
    EXPECT_EQ(lExcluded, 0);
    EXPECT_EQ(ulIncludedMarked, 0u);
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(CheckTableInvariants(), "");
}
} // namespace
