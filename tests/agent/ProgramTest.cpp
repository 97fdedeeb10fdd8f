// The agent program as a user starts it, with the product libraries of this installation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AgentProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "vxagent-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs vxagent with `args` in the test's directory, with TMP and VX_TMP unset. Returns its
    // exit code; its standard error is in `err`.
    int run(const std::string& args) {
        std::string command = "cd '" + dir_.string() +
                              "' && env -u TMP -u VX_TMP '" VXAGENT_PATH "' " + args +
                              " >out 2>err";
        int status = std::system(command.c_str());
        std::ifstream in(dir_ / "err");
        std::stringstream text;
        text << in.rdbuf();
        err = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
    std::string err;
};

TEST_F(AgentProgramTest, WithoutABuildServiceTheUserIsToldAndTheAgentEndsWithZero) {
    EXPECT_EQ(run("-s user@buildhost"), 0);
    EXPECT_EQ(err, "vxagent: no build service can be reached for server user@buildhost: this "
                   "installation has no network processing.\n");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "vxagent.ctl")) << "the cache was not initialised";
}

TEST_F(AgentProgramTest, InvalidCommandLineShowsTheUsageAndEndsWithZero) {
    EXPECT_EQ(run("-x"), 0);
    EXPECT_EQ(err, "usage: vxagent -s server [-c cache-directory] [-n]\n");
}

TEST_F(AgentProgramTest, UnusableCacheDirectoryFallsBackToTheCurrentOne) {
    EXPECT_EQ(run("-c /nonexistent/cache -s host"), 0);
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              "vxagent: the cache directory /nonexistent/cache cannot be used; using " +
                  dir_.string() + " instead.\n");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "vxagent.ctl"));
}

} // namespace
