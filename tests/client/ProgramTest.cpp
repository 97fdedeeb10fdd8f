// The launcher as a process: its main with a scripted client library, run by a shell as a build
// or a script would run it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class LauncherProgramTest : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove(log_); }

    // Runs the launcher with `args` and both standard streams sent to one file, whose text goes to
    // `log`. Returns the exit code the shell sees, or -1 when the process did not exit.
    int run(const std::string& args) {
        std::string command = "'" SCRIPTED_VXCMD_PATH "' " + args + " >'" + log_ + "' 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        log = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string log;

  private:
    std::string log_ = ::testing::TempDir() + "vxcmd-program-" + std::to_string(getpid()) + ".log";
};

TEST_F(LauncherProgramTest, NoFailureEndsTheProcessWithZero) {
    struct Row {
        int result;
        int exitCode;
    };
    for (Row row : {Row{0, 0}, Row{1, 1}, Row{255, 255}, Row{256, 255}, Row{512, 255}, Row{-1, 255},
                    Row{-256, 255}, Row{65536, 255}, Row{257, 1}}) {
        EXPECT_EQ(run("result:" + std::to_string(row.result)), row.exitCode)
            << "result " << row.result;
    }
}

TEST_F(LauncherProgramTest, BothStreamsInOneFileKeepTheOrderOfTheCalls) {
    EXPECT_EQ(run("out:one err:two out:three out:four err:five result:1"), 1);
    EXPECT_EQ(log, "one\ntwo\nthree\nfour\nfive\n");
}

} // namespace
