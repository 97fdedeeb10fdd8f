// Three-way merges with a base file: what the composite saves, which lines are conflicts, and a
// base that cannot be used.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"
#include "support/TableSnapshot.h"

#include "merge/composite/BaseDecisions.h"
#include "merge/composite/Conflicts.h"
#include "merge/composite/NewLines.h"
#include "merge/engine/UserOptions.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {
struct MergeCaseRow {
    const char* name;
    std::vector<std::string> base, ours, theirs;
    std::vector<std::string> saved; // the included lines
    int32_t conflicts;
    std::vector<std::string> conflictLines; // composite texts of the conflicts' lines, in order
};

class BaseMergeTest : public EngineTest, public ::testing::WithParamInterface<MergeCaseRow> {};

TEST_P(BaseMergeTest, TakesOneSidedChangesAndKeepsBothSidesOfAConflict) {
    const MergeCaseRow& c = GetParam();
    ASSERT_EQ(buildWithBase(Lines(c.base), Lines(c.ours), Lines(c.theirs)), 1) << pWriteLine;
    EXPECT_EQ(savedBytes(), Lines(c.saved));
    EXPECT_EQ(conflicts.count(), c.conflicts);
    EXPECT_EQ(conflicts.left(), c.conflicts);
    std::vector<std::string> conflictLines;
    for (LineIndex lt : compositeOrder()) {
        if (conflicts.conflictOf(lt) != 0) {
            conflictLines.push_back(lineText(lt));
            EXPECT_FALSE(fFlag[lt] & FLAG_EXCLUDED) << lineText(lt);
        }
    }
    EXPECT_EQ(conflictLines, c.conflictLines);
    EXPECT_EQ(CheckTableInvariants(), "");
}

