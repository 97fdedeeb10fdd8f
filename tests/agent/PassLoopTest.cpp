/*
 * Runs the whole agent and checks its pass loop through the order of the recorded library calls. A
 * test programs results that make a pass succeed, fail or jump back to the restart point, and then
 * compares the calls, the value of restartLocSet at each one and the output. Each script must
 * contain something that ends the loop, since the double's default result of 0 lets passes go on
 * until its call limit.
 */
#include "tests/agent/AgentFixture.h"

#include "platform/qzbnetp.h"

#include <gmock/gmock.h>

#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The calls a pass makes, in order, with restartLocSet as each was made.
const std::vector<std::string> kPassCalls = {
    "pkbProcLogo",       "msgGet",           "pkbNetProcAccept",
    "pkbServiceLoop",    "getWorkFromProxy", "cleanUpListingFile",
    "freeCacheShareMem", "pkbNetProcEnd",    "writeCacheToFile"};

// Passes are told apart by their calls: pkbProcLogo opens each one, so counting it counts the
// passes begun.
class PassLoopTest : public AgentTest {
  protected:
    // The agent for server "user@host", with everything up to the loop succeeding.
    int runPasses() { return run({"-s", "user@host"}); }

    // The recorded calls that belong to passes, as "name/restartLocSet".
    std::vector<std::string> passCalls() const {
        // Filtering drops tracing and start-up calls, so the expected lists hold only the steps of
        // the passes.
        std::vector<std::string> result;
        for (const RecordedCall& call : product.calls) {
            if (std::find(kPassCalls.begin(), kPassCalls.end(), call.name) != kPassCalls.end()) {
                result.push_back(call.name + "/" + std::to_string(call.restartLocSet));
            }
        }
        return result;
    }

    // The message as the double words it: number, process id and host. The agent runs in this
    // process, so getpid gives the same id, and "user@host" is cut to "host".
    std::string startedMessage() const { return "2109:" + std::to_string(getpid()) + ":host"; }
};

// The window opens after a successful accept and is closed again before the cache is written. The
// second pass has no msgGet, as the started message belongs to the first pass only.
TEST_F(PassLoopTest, PassRunsEveryStepAndOpensTheRestartWindowOnlyAroundTheService) {
    product.results["pkbNetProcAccept"] = {0, 1}; // the second pass ends the loop
    EXPECT_EQ(runPasses(), 0);
    EXPECT_THAT(passCalls(),
                ElementsAre("pkbProcLogo/0", "msgGet/0", "pkbNetProcAccept/0", "pkbServiceLoop/1",
                            "getWorkFromProxy/1", "pkbServiceLoop/1", "cleanUpListingFile/1",
                            "freeCacheShareMem/1", "pkbNetProcEnd/1", "writeCacheToFile/0",
                            "pkbProcLogo/0", "pkbNetProcAccept/0"));
    EXPECT_THAT(product.argsOf("pkbNetProcAccept"), ElementsAre("48", "48"));
    EXPECT_EQ(out, startedMessage());
}

TEST_F(PassLoopTest, NetworkEndFailureEndsTheLoopBeforeTheCacheIsWritten) {
    product.otherwise["pkbNetProcEnd"] = 1;
    EXPECT_EQ(runPasses(), 0);
    EXPECT_EQ(product.names().back(), "pkbNetProcEnd");
    EXPECT_EQ(product.count("writeCacheToFile"), 0);
}

// The restart point belongs to the pass loop's frame: once the loop has ended, no library may
// resume it.
TEST_F(PassLoopTest, EveryEndOfTheLoopClosesTheRestartWindow) {
    struct Row {
        const char* end;
        std::map<std::string, std::deque<int>> results;
        std::map<std::string, int> otherwise;
    };
    // Each row leaves the loop by a different way out. In the last one the first pass resumes, the
    // second runs through on default results, and the third accept returns 1.
    for (const Row& row : {Row{"accept fails", {{"pkbNetProcAccept", {0, 1}}}, {}},
                           Row{"network end fails", {}, {{"pkbNetProcEnd", 1}}},
                           Row{"failure limit", {}, {{"pkbServiceLoop", 1}}},
                           Row{"cache write fails", {}, {{"writeCacheToFile", 2031}}},
                           Row{"accept fails after a resume",
                               {{"pkbServiceLoop", {kResume}}, {"pkbNetProcAccept", {0, 0, 1}}},
                               {}}}) {
        // Clears the recorded calls and any unused results of the row before, which would
        // otherwise steer this run.
        product = ProductDouble{};
        product.results = row.results;
        product.otherwise = row.otherwise;
        EXPECT_EQ(runPasses(), 0) << row.end;
        EXPECT_EQ(restartLocSet, 0) << row.end;
    }
}

