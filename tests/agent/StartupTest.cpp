/*
 * Drives the agent's start-up inside the test process and checks the order and arguments of the
 * product calls it makes. The fixture's product double records those calls, and the results a test
 * queues in it choose the branch the agent takes. The path under test runs from the command line
 * through the choice of TMP and the start of the cache to the network's initialisation, where a
 * failure result ends the agent early. Results and environment variables must therefore be set
 * before run() or setTempDirectory(), and the recorded calls are read afterwards.
 */
#include "tests/agent/AgentFixture.h"

#include "platform/qzccmnc.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

TEST_F(AgentTest, InvalidCommandLineShowsTheUsageAndEndsWithZero) {
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(err, "2114");
    EXPECT_EQ(out, "");
    // ElementsAre compares the whole list in order, so the test also shows that a refused command
    // line gets as far as the usage message without touching the cache or the network.
    EXPECT_THAT(product.names(), ElementsAre("mcinit", "msgInit", "InitWindowsTCPIP", "QZGTRACE",
                                             "stripTrailingSlash", "msgGet", "QZGTRACE"));
    EXPECT_THAT(product.argsOf("QZGTRACE"),
                ElementsAre("Parse the command line", "Error parsing command line"));
}

TEST_F(AgentTest, TracePointsNameTheirPlaceAndAreSilentWithoutTheTraceFlag) {
    run({});
    // The agent's last trace point leaves its place in these two, so they are read after the run.
    EXPECT_GT(TRACELINE, 0);
    EXPECT_STREQ(TRACEFILENAME, "Agent.cpp");

    // A fresh double drops the calls of the first run; otherwise its trace lines would be counted
    // below.
    product = ProductDouble{};
    TRACEFLAG = 0;
    run({});
    EXPECT_EQ(product.count("QZGTRACE"), 0);
}

// Unset and empty are different starting points: nullopt means that the variable does not exist,
// "" that it exists without a value.
const std::optional<std::string> kUnset;
const std::string k260(260, 'c');

// One start-up, from the command line and the environment to the network's start. "CWD" in an
// expected text stands for the current directory.
struct StartupCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> tmp, vxTmp; // the environment at the start
    // Empty when the agent is expected not to ask, either because no -c is given or because the
    // directory is refused earlier for its length.
    std::vector<int> verifyResults;        // of verifyCacheDir, in order
    // The last result decides whether the network is started: {1, 0} leads to it, {1, 1} does not.
    std::vector<int> initResults;          // of InitializeCache, in order
    // Expected:
    std::vector<std::string> initArgs; // InitializeCache's directory and flag, each call
    std::vector<std::string> traces;   // after "Parse the command line"
    // The message number and its arguments joined by colons: in "2050:/bad:/good" /bad was refused
    // and /good is used instead.
    std::vector<std::string> errors;   // messages reported through error
    bool usage;                        // message 2114 on standard error
    std::string tmpAtStart; // TMP at every InitializeCache and pkbNetProcInit; "" when no call
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

// The cases are built before a test object exists, so they carry the marker CWD, and the overloads
// below put in the real directory while the test runs.
class StartupTest : public AgentTest, public ::testing::WithParamInterface<StartupCase> {
  protected:
    // With the current directory /w, "CWD,0" becomes "/w,0" and "2050:/bad:CWD" becomes
    // "2050:/bad:/w"; a text without the marker comes back unchanged.
    std::string withCwd(std::string text) {
        for (size_t at; (at = text.find("CWD")) != std::string::npos;) {
            text.replace(at, 3, cwd);
        }
        return text;
    }
    std::vector<std::string> withCwd(std::vector<std::string> texts) {
        for (std::string& text : texts) {
            text = withCwd(text);
        }
        return texts;
    }
};