using S = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Table, BaseMergeTest,
    ::testing::Values(
        MergeCaseRow{"OursChanged", S{"p", "q", "r"}, S{"p", "Q", "r"}, S{"p", "q", "r"},
                     S{"p", "Q", "r"}, 0, S{}},
        MergeCaseRow{"TheirsChanged", S{"p", "q", "r"}, S{"p", "q", "r"}, S{"p", "Q", "r"},
                     S{"p", "Q", "r"}, 0, S{}},
        MergeCaseRow{"BothApart", S{"p", "q", "r", "s", "t"}, S{"p", "Q", "r", "s", "t"},
                     S{"p", "q", "r", "S", "t"}, S{"p", "Q", "r", "S", "t"}, 0, S{}},
        MergeCaseRow{"InsertionsApart", S{"p", "q", "r"}, S{"n", "p", "q", "r"},
                     S{"p", "q", "r", "m"}, S{"n", "p", "q", "r", "m"}, 0, S{}},
        MergeCaseRow{"DeletedByOne", S{"p", "q", "r", "s"}, S{"p", "r", "s"}, S{"p", "q", "r", "S"},
                     S{"p", "r", "S"}, 0, S{}},
        MergeCaseRow{"SameChangeOnBoth", S{"p", "q", "r"}, S{"p", "Q", "r"}, S{"p", "Q", "r"},
                     S{"p", "Q", "r"}, 0, S{}},
        MergeCaseRow{"SameDeletionOnBoth", S{"p", "q", "r"}, S{"p", "r"}, S{"p", "r"}, S{"p", "r"},
                     0, S{}},
        MergeCaseRow{"ChangedDifferently", S{"p", "q", "r"}, S{"p", "Q1", "r"}, S{"p", "Q2", "r"},
                     S{"p", "Q1", "Q2", "r"}, 1, S{"Q1", "Q2"}},
        // Neighbouring base lines: no stable line between the two changes.
        MergeCaseRow{"ChangesTouch", S{"p", "q", "r", "s"}, S{"p", "Q", "r", "s"},
                     S{"p", "q", "R", "s"}, S{"p", "Q", "r", "q", "R", "s"}, 1,
                     S{"Q", "r", "q", "R"}},
        MergeCaseRow{"ChangedWhatTheOtherDeleted", S{"p", "q", "r"}, S{"p", "Q", "r"}, S{"p", "r"},
                     S{"p", "Q", "r"}, 1, S{"Q"}},
        MergeCaseRow{"BothInsertedAtOnePlace", S{"p", "r"}, S{"p", "x", "r"}, S{"p", "y", "r"},
                     S{"p", "x", "y", "r"}, 1, S{"x", "y"}},
        // A common line inside a conflict is matched: it parts the conflict in two.
        MergeCaseRow{"CommonLineInsideAConflict", S{"p", "q", "r"}, S{"p", "a1", "c", "a2", "r"},
                     S{"p", "b1", "c", "b2", "r"}, S{"p", "a1", "b1", "c", "a2", "b2", "r"}, 2,
                     S{"a1", "b1", "a2", "b2"}},
        // The block m1 m2 m3 moved down by ours; theirs left both places alone.
        MergeCaseRow{"MovedByOne", S{"m1", "m2", "m3", "p", "q", "r", "s", "t", "u"},
                     S{"p", "q", "r", "m1", "m2", "m3", "s", "t", "u"},
                     S{"m1", "m2", "m3", "p", "q", "r", "s", "t", "U"},
                     S{"p", "q", "r", "m1", "m2", "m3", "s", "t", "U"}, 0, S{}},
        // Theirs changed a line of the block ours moved (or of p q r, as long, which ours may
        // as well have moved): both versions of the block are conflicts, at the old place and
        // at the new.
        MergeCaseRow{"MovedAndChanged", S{"m1", "m2", "m3", "p", "q", "r", "s"},
                     S{"p", "q", "r", "m1", "m2", "m3", "s"},
                     S{"m1", "M2", "m3", "p", "q", "r", "s"},
                     S{"m1", "M2", "m3", "p", "q", "r", "m1", "m2", "m3", "s"}, 2,
                     S{"m1", "M2", "m3", "m1", "m2", "m3"}},
        // Theirs swapped X Y Z with p q r (seen as p q r moved up past X Y Z, as long as they):
        // ours's line inside X Y Z is in conflict with the swap, whichever block moved. Matched
        // lines part the conflict lines into three conflicts.
        MergeCaseRow{"SwapAgainstAnEditInside", S{"X", "Y", "Z", "p", "q", "r", "s"},
                     S{"X", "N", "Y", "Z", "p", "q", "r", "s"},
                     S{"p", "", "q", "r", "X", "Y", "Z", "s"},
                     S{"p", "", "q", "r", "X", "N", "Y", "Z", "p", "q", "r", "s"}, 3,
                     S{"p", "", "q", "r", "N", "p", "q", "r"}},
        // Both sides moved m1 m2, to different places: where it goes is a conflict, both copies
        // kept, rather than the block twice or one side's move dropped.
        MergeCaseRow{"BothMovedABlockFarApart",
                     S{"a", "b", "c", "m1", "m2", "d", "e", "f", "g", "h", "i", "j"},
                     S{"m1", "m2", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                     S{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "m1", "m2"},
                     S{"m1", "m2", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "m1", "m2"}, 2,
                     S{"m1", "m2", "m1", "m2"}},
        // The two new places are one line apart: the comparison of the sides matches the block
        // and sees that line moved, so its two copies are the conflict.
        MergeCaseRow{"BothMovedABlockNearby",
                     S{"a", "b", "m1", "m2", "c", "d", "e", "f", "g", "h", "i", "j"},
                     S{"a", "b", "c", "d", "e", "f", "g", "m1", "m2", "h", "i", "j"},
                     S{"a", "b", "c", "d", "e", "f", "m1", "m2", "g", "h", "i", "j"},
                     S{"a", "b", "c", "d", "e", "f", "g", "m1", "m2", "g", "h", "i", "j"}, 2,
                     S{"g", "g"}},
        // Ours moved m1 m2 m3 up past d e, which its comparison with the base sees as d e moved
        // down; theirs moved the block further up. The comparison of the sides matches the block
        // and sees b c moved: their two copies are the conflict.
        MergeCaseRow{
            "BothMovedABlockOneSeenTheOtherWay", S{"a", "b", "c", "d", "e", "m1", "m2", "m3", "z"},
            S{"a", "b", "c", "m1", "m2", "m3", "d", "e", "z"},
            S{"a", "m1", "m2", "m3", "b", "c", "d", "e", "z"},
            S{"a", "b", "c", "m1", "m2", "m3", "b", "c", "d", "e", "z"}, 2, S{"b", "c", "b", "c"}},
        // Ours moved m1 m2, theirs deleted them: the move is in conflict with the deletion.
        MergeCaseRow{"MovedWhatTheOtherDeleted", S{"a", "b", "m1", "m2", "c", "d", "e", "f", "g"},
                     S{"a", "b", "c", "d", "e", "f", "m1", "m2", "g"},
                     S{"a", "b", "c", "d", "e", "f", "g"},
                     S{"a", "b", "c", "d", "e", "f", "m1", "m2", "g"}, 1, S{"m1", "m2"}},
        // Both moved it to the same place: taken once.
        MergeCaseRow{"BothMovedABlockAlike", S{"a", "b", "m1", "m2", "c", "d", "e", "f", "g"},
                     S{"a", "b", "c", "d", "e", "f", "m1", "m2", "g"},
                     S{"A", "b", "c", "d", "e", "f", "m1", "m2", "g"},
                     S{"A", "b", "c", "d", "e", "f", "m1", "m2", "g"}, 0, S{}},
        // No base line: every line added by both; only the common lines are not in conflict.
        MergeCaseRow{"EmptyBase", S{}, S{"p", "x", "r"}, S{"p", "y", "r"}, S{"p", "x", "y", "r"}, 1,
                     S{"x", "y"}},
        MergeCaseRow{"EmptyBaseSameSides", S{}, S{"p", "q"}, S{"p", "q"}, S{"p", "q"}, 0, S{}},
        // Ours added a blank line at the top and moved m1 m2 to the end, theirs added n before
        // the base's blank line. The comparison of the two sides pairs ours's first blank line
        // with theirs's, so the composite holds ours's copy of the base's blank line before n:
        // theirs's copy, after n, stands for it.
        MergeCaseRow{"OtherCopyOfARepeatedLine", S{"p", "q", "f", "", "m1", "m2", "r", "z"},
                     S{"p", "", "q", "f", "", "r", "z", "m1", "m2"},
                     S{"p", "q", "f", "n", "", "m1", "m2", "r", "z"},
                     S{"p", "", "q", "f", "n", "", "r", "z", "m1", "m2"}, 0, S{}},
        // Repeated lines around the changes: the copies that stay are paired right.
        MergeCaseRow{"RepeatedLines", S{"{", "a", "}", "", "{", "b", "}", "", "{", "c", "}"},
                     S{"{", "a", "}", "", "{", "B", "}", "", "{", "c", "}"},
                     S{"{", "a", "}", "", "", "{", "b", "}", "", "{", "c", "}", "}"},
                     S{"{", "a", "}", "", "", "{", "B", "}", "", "{", "c", "}", "}"}, 0, S{}}),
    [](const ::testing::TestParamInfo<MergeCaseRow>& p) { return std::string(p.param.name); });

