// Undo and redo of every change to the composite: after each step of a command sequence, undo
// must give back the state before it and redo the state after it, in the saved bytes, the list
// and its flags, and the table invariants; then the whole sequence is undone and redone.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/composite/NewLines.h"
#include "merge/composite/UndoHistory.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {
// One command: include, exclude, toggle, mark or unmark on the line `current` (its text), Paste
// or Add lines of `text` after it, or Edit line of it to `text`.
struct Op {
    int cmd;
    std::string current;
    std::string text = {};
};

// What undo and redo must give back: the saved bytes and the list with each line's flags.
struct State {
    std::string saved;
    std::vector<std::pair<LineIndex, uint8_t>> list;
    bool operator==(const State&) const = default;
};

class UndoTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        titles[COMPOSITE] = "Composite";
        uoUserOptions.fShowExcludedLines = 1;
    }

    static LineIndex line(const std::string& text) {
        for (LineIndex lt : compositeOrder())
            if (lineText(lt) == text)
                return lt;
        return 0;
    }

    static State state() {
        State s;
        s.saved.resize(MergeEngine::FormatComposite(nullptr));
        MergeEngine::FormatComposite(s.saved.data());
        for (LineIndex lt : compositeOrder())
            s.list.emplace_back(lt, fFlag[lt]);
        return s;
    }

    static Scope scopeOf(int cmd) {
        switch (cmd) {
        case MID_INCLUDE_LINE:
        case MID_EXCLUDE_LINE:
        case MID_TOGGLE_LINE:
            return SCOPE_LINE;
        case MID_INCLUDE_FILEA:
        case MID_INCLUDE_FILEB:
        case MID_EXCLUDE_FILEA:
        case MID_EXCLUDE_FILEB:
            return SCOPE_FILE;
        default:
            return SCOPE_BLOCK;
        }
    }

    // Runs `op` as the frame would, with the view at the top of the composite.
    void run(const Op& op) {
        ltViewTopLine = FirstDisplayedLine();
        lViewTopRow = lViewCursorRow = 1;
        const LineIndex lt = line(op.current);
        int32_t offset = 0;
        for (LineIndex at = ltViewTopLine; at != lt && at != 0; at = RelLine(at, 1))
            ++offset;
        switch (op.cmd) {
        case MID_PASTE:
        case MID_ADD_LINES:
            ASSERT_TRUE(InsertNewLines(engine, lt, op.text, NewLineEnd(lt), op.cmd));
            break;
        case MID_EDIT_LINE:
            ASSERT_TRUE(ReplaceLine(engine, lt, op.text));
            break;
        case MID_MARK_LINE:
        case MID_UNMARK_LINE:
            engine.MarkLine(lt, offset, op.cmd == MID_MARK_LINE);
            break;
        case MID_MARK_ALL:
        case MID_UNMARK_ALL:
            engine.MarkAll(op.cmd == MID_MARK_ALL);
            break;
        default:
            engine.IncludeExclude(lt, op.cmd, scopeOf(op.cmd));
            break;
        }
    }

    // The state without marks: undo and redo leave marks as they are, so a state is compared
    // with its marks taken from now.
    static State withMarksOfNow(State s) {
        for (auto& [lt, flags] : s.list)
            flags = static_cast<uint8_t>((flags & ~FLAG_MARKED) | (fFlag[lt] & FLAG_MARKED));
        return s;
    }

    void expectState(const State& expected, const std::string& where) {
        EXPECT_EQ(state(), withMarksOfNow(expected)) << where;
        EXPECT_EQ(CheckTableInvariants(), "") << where;
    }
};

struct Sequence {
    const char* name;
    std::vector<std::string> a, b;
    std::vector<Op> ops;
};

const std::vector<std::string> kA = {"x", "a1", "a2", "m", "a3", "y"};
const std::vector<std::string> kB = {"b1", "x", "m", "b2", "y", "b3"};

