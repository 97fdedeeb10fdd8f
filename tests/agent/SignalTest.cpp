#include "tests/agent/AgentFixture.h"

#include "platform/sockets.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the double writes to standard error (with `echo`) from entering the handler to leaving it:
// the trace lines around `lines`.
std::string handlerCalls(int signalNumber, const std::vector<std::string>& lines) {
    std::string text =
        "QZGTRACE(Entering: QZB_sigserv with signal " + std::to_string(signalNumber) + ")\n";
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text + "QZGTRACE(Exiting: QZB_sigserv)\n";
}

// The same as a death-test pattern: every character outside letters, digits and spaces escaped.
std::string pattern(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\n') {
            escaped += "\n";
        } else {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') {
                escaped += '\\';
            }
            escaped += c;
        }
    }
    return escaped;
}

class SignalTest : public AgentTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, HandledSignalEndsTheProcessWith65535AfterTheSocketsCleanUp) {
    int signalNumber = GetParam();
    product.echo = true;
    product.onCall = [signalNumber](const std::string& name) {
        struct sigaction action {};
        if (name == "WSACleanup" && sigaction(signalNumber, nullptr, &action) == 0 &&
            action.sa_handler == SIG_IGN) {
            std::fputs("another arrival is ignored\n", stderr);
        }
    };
    EXPECT_EXIT(
        {
            installSignalHandlers();
            std::raise(signalNumber);
        },
        ::testing::ExitedWithCode(kSignalExitCode & 0xFF),
        pattern(handlerCalls(signalNumber, {"WSACleanup()", "another arrival is ignored"})));
}

INSTANTIATE_TEST_SUITE_P(Agent, SignalTest,
                         ::testing::Values(SIGINT, SIGABRT, SIGILL, SIGFPE, SIGTERM, SIGSEGV),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

TEST_F(AgentTest, SocketsCleanUpCancelsABlockingCallThatStopsIt) {
    struct Row {
        std::deque<int> cleanUpResults;
        int lastError;
        std::vector<std::string> expected;
    };
    for (const Row& row :
         {Row{{0}, 0, {"WSACleanup()"}},
          Row{{SOCKET_ERROR}, WSANOTINITIALISED, {"WSACleanup()", "WSAGetLastError()"}},
          Row{{SOCKET_ERROR, 0},
              WSAEINPROGRESS,
              {"WSACleanup()", "WSAGetLastError()", "WSACancelBlockingCall()", "WSACleanup()"}}}) {
        product = ProductDouble{};
        product.echo = true;
        product.results["WSACleanup"] = row.cleanUpResults;
        product.otherwise["WSAGetLastError"] = row.lastError;
        EXPECT_EXIT(QZB_sigserv(SIGTERM), ::testing::ExitedWithCode(255),
                    pattern(handlerCalls(SIGTERM, row.expected)));
    }
}

// A child process runs the agent until it is serving a build, then gets a real signal from here.
class RunningAgentTest : public AgentTest, public ::testing::WithParamInterface<int> {
  protected:
    void TearDown() override { std::remove(logName_.c_str()); }

    // Starts the agent in a child whose double writes every call to `logName_`. Returns its pid
    // once it is inside the service loop, or -1.
    pid_t startServingAgent() {
        int ready[2];
        if (pipe(ready) != 0) {
            return -1;
        }
        pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            serveUntilSignalled(ready[1]);
        }
        close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        bool serving = poll(&wait, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (!serving) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
        return child;
    }

    std::string log() const {
        std::ifstream in(logName_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    [[noreturn]] void serveUntilSignalled(int readyFd) {
        if (!std::freopen(logName_.c_str(), "w", stderr) ||
            !std::freopen("/dev/null", "w", stdout)) {
            _exit(1);
        }
        product.echo = true;
        product.onCall = [readyFd](const std::string& name) {
            if (name == "pkbServiceLoop") {
                (void)!write(readyFd, "s", 1);
                for (;;) {
                    pause();
                }
            }
        };
        char program[] = "vxagent", option[] = "-s", server[] = "host";
        char* argv[] = {program, option, server, nullptr};
        agentMain(3, argv);
        _exit(1); // the signal should have ended the process
    }

    std::string logName_ = ::testing::TempDir() + "vxagent-signal-" + std::to_string(getpid()) +
                           "-" + std::to_string(GetParam()) + ".log";
};

TEST_P(RunningAgentTest, SignalFromOutsideEndsTheAgentWithStatus255AfterTheSocketsCleanUp) {
    int signalNumber = GetParam();
    pid_t agent = startServingAgent();
    ASSERT_GT(agent, 0) << "the agent did not reach its service loop";
    ASSERT_EQ(kill(agent, signalNumber), 0);
    int status = 0;
    ASSERT_EQ(waitpid(agent, &status, 0), agent);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    std::string calls = log();
    EXPECT_TRUE(
        calls.ends_with("pkbServiceLoop()\n" + handlerCalls(signalNumber, {"WSACleanup()"})))
        << calls;
}

INSTANTIATE_TEST_SUITE_P(Agent, RunningAgentTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

} // namespace