// A line longer than the 512 bytes a hash covers, kept by both sides between their changes, is
// one of the lines that part the changes: each comparison with the base tells it by all its bytes.
TEST_F(EngineTest, LongLinesKeptByBothPartTheChanges) {
    const std::string longLine(600, 'x');
    const std::string longLine2 = std::string(599, 'x') + "y";
    ASSERT_EQ(buildWithBase(Lines({"p", longLine, longLine2, "q"}),
                            Lines({"p", longLine, longLine2, "Q"}),
                            Lines({"P", longLine, longLine2, "q"})),
              1);
    EXPECT_EQ(savedBytes(), Lines({"P", longLine, longLine2, "Q"}));
    EXPECT_EQ(conflicts.count(), 0);
}

// The decisions follow the composite, not its history: a rebuild decides again, and a two-way
// build after a three-way one has no conflicts.
TEST_F(EngineTest, EveryBuildDecidesAfresh) {
    const std::string base = Lines({"p", "q", "r", "s", "t", "u"});
    const std::string a = Lines({"p", "Q", "r", "s", "t1", "u"});
    const std::string b = Lines({"p", "q", "r", "s", "t2", "u"});
    for (int build = 0; build < 2; ++build) {
        ASSERT_EQ(build == 0 ? buildWithBase(base, a, b) : engine.CreateTables(), 1);
        EXPECT_EQ(conflicts.count(), 1);
        EXPECT_EQ(lExcluded, 1); // file B's q
        EXPECT_EQ(titles[COMPOSITE], "Composite (1 conflict)");
    }
    baseFile.clear();
    ASSERT_EQ(engine.CreateTables(), 1);
    EXPECT_EQ(conflicts.count(), 0);
    EXPECT_EQ(lExcluded, 0);
    EXPECT_EQ(titles[COMPOSITE], "Composite");
}