TEST_F(UndoTest, EveryStepUndoesAndRedoesToTheStatesAroundIt) {
    const Sequence sequences[] = {
        {"include, exclude and toggle by line, block and file",
         kA,
         kB,
         {{MID_EXCLUDE_BLOCK, "a1"},
          {MID_EXCLUDE_LINE, "m"},
          {MID_TOGGLE_BLOCK, "a1"},
          {MID_EXCLUDE_FILEB, "a1"},
          {MID_TOGGLE_LINE, "b2"},
          {MID_INCLUDE_BLOCK, "b1"},
          {MID_EXCLUDE_FILEA, "x"},
          {MID_INCLUDE_LINE, "a3"},
          {MID_INCLUDE_FILEB, "x"},
          {MID_INCLUDE_FILEA, "x"}}},
        {"paste, add lines and edit line, then shape the new lines",
         kA,
         kB,
         {{MID_PASTE, "m", "p1\np2\n"},
          {MID_ADD_LINES, "x", "n1\r\nn2"},
          {MID_EDIT_LINE, "p2", "q2"},
          {MID_EXCLUDE_BLOCK, "p1"},
          {MID_EDIT_LINE, "a2", "e2"},
          {MID_TOGGLE_LINE, "n2"},
          {MID_PASTE, "y", "last"},
          {MID_EDIT_LINE, "last", "final"}}},
        {"marks on changed lines are kept and counted",
         kA,
         kB,
         {{MID_MARK_ALL, ""},
          {MID_EXCLUDE_BLOCK, "a2"},
          {MID_EDIT_LINE, "a2", "marked and excluded"},
          {MID_PASTE, "x", "p\n"},
          {MID_MARK_LINE, "p"},
          {MID_EXCLUDE_LINE, "p"},
          {MID_UNMARK_ALL, ""},
          {MID_TOGGLE_BLOCK, "b1"}}},
        {"new lines at the head of the list and in place of its first line",
         {"only"},
         {"other"},
         {{MID_PASTE, "", "h1\nh2\n"},
          {MID_EDIT_LINE, "h1", "first"},
          {MID_EXCLUDE_FILEA, "first"},
          {MID_ADD_LINES, "", "top"}}},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.name);
        ASSERT_EQ(build(Lines(seq.a), Lines(seq.b)), 1);
        fCompositeChanged = false;
        std::vector<State> states = {state()};
        for (size_t i = 0; i < seq.ops.size(); ++i) {
            const std::string where = "after step " + std::to_string(i + 1);
            const size_t before = undoHistory.size();
            run(seq.ops[i]);
            const bool isMark = seq.ops[i].cmd >= MID_MARK_BLOCK;
            EXPECT_EQ(undoHistory.size(), isMark ? before : before + 1) << where;
            const State after = state();
            EXPECT_EQ(CheckTableInvariants(), "") << where;
            if (isMark) {
                states.back() = after;
                continue;
            }
            EXPECT_EQ(undoHistory.undoCommand(), seq.ops[i].cmd) << where;
            engine.Undo();
            expectState(states.back(), where + ", undone");
            EXPECT_EQ(undoHistory.redoCommand(), seq.ops[i].cmd) << where;
            engine.Redo();
            expectState(after, where + ", redone");
            states.push_back(after);
        }
        // All the way back to the built composite, and forward again.
        for (size_t i = states.size() - 1; i > 0; --i) {
            engine.Undo();
            expectState(states[i - 1], "undoing to state " + std::to_string(i - 1));
            EXPECT_EQ(fCompositeChanged, i > 1);
        }
        EXPECT_FALSE(undoHistory.canUndo());
        EXPECT_EQ(engine.Undo(), 0);
        EXPECT_EQ(titles[COMPOSITE], "Composite");
        for (size_t i = 1; i < states.size(); ++i) {
            engine.Redo();
            expectState(states[i], "redoing to state " + std::to_string(i));
            EXPECT_TRUE(fCompositeChanged);
            EXPECT_EQ(titles[COMPOSITE], "Composite (EDITED)");
        }
        EXPECT_FALSE(undoHistory.canRedo());
        EXPECT_EQ(engine.Redo(), 0);
    }
}

