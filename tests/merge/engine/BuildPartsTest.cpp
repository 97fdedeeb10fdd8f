// The crew that runs a build's parts side by side: every part of every round runs once, on
// whatever threads could be started, and a part that throws neither ends the program nor leaves
// a thread running.
#include "merge/engine/BuildParts.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

namespace {
// Rounds of differing widths, so that helpers sit out some rounds and take part in the next.
TEST(BuildPartsTest, EveryPartOfEveryRoundRunsOnce) {
    const int widths[] = {2, 4, 3, 2, 8, 2};
    for (const int helpers : {1, 3, kMostBuildParts - 1}) {
        SCOPED_TRACE(helpers);
        BuildCrew crew(helpers);
        ASSERT_EQ(crew.size(), helpers);
        for (int round = 0; round < 3000; ++round) {
            const int parts = widths[round % std::size(widths)];
            std::atomic<int> runs[kMostBuildParts] = {};
            crew.run(parts, [&](int k) { runs[k].fetch_add(1, std::memory_order_relaxed); });
            for (int k = 0; k < kMostBuildParts; ++k)
                ASSERT_EQ(runs[k].load(), k < parts ? 1 : 0) << "round " << round << " part " << k;
        }
    }
}

// A crew kept from build to build grows after it has served rounds, also after the system refused
// some of its helpers: the new helpers take the rounds from their start, each part once, and
// none of a round before theirs. One part serves every round, so that a part called again
// for an earlier round is counted.
TEST(BuildPartsTest, GrownAfterItsRoundsEveryPartRunsOnce) {
    const int startsLeft = lThreadStartsLeft;
    struct Step {
        int grow;       // helpers asked for
        int startsLeft; // threads the system would still start
        int size;       // helpers then
    };
    const Step steps[] = {{1, 1 << 30, 1}, {3, 1, 2}, {3, 0, 2}, {5, 1 << 30, 5}, {2, 1 << 30, 5}};
    constexpr int kRounds = 500;
    std::vector<std::array<std::atomic<int>, kMostBuildParts>> runs(std::size(steps) * kRounds);
    std::atomic<size_t> round{0};
    auto part = [&](int k) { runs[round.load()][k].fetch_add(1); };
    BuildCrew crew(0);
    for (const Step& step : steps) {
        lThreadStartsLeft = step.startsLeft;
        crew.grow(step.grow);
        lThreadStartsLeft = startsLeft;
        ASSERT_EQ(crew.size(), step.size) << step.grow;
        for (int r = 0; r < kRounds; ++r, ++round)
            crew.run(2 + r % (kMostBuildParts - 1), part);
    }
    for (size_t r = 0; r < runs.size(); ++r)
        for (int k = 0; k < kMostBuildParts; ++k)
            ASSERT_EQ(runs[r][k].load(),
                      k < 2 + static_cast<int>(r % kRounds) % (kMostBuildParts - 1))
                << "round " << r << " part " << k;
}

// The first exception of a round reaches the caller once every part of the round is done; the
// crew serves the next round as before.
TEST(BuildPartsTest, APartThatThrowsReachesTheCaller) {
    struct Case {
        const char* name;
        bool crew;
        int throwing; // the part that throws
    };
    const Case cases[] = {
        {"crew, the caller's part", true, 0},
        {"crew, a helper's part", true, 2},
        {"crew, a part beyond the helpers", true, 5},
        {"threads of the call, the caller's part", false, 0},
        {"threads of the call, another part", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildCrew crew(3);
        std::atomic<int> done{0};
        auto part = [&](int k) {
            if (k == c.throwing)
                throw std::bad_alloc();
            done.fetch_add(1);
        };
        EXPECT_THROW(RunParts(c.crew ? &crew : nullptr, 6, part), std::bad_alloc);
        EXPECT_EQ(done.load(), 5);
        done = 0;
        RunParts(c.crew ? &crew : nullptr, 6, [&](int) { done.fetch_add(1); });
        EXPECT_EQ(done.load(), 6);
    }
}

// Helpers the system would not start leave their parts to the caller.
TEST(BuildPartsTest, RefusedThreadsLeaveTheirPartsToTheCaller) {
    const int startsLeft = lThreadStartsLeft;
    for (const int refusedAfter : {0, 1}) {
        SCOPED_TRACE(refusedAfter);
        lThreadStartsLeft = refusedAfter;
        BuildCrew crew(3);
        EXPECT_EQ(crew.size(), refusedAfter);
        std::atomic<int> done{0};
        RunParts(&crew, 4, [&](int) { done.fetch_add(1); });
        RunParts(nullptr, 4, [&](int) { done.fetch_add(1); });
        EXPECT_EQ(done.load(), 8);
    }
    lThreadStartsLeft = startsLeft;
}
} // namespace