// A base that cannot be read is refused with the messages file A and file B get; a binary or
// empty one is merged like any other.
TEST_F(EngineTest, BaseThatCannotBeUsedIsRefusedByName) {
    const std::string a = Lines({"p", "q"}), b = Lines({"p", "r"});
    baseFile = (dir / "missing").string();
    files[FILE_A] = writeFile("a.txt", a);
    files[FILE_B] = writeFile("b.txt", b);
    EXPECT_EQ(engine.CreateTables(), 0);
    EXPECT_EQ(std::string(pWriteLine), "Unable to open " + baseFile + ".");

    baseFile = dir.string();
    EXPECT_EQ(engine.CreateTables(), 0);
    EXPECT_EQ(std::string(pWriteLine), "Unable to open " + baseFile + ".");

    baseFile = writeFile("binary", std::string("\0\x01\xff\n\0p\n", 7) + "q\n");
    ASSERT_EQ(engine.CreateTables(), 1) << pWriteLine;
    EXPECT_EQ(savedBytes(), Lines({"p", "q", "r"}));
    EXPECT_EQ(conflicts.count(), 1);

    baseFile = writeFile("ctrl-z", "\x1Ap\nq\n");
    ASSERT_EQ(engine.CreateTables(), 1) << pWriteLine;
    EXPECT_EQ(conflicts.count(), 1);
    EXPECT_EQ(CheckTableInvariants(), "");
}

// The check of the decisions may have to change what lies past the composite's last line (the
// merge goes on after it): it goes on from that last line. Repeated blank lines and braces, and a
// carriage return that makes one blank line file A's own.
TEST_F(EngineTest, MergeLongerThanTheCompositeIsCheckedFromItsEnd) {
    uoUserOptions.fCaseSensitive = 1;
    ASSERT_EQ(buildWithBase("\n{\n\n}\n}\nl5\n", "l5\n\r\n\n{\n\n", "\n\n"), 1);
    EXPECT_EQ(CheckTableInvariants(), "");
    EXPECT_GE(conflicts.count(), 1);
    const std::string saved = savedBytes();
    for (const char* added : {"l5\n", "\r\n", "{\n"})
        EXPECT_NE(saved.find(added), std::string::npos) << added;
}