TEST_P(StartupTest, PreparesTheTemporaryDirectoryAndTheCacheBeforeTheNetwork) {
    const StartupCase& c = GetParam();
    setVariable("TMP", c.tmp);
    setVariable("VX_TMP", c.vxTmp);
    // The double keeps its results in another container type than the case does, so they are
    // copied over as iterator ranges.
    product.results["verifyCacheDir"] = {c.verifyResults.begin(), c.verifyResults.end()};
    product.results["InitializeCache"] = {c.initResults.begin(), c.initResults.end()};
    product.otherwise["pkbNetProcInit"] = 1; // ends the agent before any pass

    EXPECT_EQ(run(c.args), 0);
    EXPECT_THAT(product.argsOf("InitializeCache"), ElementsAreArray(withCwd(c.initArgs)));
    std::vector<std::string> traces = product.argsOf("QZGTRACE");
    traces.erase(traces.begin()); // "Parse the command line"
    EXPECT_THAT(traces, ElementsAreArray(c.traces));
    EXPECT_THAT(product.argsOf("error"), ElementsAreArray(withCwd(c.errors)));
    EXPECT_EQ(err, c.usage ? "2114" : "");
    // No results at all means that the command line was refused, so back() must not be reached in
    // that case.
    bool cacheStarted = !c.initResults.empty() && c.initResults.back() == 0;
    EXPECT_EQ(product.count("pkbNetProcInit"), cacheStarted ? 1 : 0);
    // TMP is compared as it was at the moment of the call, which shows that it was set before the
    // cache and the network could use it. Without a call the inner loop has nothing to compare.
    for (const char* call : {"InitializeCache", "pkbNetProcInit"}) {
        for (const std::string& tmp : product.tmpAt[call]) {
            EXPECT_EQ(tmp, withCwd(c.tmpAtStart)) << "TMP at " << call;
        }
    }
    EXPECT_EQ(product.count("pkbProcLogo"), 0);
    EXPECT_EQ(out, "");
}

