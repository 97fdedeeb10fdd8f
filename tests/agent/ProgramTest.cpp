// The agent program as a user starts it, with the product libraries of this installation.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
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

// A run that was ended during a cache write left its temporary file; the next start removes it,
// also when it cannot use the cache, and leaves the control file as it was. Only a file or a link
// of that name is removed: a directory stays, and the file that a link names is not touched.
TEST_F(AgentProgramTest, LeftoverTemporaryCacheFileIsRemovedAtStart) {
    enum class Leftover { File, LinkToAFile, Directory };
    std::filesystem::path outside = dir_ / "outside";
    for (Leftover leftover : {Leftover::File, Leftover::LinkToAFile, Leftover::Directory}) {
        std::filesystem::path temporary = dir_ / "vxagent.ctl.new";
        std::filesystem::remove_all(temporary);
        std::ofstream(dir_ / "vxagent.ctl") << "not a cache\n";
        std::ofstream(outside) << "kept\n";
        switch (leftover) {
        case Leftover::File:
            std::ofstream(temporary) << "vxagent cache";
            break;
        case Leftover::LinkToAFile:
            std::filesystem::create_symlink(outside, temporary);
            break;
        case Leftover::Directory:
            std::filesystem::create_directory(temporary);
            break;
        }
        std::string where = "leftover " + std::to_string(static_cast<int>(leftover));
        EXPECT_EQ(run("-s host"), 0) << where;
        EXPECT_EQ(std::filesystem::is_directory(std::filesystem::symlink_status(temporary)),
                  leftover == Leftover::Directory)
            << where;
        if (leftover != Leftover::Directory) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)))
                << where;
        }
        std::ifstream control(dir_ / "vxagent.ctl");
        std::string header;
        EXPECT_TRUE(std::getline(control, header) && header == "not a cache") << where << header;
        std::ifstream kept(outside);
        std::string text;
        EXPECT_TRUE(std::getline(kept, text) && text == "kept") << where << text;
    }
}

// Standard output and standard error are a pipe whose reader has gone before the agent writes its
// message, and SIGPIPE has its default action: the write fails and the agent ends as usual.
TEST_F(AgentProgramTest, ReaderThatHasGoneDoesNotEndTheAgent) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char program[] = VXAGENT_PATH, option[] = "-s", server[] = "host";
    char* argv[] = {program, option, server, nullptr};
    pid_t agent = -1;
    int spawned = posix_spawn(&agent, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(agent, &status, 0), agent);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? std::string("ended by ") + sigabbrev_np(WTERMSIG(status))
                                : "status " + std::to_string(status));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "vxagent.ctl")) << "the cache was not initialised";
}

} // namespace