// Where the composite cannot show the merge, the place becomes a conflict rather than a merge
// that loses or doubles a line: here the composite holds file A's line x before a stable line s
// that the merge wants first.
TEST(DecideComposite, ACompositeThatCannotShowTheMergeGivesAConflict) {
    // Base: s; A: s x (x added after s); B: s. A's x stands before s in the composite given.
    BaseAlignment alignA{{0, 1, 0}, {0, 1}, {}, {}, {}}, alignB{{0, 1}, {0, 1}, {}, {}, {}};
    auto sameText = [](SideLine x, SideLine y) { return x.side == y.side && x.n == y.n; };
    MergePlan plan = PlanMerge(alignA, alignB, sameText);
    ASSERT_EQ(plan.chunks.size(), 1u);
    EXPECT_EQ(plan.chunks[0].outcome, ChunkOutcome::TakeA);

    std::vector<CompositeEntry> inOrder{{1, 1}, {2, 0}};
    EXPECT_EQ(DecideComposite(plan, inOrder, sameText),
              (std::vector<Decision>{Decision::Include, Decision::Include}));

    std::vector<CompositeEntry> outOfOrder{{2, 0}, {1, 1}};
    EXPECT_EQ(DecideComposite(plan, outOfOrder, sameText),
              (std::vector<Decision>{Decision::Conflict, Decision::Include}));
    EXPECT_EQ(plan.chunks[0].outcome, ChunkOutcome::Conflict);
}
} // namespace

namespace {
// Edit Line decides a conflict too: the new line has none, the conflict is resolved; undo brings
// back the old line and its open conflict.
TEST_F(EngineTest, EditLineResolvesItsConflictUntilUndone) {
    ASSERT_EQ(
        buildWithBase(Lines({"p", "q", "r"}), Lines({"p", "Q1", "r"}), Lines({"p", "Q2", "r"})), 1);
    const LineIndex q1 = 2;
    ASSERT_TRUE(conflicts.isOpen(q1));
    ASSERT_TRUE(ReplaceLine(engine, q1, "Q"));
    EXPECT_EQ(conflicts.left(), 0);
    EXPECT_EQ(titles[COMPOSITE], "Composite (EDITED)");
    engine.Undo();
    EXPECT_EQ(conflicts.left(), 1);
    EXPECT_TRUE(conflicts.isOpen(q1));
    EXPECT_EQ(titles[COMPOSITE], "Composite (1 conflict)");
    engine.Redo();
    EXPECT_EQ(conflicts.left(), 0);
    EXPECT_EQ(CheckTableInvariants(), "");
}
} // namespace

