// The order and backgrounds of the composite built from small file pairs.
#include "support/EngineFixture.h"

#include "merge/engine/UserOptions.h"

namespace {
// The composite member lists the expected line texts from top to bottom; interleave sets the user
// option before the build.
struct CompositeCase {
    const char* name;
    std::vector<std::string> a, b;
    bool interleave;
    std::vector<std::string> composite;
};

class CompositeTest : public EngineTest {
  protected:
    // Follows the composite's order, so a line of file B that is represented by its match in file
    // A does not appear; its background has to be read by index.
    static std::vector<int16_t> backgrounds() {
        std::vector<int16_t> roles;
        for (LineIndex lt : compositeOrder())
            roles.push_back(usBackCol[lt]);
        return roles;
    }
};

TEST_F(CompositeTest, OrderOfLines) {
    // Interleaving takes unique lines in turn, A first: p q t against r gives p r q, then the rest
    // of A. In the moved block case only a b is matched, so c d stays unique in both files and
    // appears once for each.
    const CompositeCase cases[] = {
        {"tie goes to the run nearer the middle",
         {"a", "b", "c"},
         {"a", "x", "c"},
         false,
         {"a", "b", "x", "c"}},
        {"same with interleaving", {"a", "b", "c"}, {"a", "x", "c"}, true, {"a", "b", "x", "c"}},
        {"unique lines, A first", {"p", "q"}, {"r", "s"}, false, {"p", "q", "r", "s"}},
        {"unique lines interleaved", {"p", "q"}, {"r", "s"}, true, {"p", "r", "q", "s"}},
        {"interleaving until one side runs out",
         {"p", "q", "t"},
         {"r"},
         true,
         {"p", "r", "q", "t"}},
        {"moved block appears twice",
         {"a", "b", "c", "d"},
         {"c", "d", "a", "b"},
         false,
         {"c", "d", "a", "b", "c", "d"}},
        {"identical files", {"x", "y"}, {"x", "y"}, false, {"x", "y"}},
        {"B has extra lines first", {"m"}, {"n", "m"}, false, {"n", "m"}},
    };
    for (const auto& c : cases) {
        // Set for both values, since the option is global and would otherwise carry over from the
        // previous case.
        uoUserOptions.fInterleaveUniqueLines = c.interleave ? 1 : 0;
        ASSERT_EQ(build(Lines(c.a), Lines(c.b)), 1) << c.name;
        EXPECT_EQ(compositeTexts(), c.composite) << c.name;
        // Matched lines count once: two identical files of two lines give 2, not 4.
        EXPECT_EQ(lNumLines[COMPOSITE], static_cast<int32_t>(c.composite.size())) << c.name;
        engine.ReleaseMemory();
    }
}

TEST_F(CompositeTest, MovedBlockKeepsEachFilesBackground) {
    ASSERT_EQ(build(Lines({"a", "b", "c", "d"}), Lines({"c", "d", "a", "b"})), 1);
    // File A's lines are 1 to 4 and file B's 5 to 8. B's c d (5, 6) come first, then the matched a
    // b under A's indexes (1, 2), then A's c d (3, 4). The backgrounds show 5 for A only, 6 for B
    // only and 7 for matched.
    EXPECT_EQ(compositeOrder(), (std::vector<LineIndex>{5, 6, 1, 2, 3, 4}));
    EXPECT_EQ(backgrounds(), (std::vector<int16_t>{6, 6, 7, 7, 5, 5}));
    EXPECT_EQ(usBackCol[7], 7); // partners of the placed block
    // Index 0 is the head of the list, and its previous link leads to the last composite line.
    EXPECT_EQ(ltLinePrev[0], 4);
}

TEST_F(CompositeTest, IdenticalFilesGiveFileAOnMatchedBackground) {
    ASSERT_EQ(build(Lines({"x", "y", "z"}), Lines({"x", "y", "z"})), 1);
    EXPECT_EQ(compositeOrder(), (std::vector<LineIndex>{1, 2, 3}));
    EXPECT_EQ(backgrounds(), (std::vector<int16_t>{7, 7, 7}));
    // Goes by line index instead of along the list, and a zero flag also means that the line is
    // not excluded.
    for (LineIndex lt = 1; lt <= lTotalLines; ++lt)
        EXPECT_EQ(fFlag[lt], 0);
}

// Needs no build, because the question depends on fCompositeChanged alone; the fixture records the
// boxes and replies with the preset answer.
TEST_F(CompositeTest, OverwriteAsksOnlyWhenChanged) {
    fCompositeChanged = false;
    EXPECT_TRUE(engine.OverwriteComposite());
    EXPECT_TRUE(boxes.empty());

    fCompositeChanged = true;
    answer = MsgAnswer::No;
    EXPECT_FALSE(engine.OverwriteComposite());
    answer = MsgAnswer::Yes;
    EXPECT_TRUE(engine.OverwriteComposite());
    // Two boxes, one for No and one for Yes; the unchanged composite added none. This must be an
    // ASSERT because the entries are indexed next.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_EQ(boxes[0].text, "This action will rebuild the composite file, discarding any "
                             "changes you have made.  Do you want to continue?");
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
    EXPECT_EQ(boxes[0].helpId, 0);
}
} // namespace