// A failing cache is tried again in the current directory only if -c was given. With results {1,
// 1} and /data/cache the calls are "/data/cache,0" and "CWD,0", with message 2050 between the two
// directories. After a refused /bad the first attempt is already in the current directory, yet it
// is repeated there, hence "CWD,0" twice and two messages. Without -c one failure ends the
// start-up. The flag after the comma is 1 when -n is given, wherever it stands on the command
// line.
INSTANTIATE_TEST_SUITE_P(
    Agent, StartupTest,
    ::testing::Values(
        StartupCase{"GivenDirectoryFailsTwice",
                    {"-c", "/data/cache", "-s", "h"},
                    kUnset,
                    kUnset,
                    {0},
                    {1, 1},
                    {"/data/cache,0", "CWD,0"},
                    {"Initialize the cache", "Cache directory specified on command line",
                     "Error initializing cache"},
                    {"2050:/data/cache:CWD"},
                    false,
                    "CWD"},
        StartupCase{"GivenDirectoryFailsThenCurrentOneWorks",
                    {"-n", "-c", "/data/cache", "-s", "h"},
                    kUnset,
                    kUnset,
                    {0},
                    {1, 0},
                    {"/data/cache,1", "CWD,1"},
                    {"Initialize the cache", "Cache directory specified on command line"},
                    {"2050:/data/cache:CWD"},
                    false,
                    "CWD"},
        StartupCase{"RejectedDirectoryAndFailingCache",
                    {"-c", "/bad", "-s", "h"},
                    kUnset,
                    kUnset,
                    {1},
                    {1, 1},
                    {"CWD,0", "CWD,0"},
                    {"Initialize the cache", "Cache directory specified on command line",
                     "Error initializing cache"},
                    {"2050:/bad:CWD", "2050:/bad:CWD"},
                    false,
                    "CWD"},
        StartupCase{"CacheDirectoryTooLongIsRefusedNotCut",
                    {"-c", k260, "-s", "h"},
                    kUnset,
                    kUnset,
                    {},
                    {},
                    {},
                    {"Error parsing command line"},
                    {},
                    true,
                    ""},
        // The message names the directory that stays in use, the one the cache starts in.
        StartupCase{"AcceptedThenRejectedDirectoryKeepsTheAcceptedOne",
                    {"-c", "/good", "-c", "/bad", "-s", "h"},
                    kUnset,
                    kUnset,
                    {0, 1},
                    {0},
                    {"/good,0"},
                    {"Initialize the cache"},
                    {"2050:/bad:/good"},
                    false,
                    "CWD"},
        StartupCase{"AcceptedThenRejectedDirectoryWithFailingCache",
                    {"-c", "/good", "-c", "/bad", "-s", "h"},
                    kUnset,
                    kUnset,
                    {0, 1},
                    {1, 0},
                    {"/good,0", "CWD,0"},
                    {"Initialize the cache", "Cache directory specified on command line"},
                    {"2050:/bad:/good", "2050:/bad:CWD"},
                    false,
                    "CWD"},
        StartupCase{"CurrentDirectoryFailsOnce",
                    {"-s", "h"},
                    "/t",
                    kUnset,
                    {},
                    {1},
                    {"CWD,0"},
                    {"Initialize the cache", "Error initializing cache"},
                    {},
                    false,
                    "/t"},
        StartupCase{"TmpFromVxTmp",
                    {"-s", "h", "-n"},
                    ".",
                    "/vx",
                    {},
                    {0},
                    {"CWD,1"},
                    {"Initialize the cache"},
                    {},
                    false,
                    "/vx"},
        StartupCase{"EmptyVxTmpGivesTheCurrentDirectory",
                    {"-s", "h"},
                    kUnset,
                    "",
                    {},
                    {0},
                    {"CWD,0"},
                    {"Initialize the cache"},
                    {},
                    false,
                    "CWD"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AgentTest, NetworkInitialisationGetsTheServerNameAndItsFailureEndsTheAgentQuietly) {
    product.otherwise["pkbNetProcInit"] = 1;
    EXPECT_EQ(run({"-s", "user@host"}), 0);
    EXPECT_THAT(product.argsOf("pkbNetProcInit"), ElementsAre("user@host"));
    EXPECT_STREQ(agentData.serverNameCopy, "user@host");
    EXPECT_THAT(product.names(), Not(Contains("msgGet")));
    // Nothing is recorded after the failed call, neither a message nor a clean-up.
    EXPECT_EQ(product.names().back(), "pkbNetProcInit");
}

using TempDirectoryTest = AgentTest;

// An empty value or "." counts as not given, for TMP as for VX_TMP. So TMP="." with VX_TMP="/v"
// gives /v, and "." in both gives the full path of the current directory, not ".".
TEST_F(TempDirectoryTest, TmpComesFromTmpThenVxTmpThenTheCurrentDirectory) {
    const std::optional<std::string> unset;
    const std::string kLong(70000, 'v'); // longer than any fixed entry buffer
    struct Row {
        std::optional<std::string> tmp, vxTmp, expected; // expected "." is the current directory
    };
    for (const Row& row : {Row{"/t", "/v", "/t"}, Row{"", "/v", ""}, Row{".", "/v", "/v"},
                           Row{unset, "/v", "/v"}, Row{unset, "", "."}, Row{".", "", "."},
                           Row{".", ".", "."}, Row{unset, unset, "."}, Row{unset, kLong, kLong}}) {
        // setTempDirectory() changes TMP itself, so both variables are set anew for each row;
        // otherwise one row's result would be the next row's input.
        setVariable("TMP", row.tmp);
        setVariable("VX_TMP", row.vxTmp);
        setTempDirectory();
        EXPECT_EQ(variable("TMP"), *row.expected == "." ? cwd : *row.expected)
            << "TMP=" << row.tmp.value_or("(unset)") << " VX_TMP=" << row.vxTmp.value_or("(unset)");
    }
    EXPECT_EQ(product.count("msgGet"), 0);
}

TEST_F(TempDirectoryTest, WithoutACurrentDirectoryTheUserIsToldAndTmpStaysUnset) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    std::filesystem::path gone =
        std::filesystem::temp_directory_path() / ("vxagent-gone-" + std::to_string(getpid()));
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    // Linux lets a process remove its own current directory; asking for the path of that directory
    // then fails, which is the state this test needs.
    std::filesystem::remove(gone);
    // With both variables unset, only the current directory is left to fall back on.
    setVariable("TMP", std::nullopt);
    setVariable("VX_TMP", std::nullopt);

    setTempDirectory();
    // The process goes back to an existing directory, since the current directory is shared with
    // the tests that run after this one.
    std::filesystem::current_path(cwd);

    EXPECT_EQ(variable("TMP"), std::nullopt);
    EXPECT_THAT(product.argsOf("error"), ElementsAre("2025"));
}

} // namespace