namespace {
// A change the comparison does not see is a change all the same: a line that one side gave a
// carriage return, new blanks while blanks are ignored or letters of another case while case is
// ignored, is that side's line in the merge, and against a change of the other side it is a
// conflict.
TEST_F(EngineTest, ChangesOfUncountedBytesAreChangesToo) {
    const struct {
        const char *base, *a, *b, *saved;
        int32_t conflicts;
        bool ignoreAllBlanks, ignoreCase;
    } cases[] = {
        {"p\nq\nr\n", "p\nq\r\nr\n", "p\nQ\nr\n", "p\nq\r\nQ\nr\n", 1, false, false},
        {"p\nq\nr\ns\n", "p\nq\r\nr\ns\n", "p\nq\nr\nS\n", "p\nq\r\nr\nS\n", 0, false, false},
        {"p\nq\nr\n", "p\n  q\nr\n", "p\nQ\nr\n", "p\n  q\nQ\nr\n", 1, true, false},
        // The same on file B's side, whose copy of a matched line the composite does not hold.
        {"p\nq\nr\n", "p\nq\nr\n", "p\r\nq\r\nr\r\n", "p\r\nq\r\nr\r\n", 0, false, false},
        {"p\nq\nr\ns\n", "P\nq\nr\ns\n", "p\nq\nr\r\ns\n", "P\nq\nr\r\ns\n", 0, false, false},
        {"p\nq\nr\n", "p\nQ\nr\n", "p\nq\r\nr\n", "p\nQ\nq\r\nr\n", 1, false, false},
        {"p\nq\nr\ns\n", "p\nq\nr\nS\n", "p\n  q\nr\ns\n", "p\n  q\nr\nS\n", 0, true, false},
        // Both changed one place alike but for such bytes: a conflict, not file A's version.
        {"p\nq\nr\n", "p\nQ\nr\n", "p\nQ\r\nr\n", "p\nQ\nQ\r\nr\n", 1, false, false},
        {"p\nq\nr\ns\n", "p\nq  \nr\ns\n", "p\nq\n r\ns\n", "p\nq  \nr\n r\ns\n", 1, true, false},
        // Letters of another case while case is ignored.
        {"p\nq\nr\ns\nt\n", "p\nQ\nr\ns\nt\n", "p\nq\nr\nx\nt\n", "p\nQ\nr\nx\nt\n", 0, false,
         true},
        {"p\nq\nr\ns\nt\n", "p\nq\nr\nx\nt\n", "p\nQ\nr\ns\nt\n", "p\nQ\nr\nx\nt\n", 0, false,
         true},
        // A carriage return that file B took out of the base.
        {"p\nq\r\nr\ns\n", "p\nq\r\nr\nS\n", "p\nq\nr\ns\n", "p\nq\nr\nS\n", 0, false, false},
        // A carriage return in a file's last line only, which has no line end.
        {"p\nq\nr", "p\nq\nr\r", "P\nq\nr", "P\nq\nr\r", 0, false, false},
        {"p\nq\nr\r", "p\nq\nr", "P\nq\nr\r", "P\nq\nr", 0, false, false},
        {"p\nq\nr", "P\nq\nr", "p\nq\nr\r", "P\nq\nr\r", 0, false, false},
    };
    for (const auto& c : cases) {
        uoUserOptions.fIgnoreAllBlanks = c.ignoreAllBlanks ? 1 : 0;
        uoUserOptions.fCaseSensitive = c.ignoreCase ? 0 : 1;
        ASSERT_EQ(buildWithBase(c.base, c.a, c.b), 1);
        EXPECT_EQ(savedBytes(), c.saved) << c.a << " / " << c.b;
        EXPECT_EQ(conflicts.count(), c.conflicts) << c.a << " / " << c.b;
        EXPECT_EQ(CheckTableInvariants(), "");
    }
}

// A line the comparison finds the same whatever its case is kept only when its bytes are the same,
// down to one letter at the line's first byte or its last before the line feed, also where the
// line lies at the end of the base and of the text block, with few bytes or none after it: the
// side that changed only that letter has its change taken, and the other side's copy of the line
// is no change. Lines about as long as the blocks of bytes compared at once, with NULs inside.
TEST_F(EngineTest, CaseOnlyChangesAreChangesUpToTheEndsOfTheFiles) {
    uoUserOptions.fCaseSensitive = 0;
    for (const int length : {2, 15, 16, 17, 62, 63, 64, 65, 600}) {
        std::string line;
        for (int k = 0; k < length - 1; ++k)
            line += k % 7 == 3 && k != length - 2 ? '\0' : static_cast<char>('a' + k % 26);
        line += '\n';
        // After the line, to the end of each file: a last line without a line end, a Ctrl-Z that
        // ends the text, or nothing ("-": the line is the last, and has no line end).
        for (const char* after : {"q", "\x1Az\n", "-"}) {
            const std::string tail = after;
            auto file = [&](const char* first, const std::string& text) {
                const std::string start = first + std::string("s\n");
                return tail == "-" ? start + text.substr(0, text.size() - 1) : start + text + tail;
            };
            auto saved = [&](const std::string& text) { // the text, and the Ctrl-Z if it had one
                return text.substr(0, text.find(CTRL_Z)) + (tail[0] == CTRL_Z ? "\x1A" : "");
            };
            for (const int at : {0, length - 2}) {
                std::string changed = line;
                changed[at] = static_cast<char>(changed[at] - 'a' + 'A');
                const std::string note = std::to_string(length) + " bytes, " + std::to_string(at) +
                                         " changed, then " + tail;
                const std::string base = file("p\n", line);
                ASSERT_EQ(buildWithBase(base, file("P\n", line), file("p\n", changed)), 1);
                EXPECT_EQ(savedBytes(), saved(file("P\n", changed))) << note;
                EXPECT_EQ(conflicts.count(), 0) << note;
                ASSERT_EQ(buildWithBase(base, file("p\n", changed), file("p\n", line)), 1);
                EXPECT_EQ(savedBytes(), saved(file("p\n", changed))) << note;
                EXPECT_EQ(conflicts.count(), 0) << note;
                EXPECT_EQ(CheckTableInvariants(), "") << note;
            }
        }
    }
}
// The base's lines are chained once and the chains kept for the second side, in buckets enough
// for the longer side: the same tables, merge and conflicts as chaining them for each side.
TEST_F(EngineTest, BaseChainedOnceForBothSides) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> word(0, 400), mille(0, 999);
    auto edited = [&](const std::vector<std::string>& lines, int share) {
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            const int r = mille(random);
            if (r < share)
                continue; // deleted
            if (r < 2 * share)
                out.push_back("new " + std::to_string(word(random)));
            out.push_back(r < 3 * share ? " " + line + "\r" : line);
        }
        return out;
    };
    // Lines past 512 bytes that share their first 520 (their hashes take in the rest), the base's
    // last line among them.
    const std::string sharedStart(520, 'x');
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        const bool longLines = round % 4 == 2;
        std::vector<std::string> base;
        for (int i = 0; i < (round == 7 ? 0 : 3000); ++i)
            base.push_back(word(random) % 5 == 0     ? "}"
                           : longLines && i % 3 == 0 ? sharedStart + std::to_string(word(random))
                                                     : "w" + std::to_string(word(random)));
        if (longLines)
            base.back() = sharedStart + "last";
        // Sides of other lengths than each other, one now and then as long as the base or empty,
        // or three times as long (more buckets than the comparison with the other side needs);
        // sides of their own for an empty base.
        std::vector<std::string> a = round == 3 ? base : edited(base, 10 + 10 * (round % 3));
        std::vector<std::string> b = round == 5 ? std::vector<std::string>{} : edited(base, 40);
        if (round == 9 || round == 14) {
            std::vector<std::string>& longer = round == 9 ? a : b;
            for (int copy = 0; copy < 2; ++copy) {
                const std::vector<std::string> more = edited(base, 30);
                longer.insert(longer.end(), more.begin(), more.end());
            }
        }
        if (round == 7)
            for (int i = 0; i < 200; ++i) {
                a.push_back("w" + std::to_string(word(random)));
                b.push_back("w" + std::to_string(word(random)));
            }
        uoUserOptions.fCaseSensitive = round % 4 != 1;
        uoUserOptions.fIgnoreTrailingBlanks = round % 4 == 2;
        uoUserOptions.fIgnoreAllBlanks = round % 4 == 3;
        Tables tables[2];
        std::string saved[2];
        int conflictCount[2];
        for (const bool shortcuts : {false, true}) {
            engine.fShortcuts = shortcuts;
            ASSERT_EQ(buildWithBase(Lines(base), Lines(a), Lines(b)), 1);
            tables[shortcuts] = Tables::Take();
            saved[shortcuts] = savedBytes();
            conflictCount[shortcuts] = conflicts.count();
            engine.ReleaseMemory();
        }
        EXPECT_TRUE(tables[0] == tables[1]);
        EXPECT_EQ(saved[0], saved[1]);
        EXPECT_EQ(conflictCount[0], conflictCount[1]);
    }
}
} // namespace