// Results that make one of the three service calls of every pass fail.
struct FailureCase {
    const char* name;
    std::map<std::string, std::deque<int>> results;
    std::map<std::string, int> otherwise;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CountedFailureTest : public PassLoopTest,
                           public ::testing::WithParamInterface<FailureCase> {};

// A counted failure abandons its pass, so the clean-up steps are not reached and the next pass
// starts with a new logo. The fourth failure ends the loop, hence four logos and no fifth.
TEST_P(CountedFailureTest, FourCountedFailuresEndTheLoopBeforeTheNextLogo) {
    product.results = GetParam().results;
    product.otherwise = GetParam().otherwise;
    EXPECT_EQ(runPasses(), 0);
    EXPECT_EQ(product.count("pkbProcLogo"), 4);
    EXPECT_EQ(product.count("cleanUpListingFile") + product.count("freeCacheShareMem") +
                  product.count("pkbNetProcEnd"),
              0);
    std::string last = product.names().back();
    EXPECT_TRUE(last == "pkbServiceLoop" || last == "getWorkFromProxy") << last;
    EXPECT_EQ(out, startedMessage());
}

// A good pass calls pkbServiceLoop twice, so {0, 1} fails at the second call and four such pairs
// make four failed passes. In "Mixed", passes 1 and 4 fail in the service loop; passes 2 and 3 get
// 0 there and then fail in getWorkFromProxy.
INSTANTIATE_TEST_SUITE_P(
    Agent, CountedFailureTest,
    ::testing::Values(
        FailureCase{"FirstServiceLoop", {}, {{"pkbServiceLoop", 1}}},
        FailureCase{"WorkFromProxy", {}, {{"getWorkFromProxy", 1}}},
        FailureCase{"SecondServiceLoop", {{"pkbServiceLoop", {0, 1, 0, 1, 0, 1, 0, 1}}}, {}},
        FailureCase{"Mixed", {{"pkbServiceLoop", {1, 0, 0, 1}}}, {{"getWorkFromProxy", 1}}}),
    [](const auto& row) { return std::string(row.param.name); });

// The fourth service call jumps to the restart point instead of returning. Had the count survived
// the jump, the next failure would be the fourth and end the loop after five logos.
TEST_F(PassLoopTest, ResumeAfterThreeFailuresRestartsTheCountAndKeepsTheFirstPassMessage) {
    product.results["pkbServiceLoop"] = {1, 1, 1, kResume};
    product.otherwise["pkbServiceLoop"] = 1;
    product.otherwise["pkbNetProcEnd"] = 1; // ignored on the way back
    EXPECT_EQ(runPasses(), 0);

    EXPECT_EQ(product.count("pkbProcLogo"), 8); // 3 failures, the resumed pass, 4 failures
    std::vector<std::string> calls = passCalls();
    // Failed passes never free the shared memory, so the first such call with a closed window is
    // the clean-up after the jump. The slice starts one call earlier to show the service call that
    // resumed.
    auto resumed = std::find(calls.begin(), calls.end(), "freeCacheShareMem/0");
    ASSERT_NE(resumed, calls.end());
    EXPECT_THAT(
        std::vector<std::string>(resumed - 1, resumed + 3),
        ElementsAre("pkbServiceLoop/1", "freeCacheShareMem/0", "pkbNetProcEnd/0", "pkbProcLogo/0"));
    // The jump must not make the agent take the next pass for its first and announce itself again.
    EXPECT_EQ(product.count("msgGet"), 1);
    EXPECT_EQ(out, startedMessage());
}

// The first message names the control file; the second has the number that writeCacheToFile was
// programmed to return.
TEST_F(PassLoopTest, CacheWriteFailureReportsBothMessagesAndEndsTheAgent) {
    product.otherwise["writeCacheToFile"] = 2031;
    EXPECT_EQ(runPasses(), 0);
    std::vector<std::string> names = product.names();
    auto written = std::find(names.begin(), names.end(), "writeCacheToFile");
    EXPECT_THAT(std::vector<std::string>(written, names.end()),
                ElementsAre("writeCacheToFile", "getCacheControlFileName", "msgGet", "error",
                            "msgGet", "error"));
    EXPECT_THAT(product.argsOf("error"), ElementsAre("2030:/cache/vxagent.ctl", "2031"));
    EXPECT_EQ(product.count("pkbProcLogo"), 1);
}

} // namespace
