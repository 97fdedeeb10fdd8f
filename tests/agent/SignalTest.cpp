#include "tests/agent/AgentFixture.h"

#include "platform/sockets.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// What the double writes to standard error (with `echo`) from entering the clean-up to leaving it:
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

// One way a handled signal reaches the agent, from inside the process.
struct SignalCause {
    const char* name;
    int signalNumber;
    std::function<void()> cause;
};
void PrintTo(const SignalCause& c, std::ostream* os) {
    *os << c.name;
}

std::function<void()> raising(int signalNumber) {
    return [signalNumber] { std::raise(signalNumber); };
}

// A store into a read-only page: a real memory fault, which the instruction repeats on return.
void writeToReadOnlyPage() {
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

// Standard output becomes a pipe whose reader has gone, and a message is written to it.
void writeToBrokenStandardOutput() {
    int fds[2];
    if (pipe(fds) == 0 && close(fds[0]) == 0 && dup2(fds[1], STDOUT_FILENO) >= 0) {
        std::fputs("message\n", stdout);
        std::fflush(stdout);
    }
}

class SignalTest : public AgentTest, public ::testing::WithParamInterface<SignalCause> {};

// The handler returns to the code it interrupted where that code can go on, so the statement
// waits for the agent's clean-up to end the process.
TEST_P(SignalTest, HandledSignalEndsTheProcessWith255AfterTheSocketsCleanUp) {
    const SignalCause& c = GetParam();
    int signalNumber = c.signalNumber;
    product.echo = true;
    product.onCall = [signalNumber](const std::string& name) {
        if (name != "WSACleanup") {
            return;
        }
        std::thread(installSignalHandlers).join(); // a pass beginning meanwhile
        struct sigaction action {};
        if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            std::fputs("another arrival is ignored\n", stderr);
        }
    };
    EXPECT_EXIT(
        {
            installSignalHandlers();
            c.cause();
            for (;;) {
                pause();
            }
        },
        ::testing::ExitedWithCode(kSignalExitCode & 0xFF),
        pattern(handlerCalls(signalNumber, {"WSACleanup()", "another arrival is ignored"})));
}

INSTANTIATE_TEST_SUITE_P(Agent, SignalTest,
                         ::testing::Values(SignalCause{"INT", SIGINT, raising(SIGINT)},
                                           SignalCause{"ABRT", SIGABRT, raising(SIGABRT)},
                                           SignalCause{"ILL", SIGILL, raising(SIGILL)},
                                           SignalCause{"FPE", SIGFPE, raising(SIGFPE)},
                                           SignalCause{"TERM", SIGTERM, raising(SIGTERM)},
                                           SignalCause{"SEGV", SIGSEGV, raising(SIGSEGV)},
                                           SignalCause{"HUP", SIGHUP, raising(SIGHUP)},
                                           SignalCause{"PIPE", SIGPIPE, raising(SIGPIPE)},
                                           SignalCause{"Abort", SIGABRT, [] { std::abort(); }},
                                           SignalCause{"MemoryFault", SIGSEGV, writeToReadOnlyPage},
                                           SignalCause{"BrokenStandardOutput", SIGPIPE,
                                                       writeToBrokenStandardOutput}),
                         [](const auto& row) { return std::string(row.param.name); });

// A signal that arrives as the agent ends on its own still ends the process with 255: the ordinary
// end waits for the clean-up that has begun. The clean-up is slowed down here so that an end that
// did not wait would come first.
TEST_F(AgentTest, SignalDuringTheOrdinaryEndStillEndsTheProcessWith255) {
    std::thread::id agentThread = std::this_thread::get_id();
    product.results["pkbNetProcAccept"] = {1}; // the loop ends in its first pass
    product.onCall = [agentThread](const std::string& name) {
        if (name == "pkbNetProcAccept") {
            std::raise(SIGTERM);
        } else if (name == "QZGTRACE" && std::this_thread::get_id() != agentThread) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    };
    char program[] = "vxagent", option[] = "-s", server[] = "host";
    char* argv[] = {program, option, server, nullptr};
    EXPECT_EXIT(std::exit(agentMain(3, argv)), ::testing::ExitedWithCode(255), "");
}

// A clean-up that never finishes (stuck on a lock or a stream) does not keep the process alive:
// it ends with 255 about a second after the clean-up began, well before the handler's own limit.
TEST_F(AgentTest, CleanUpThatNeverFinishesStillEndsTheProcessWith255) {
    product.onCall = [](const std::string& name) {
        if (name == "WSACleanup") {
            for (;;) {
                pause();
            }
        }
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            installSignalHandlers();
            std::raise(SIGTERM);
            for (;;) {
                pause();
            }
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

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

// A child process runs the agent until it is serving a build, then gets a real signal from here
// (SIGHUP: its terminal was closed; SIGPIPE: the reader of its output went away).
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

INSTANTIATE_TEST_SUITE_P(Agent, RunningAgentTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

} // namespace
