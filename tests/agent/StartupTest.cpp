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
    EXPECT_THAT(product.names(), ElementsAre("mcinit", "msgInit", "InitWindowsTCPIP", "QZGTRACE",
                                             "stripTrailingSlash", "msgGet", "QZGTRACE"));
    EXPECT_THAT(product.argsOf("QZGTRACE"),
                ElementsAre("Parse the command line", "Error parsing command line"));
}

TEST_F(AgentTest, TracePointsNameTheirPlaceAndAreSilentWithoutTheTraceFlag) {
    run({});
    EXPECT_GT(TRACELINE, 0);
    EXPECT_STREQ(TRACEFILENAME, "Agent.cpp");

    product = ProductDouble{};
    TRACEFLAG = 0;
    run({});
    EXPECT_EQ(product.count("QZGTRACE"), 0);
}

struct CacheCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> initResults;      // of InitializeCache, in order
    std::vector<std::string> initArgs; // expected; "." stands for the current directory
    std::vector<std::string> traces;   // expected after "Initialize the cache"
    bool fallbackMessage;              // message 2050 with the -c value and the current one
    bool reachesNetwork;               // pkbNetProcInit is called
};
void PrintTo(const CacheCase& c, std::ostream* os) {
    *os << c.name;
}

class CacheTest : public AgentTest, public ::testing::WithParamInterface<CacheCase> {
  protected:
    std::vector<std::string> withCwd(std::vector<std::string> texts) {
        for (std::string& text : texts) {
            if (text.starts_with(".")) {
                text = cwd + text.substr(1);
            }
        }
        return texts;
    }
};

TEST_P(CacheTest, InitialisesTheCacheWithOneRetryForAGivenDirectory) {
    const CacheCase& c = GetParam();
    product.results["InitializeCache"] = {c.initResults.begin(), c.initResults.end()};
    product.otherwise["pkbNetProcInit"] = 1; // ends the agent before any pass

    EXPECT_EQ(run(c.args), 0);
    EXPECT_THAT(product.argsOf("InitializeCache"), ElementsAreArray(withCwd(c.initArgs)));
    std::vector<std::string> traces = product.argsOf("QZGTRACE");
    traces.erase(traces.begin()); // "Parse the command line"
    EXPECT_THAT(traces, ElementsAreArray(c.traces));
    std::vector<std::string> expectedErrors;
    if (c.fallbackMessage) {
        expectedErrors.push_back("2050:/data/cache:" + cwd);
    }
    EXPECT_THAT(product.argsOf("error"), ElementsAreArray(expectedErrors));
    EXPECT_EQ(product.count("pkbNetProcInit"), c.reachesNetwork ? 1 : 0);
    EXPECT_EQ(product.count("pkbProcLogo"), 0);
    EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Agent, CacheTest,
    ::testing::Values(
        CacheCase{"GivenDirectoryFailsTwice",
                  {"-c", "/data/cache", "-s", "h"},
                  {1, 1},
                  {"/data/cache,0", ".,0"},
                  {"Initialize the cache", "Cache directory specified on command line",
                   "Error initializing cache"},
                  true,
                  false},
        CacheCase{"GivenDirectoryFailsThenCurrentOneWorks",
                  {"-n", "-c", "/data/cache", "-s", "h"},
                  {1, 0},
                  {"/data/cache,1", ".,1"},
                  {"Initialize the cache", "Cache directory specified on command line"},
                  true,
                  true},
        CacheCase{"CurrentDirectoryFailsOnce",
                  {"-s", "h"},
                  {1},
                  {".,0"},
                  {"Initialize the cache", "Error initializing cache"},
                  false,
                  false},
        CacheCase{
            "CacheWorks", {"-s", "h", "-n"}, {0}, {".,1"}, {"Initialize the cache"}, false, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AgentTest, NetworkInitialisationGetsTheServerNameAndItsFailureEndsTheAgentQuietly) {
    product.otherwise["pkbNetProcInit"] = 1;
    EXPECT_EQ(run({"-s", "user@host"}), 0);
    EXPECT_THAT(product.argsOf("pkbNetProcInit"), ElementsAre("user@host"));
    EXPECT_STREQ(agentData.serverNameCopy, "user@host");
    EXPECT_THAT(product.names(), Not(Contains("msgGet")));
    EXPECT_EQ(product.names().back(), "pkbNetProcInit");
}

// The process environment for one test; restored afterwards.
class TempDirectoryTest : public AgentTest {
  protected:
    void SetUp() override {
        AgentTest::SetUp();
        saveVariable("TMP", savedTmp_);
        saveVariable("VX_TMP", savedVxTmp_);
    }
    void TearDown() override {
        setVariable("TMP", savedTmp_);
        setVariable("VX_TMP", savedVxTmp_);
    }
    static void setVariable(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    static std::optional<std::string> variable(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

  private:
    static void saveVariable(const char* name, std::optional<std::string>& saved) {
        saved = variable(name);
    }
    std::optional<std::string> savedTmp_;
    std::optional<std::string> savedVxTmp_;
};

TEST_F(TempDirectoryTest, TmpComesFromTmpThenVxTmpThenTheCurrentDirectory) {
    const std::optional<std::string> unset;
    const std::string kLong(70000, 'v'); // longer than any fixed entry buffer
    struct Row {
        std::optional<std::string> tmp, vxTmp, expected; // expected "." is the current directory
    };
    for (const Row& row : {Row{"/t", "/v", "/t"}, Row{"", "/v", ""}, Row{".", "/v", "/v"},
                           Row{unset, "/v", "/v"}, Row{unset, "", ""}, Row{".", ".", "."},
                           Row{unset, unset, "."}, Row{unset, kLong, kLong}}) {
        setVariable("TMP", row.tmp);
        setVariable("VX_TMP", row.vxTmp);
        setTempDirectory();
        EXPECT_EQ(variable("TMP"), *row.expected == "." ? cwd : *row.expected)
            << "TMP=" << row.tmp.value_or("(unset)") << " VX_TMP=" << row.vxTmp.value_or("(unset)");
    }
    EXPECT_EQ(product.count("msgGet"), 0);
}

TEST_F(TempDirectoryTest, WithoutACurrentDirectoryTheUserIsToldAndTmpStaysUnset) {
    std::filesystem::path gone =
        std::filesystem::temp_directory_path() / ("vxagent-gone-" + std::to_string(getpid()));
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    setVariable("TMP", std::nullopt);
    setVariable("VX_TMP", std::nullopt);

    setTempDirectory();
    std::filesystem::current_path(cwd);

    EXPECT_EQ(variable("TMP"), std::nullopt);
    EXPECT_THAT(product.argsOf("error"), ElementsAre("2025"));
}

} // namespace