TEST_F(UndoTest, PastedLinesKeepTheirMarksAcrossUndoAndRedo) {
    ASSERT_EQ(build(Lines(kA), Lines(kB)), 1);
    run({MID_PASTE, "m", "p1\np2\np3\n"});
    run({MID_MARK_LINE, "p2"});
    const uint32_t marked = ulIncludedMarked;
    const LineIndex p1 = line("p1");
    const LineIndex p2 = line("p2");
    EXPECT_EQ(engine.Undo(), line("m"));
    EXPECT_EQ(line("p2"), 0);
    EXPECT_EQ(ulIncludedMarked, marked - 1);
    EXPECT_EQ(CheckTableInvariants(), "");
    EXPECT_EQ(engine.Redo(), p1);
    EXPECT_EQ(fFlag[p2], FLAG_MARKED);
    EXPECT_EQ(ulIncludedMarked, marked);
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(UndoTest, TheSavedStateIsWhereUndoAndRedoMeetIt) {
    ASSERT_EQ(build(Lines(kA), Lines(kB)), 1);
    fCompositeChanged = false;
    run({MID_EXCLUDE_BLOCK, "a1"});
    run({MID_EXCLUDE_LINE, "m"});
    files[COMPOSITE] = writeFile("out.txt", "");
    ASSERT_TRUE(engine.SaveFile(files[COMPOSITE], true));
    EXPECT_FALSE(fCompositeChanged);

    engine.Undo();
    EXPECT_TRUE(fCompositeChanged);
    EXPECT_EQ(titles[COMPOSITE], "Composite (EDITED)");
    engine.Redo();
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(titles[COMPOSITE], "Composite");

    // A new change after undoing past the saved state leaves no way back to it.
    engine.Undo();
    run({MID_TOGGLE_LINE, "b1"});
    EXPECT_FALSE(undoHistory.canRedo());
    engine.Undo();
    EXPECT_TRUE(fCompositeChanged);
    engine.Undo();
    engine.Undo();
    EXPECT_TRUE(fCompositeChanged) << "the built state is not the saved one any more";
}

TEST_F(UndoTest, ABuildStartsANewHistory) {
    ASSERT_EQ(build(Lines(kA), Lines(kB)), 1);
    run({MID_EXCLUDE_BLOCK, "a1"});
    run({MID_PASTE, "m", "p\n"});
    ASSERT_TRUE(undoHistory.canUndo());
    ASSERT_EQ(build(Lines(kA), Lines(kB)), 1);
    EXPECT_FALSE(undoHistory.canUndo());
    EXPECT_FALSE(undoHistory.canRedo());
    EXPECT_EQ(engine.Undo(), 0);
    EXPECT_EQ(CheckFreshBuild(), "");
}

// A file-wide change of many neighbouring lines is held as a few runs of indexes, not a line each.
TEST_F(UndoTest, AFileWideExcludeCostsLittle) {
    std::vector<std::string> a, b;
    for (int i = 0; i < 5000; ++i) {
        a.push_back("a" + std::to_string(i));
        b.push_back("b" + std::to_string(i));
    }
    ASSERT_EQ(build(Lines(a), Lines(b)), 1);
    const size_t empty = undoHistory.bytesUsed();
    run({MID_EXCLUDE_FILEA, "a0"});
    EXPECT_EQ(lExcluded, 5000);
    EXPECT_LT(undoHistory.bytesUsed() - empty, 256u);
    engine.Undo();
    EXPECT_EQ(lExcluded, 0);
    EXPECT_EQ(CheckTableInvariants(), "");
}
} // namespace
