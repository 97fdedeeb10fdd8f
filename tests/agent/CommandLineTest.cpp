/*
 * Checks how the agent's parser turns arguments into agentData, without running the agent itself.
 * A table of argument lists covers the server and flag options and the invalid forms; separate
 * tests program the double to accept or reject a cache directory and read back the messages. The
 * parser works from left to right and stops at the first invalid argument, so several expectations
 * describe a half-filled agentData.
 */
#include "tests/agent/AgentFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    int valid;
    const char* server; // after parsing
    int cacheInitFlag;
};
// GoogleTest finds this by argument type and prints the row's name in failure reports instead of
// its raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public AgentTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, ParsesOptions) {
    const CommandLineCase& c = GetParam();
    EXPECT_EQ(parse(c.args), c.valid);
    EXPECT_STREQ(agentData.serverName, c.server);
    EXPECT_EQ(agentData.cacheInitFlag, c.cacheInitFlag);
    // No row gives -c a value, so the current directory must stay in force, for invalid arguments
    // too.
    EXPECT_EQ(agentData.cacheDir, cwd);
    EXPECT_THAT(product.argsOf("stripTrailingSlash"), ElementsAre(cwd));
}

// The longest server name accepted; one more character, 260 in all, is refused and leaves
// serverName empty. A row keeps a pointer into this string, so it has to outlive the tests.
const std::string k259(259, 'h');

// The server column shows where parsing stopped: "?" comes before -s and leaves it empty, while a
// bad argument after "-s h" leaves "h".
INSTANTIATE_TEST_SUITE_P(
    Agent, CommandLineTest,
    ::testing::Values(CommandLineCase{"NoArguments", {}, 0, "", 0},
                      CommandLineCase{"NoValueOptionThenServer", {"-n", "-s", "x"}, 1, "x", 1},
                      CommandLineCase{"ServerOptionLast", {"-n", "-s"}, 0, "", 1},
                      CommandLineCase{"UnknownLetter", {"-s", "h", "-x"}, 0, "h", 0},
                      CommandLineCase{"DashAlone", {"-s", "h", "-"}, 0, "h", 0},
                      CommandLineCase{"NoDash", {"-s", "h", "name"}, 0, "h", 0},
                      CommandLineCase{"QuestionMark", {"?", "-s", "h"}, 0, "", 0},
                      CommandLineCase{"Capitals", {"-N", "-S", "H"}, 1, "H", 1},
                      CommandLineCase{
                          "LongOptionNameReadByItsSecondLetter", {"-server", "name"}, 1, "name", 0},
                      CommandLineCase{"LaterServerWins", {"-s", "a", "-s", "b"}, 1, "b", 0},
                      CommandLineCase{"NoServer", {"-n"}, 0, "", 1},
                      CommandLineCase{"CacheOptionLast", {"-s", "h", "-c"}, 0, "h", 0},
                      CommandLineCase{"LongestServerName", {"-s", k259}, 1, k259.c_str(), 0},
                      CommandLineCase{"ServerNameTooLong", {"-s", k259 + "h"}, 0, "", 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AgentTest, AcceptedCacheDirectoryReplacesTheCurrentOne) {
    EXPECT_EQ(parse({"-C", "/data/cache", "-s", "h"}), 1);
    EXPECT_STREQ(agentData.cacheDir, "/data/cache");
    EXPECT_STREQ(agentData.cacheDirArg, "/data/cache");
    EXPECT_THAT(product.argsOf("verifyCacheDir"), ElementsAre("/data/cache"));
    EXPECT_THAT(product.argsOf("msgGet"), IsEmpty());
}

TEST_F(AgentTest, RejectedCacheDirectoryKeepsTheCurrentOneAndTellsTheUser) {
    // A non-zero result means the directory is refused. Parsing still succeeds, because the agent
    // falls back to the current directory.
    product.otherwise["verifyCacheDir"] = 1;
    EXPECT_EQ(parse({"-c", "/bad", "-s", "h"}), 1);
    EXPECT_EQ(agentData.cacheDir, cwd);
    EXPECT_STREQ(agentData.cacheDirArg, "/bad");
    EXPECT_THAT(product.names({"msgGet", "error"}), ElementsAre("msgGet", "error"));
    EXPECT_THAT(product.argsOf("error"), ElementsAre("2050:/bad:" + cwd));
}

// -x ends the parsing, so the valid -s after it is never read, but the flag and the cache message
// from before it remain.
TEST_F(AgentTest, OptionsBeforeAnInvalidArgumentHaveTakenEffect) {
    product.otherwise["verifyCacheDir"] = 1;
    EXPECT_EQ(parse({"-n", "-c", "/bad", "-x", "-s", "h"}), 0);
    EXPECT_EQ(agentData.cacheInitFlag, 1);
    EXPECT_THAT(product.argsOf("error"), ElementsAre("2050:/bad:" + cwd));
    EXPECT_STREQ(agentData.serverName, "");
}

// With nothing after the sign, as in "user@", the whole name is kept rather than an empty host.
TEST_F(AgentTest, ServerHostIsTheTextAfterTheFirstAtSign) {
    EXPECT_STREQ(serverHostPart("user@host"), "host");
    EXPECT_STREQ(serverHostPart("a@b@c"), "b@c");
    EXPECT_STREQ(serverHostPart("host"), "host");
    EXPECT_STREQ(serverHostPart("user@"), "user@");
    EXPECT_STREQ(serverHostPart(""), "");
}

} // namespace
