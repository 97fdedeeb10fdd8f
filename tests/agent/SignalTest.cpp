#include "tests/agent/AgentFixture.h"

#include "platform/sockets.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <pthread.h>
#include <sys/mman.h>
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

// The trace line of a clean-up that the watchdog ended.
std::string cutShortCall(int signalNumber) {
    return "QZGTRACE(Cut short: QZB_sigserv with signal " + std::to_string(signalNumber) +
           " did not finish within a second)\n";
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

// A death-test pattern for output that ends with `text`: nothing comes after it, such as the line
// of a clean-up cut short or a sanitizer's report.
std::string endsWith(const std::string& text) {
    return pattern(text) + "$";
}

// The agent starts threads of its own, so a death test runs its statement in a process started
// afresh rather than forked from this one, whose threads a fork would not copy.
class SignalTest : public AgentTest {
  protected:
    void SetUp() override {
        AgentTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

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

class RaisedSignalTest : public SignalTest, public ::testing::WithParamInterface<SignalCause> {};

// The handler returns to the code it interrupted where that code can go on, so the statement
// waits for the agent's clean-up to end the process. The output ends with the clean-up's last
// line: the clean-up ended the process itself.
TEST_P(RaisedSignalTest, HandledSignalEndsTheProcessWith255AfterTheSocketsCleanUp) {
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
        "^" + endsWith(handlerCalls(signalNumber, {"WSACleanup()", "another arrival is ignored"})));
}

INSTANTIATE_TEST_SUITE_P(Agent, RaisedSignalTest,
                         ::testing::Values(SignalCause{"INT", SIGINT, raising(SIGINT)},
                                           SignalCause{"ABRT", SIGABRT, raising(SIGABRT)},
                                           SignalCause{"ILL", SIGILL, raising(SIGILL)},
                                           SignalCause{"FPE", SIGFPE, raising(SIGFPE)},
                                           SignalCause{"TERM", SIGTERM, raising(SIGTERM)},
                                           SignalCause{"SEGV", SIGSEGV, raising(SIGSEGV)},
                                           SignalCause{"HUP", SIGHUP, raising(SIGHUP)},
                                           SignalCause{"Abort", SIGABRT, [] { std::abort(); }},
                                           SignalCause{"MemoryFault", SIGSEGV,
                                                       writeToReadOnlyPage}),
                         [](const auto& row) { return std::string(row.param.name); });

// A signal that arrives as the agent ends on its own still ends the process with 255: the ordinary
// end waits for the clean-up that has begun. The clean-up is slowed down here so that an end that
// did not wait would come first, though not so much that the watchdog would end it.
TEST_F(SignalTest, SignalDuringTheOrdinaryEndStillEndsTheProcessWith255) {
    std::thread::id agentThread = std::this_thread::get_id();
    product.echo = true;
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
    EXPECT_EXIT(std::exit(agentMain(3, argv)), ::testing::ExitedWithCode(255),
                endsWith("pkbNetProcAccept(48)\n" + handlerCalls(SIGTERM, {"WSACleanup()"})));
}

// A clean-up that never finishes (stuck on a lock or a stream) does not keep the process alive:
// about a second after it began, the trace says that it was cut short and the process ends with
// 255; also when that trace line gets stuck in turn. (Nothing else would end it: the handler has
// returned. The time allowed includes starting the death test's process afresh.)
TEST_F(SignalTest, CleanUpThatNeverFinishesIsCutShortAndEndsTheProcessWith255) {
    for (bool reportStuck : {false, true}) {
        auto waitForEver = [] {
            for (;;) {
                pause();
            }
        };
        product.echo = true;
        product.onCall = [reportStuck, waitForEver,
                          cleanUpStuck =
                              std::make_shared<std::atomic<bool>>(false)](const std::string& name) {
            if (name == "WSACleanup") {
                cleanUpStuck->store(true);
                waitForEver();
            }
            if (name == "QZGTRACE" && reportStuck && cleanUpStuck->load()) {
                waitForEver();
            }
        };
        auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            {
                installSignalHandlers();
                std::raise(SIGTERM);
                waitForEver();
            },
            ::testing::ExitedWithCode(255),
            endsWith("QZGTRACE(Entering: QZB_sigserv with signal 15)\nWSACleanup()\n" +
                     cutShortCall(SIGTERM)))
            << (reportStuck ? "with the report stuck" : "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(SignalTest, SocketsCleanUpCancelsABlockingCallThatStopsIt) {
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
                    "^" + endsWith(handlerCalls(SIGTERM, row.expected)));
    }
}

// Signals sent with kill(), as by another process, to an agent serving a build.
struct SentSignals {
    const char* name;
    int ignoredAtStart;    // a signal that the agent's parent had ignored, or 0
    std::vector<int> sent; // in this order, a tenth of a second apart
    int cleanedUp;         // the signal whose clean-up ends the agent
};
void PrintTo(const SentSignals& c, std::ostream* os) {
    *os << c.name;
}

class SentSignalTest : public SignalTest, public ::testing::WithParamInterface<SentSignals> {};

TEST_P(SentSignalTest, ServingAgentEndsWith255AfterTheCleanUpOfTheFirstSignalItHandles) {
    const SentSignals& c = GetParam();
    product.echo = true;
    product.onCall = [&c](const std::string& name) {
        if (name != "pkbServiceLoop") {
            return;
        }
        // The agent's flow holds the stream that the clean-up writes to, as it holds the trace
        // stream while it writes a line, and lets it go once the clean-up has begun, if the
        // signal let it go on.
        flockfile(stderr);
        std::thread([&c] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr); // the signals go to the agent's threads
            for (int signalNumber : c.sent) {
                kill(getpid(), signalNumber);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }).detach();
        while (product.argsOf("QZGTRACE").back().find("QZB_sigserv") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        funlockfile(stderr);
        for (;;) {
            pause();
        }
    };
    char program[] = "vxagent", option[] = "-s", server[] = "host";
    char* argv[] = {program, option, server, nullptr};
    EXPECT_EXIT(
        {
            if (!std::freopen("/dev/null", "w", stdout)) {
                std::_Exit(2);
            }
            for (int signalNumber : {SIGHUP, SIGPIPE}) {
                std::signal(signalNumber, signalNumber == c.ignoredAtStart ? SIG_IGN : SIG_DFL);
            }
            agentMain(3, argv);
            std::_Exit(1); // a signal should have ended the process
        },
        ::testing::ExitedWithCode(255),
        endsWith("pkbServiceLoop()\n" + handlerCalls(c.cleanedUp, {"WSACleanup()"})));
}

INSTANTIATE_TEST_SUITE_P(
    Agent, SentSignalTest,
    ::testing::Values(
        SentSignals{"INT", 0, {SIGINT}, SIGINT}, SentSignals{"ABRT", 0, {SIGABRT}, SIGABRT},
        SentSignals{"ILL", 0, {SIGILL}, SIGILL}, SentSignals{"FPE", 0, {SIGFPE}, SIGFPE},
        SentSignals{"TERM", 0, {SIGTERM}, SIGTERM}, SentSignals{"SEGV", 0, {SIGSEGV}, SIGSEGV},
        SentSignals{"HUP", 0, {SIGHUP}, SIGHUP},
        // A broken pipe is not the agent's end: the write that met it failed.
        SentSignals{"PIPEIsIgnored", 0, {SIGPIPE, SIGTERM}, SIGTERM},
        // nohup: the agent outlives its terminal.
        SentSignals{"HUPIgnoredAtStartStaysIgnored", SIGHUP, {SIGHUP, SIGTERM}, SIGTERM}),
    [](const auto& row) { return std::string(row.param.name); });

// Standard output or standard error is a pipe whose reader has gone: the agent's writes to it
// fail, and it goes on to its ordinary end.
TEST_F(SignalTest, WritesToAReaderThatHasGoneFailAndTheAgentEndsAsUsual) {
    struct Row {
        const char* name;
        int brokenFd;
        std::vector<std::string> args;
        std::string lastCalls; // echoed to standard error
    };
    for (const Row& row : {Row{"usage on standard error", STDERR_FILENO, {}, ""},
                           // The started message is written in the first pass and flushed in each.
                           Row{"passes with standard output",
                               STDOUT_FILENO,
                               {"-s", "host"},
                               "pkbProcLogo()\npkbNetProcAccept(48)\n"}}) {
        product = ProductDouble{};
        product.echo = true;
        product.results["pkbNetProcAccept"] = {0, 1}; // two passes
        std::vector<char*> argv = {const_cast<char*>("vxagent")};
        for (const std::string& arg : row.args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        EXPECT_EXIT(
            {
                std::signal(SIGPIPE, SIG_DFL);
                int fds[2];
                if (pipe(fds) != 0 || close(fds[0]) != 0 || dup2(fds[1], row.brokenFd) < 0) {
                    std::_Exit(2);
                }
                std::exit(agentMain(static_cast<int>(argv.size()) - 1, argv.data()));
            },
            ::testing::ExitedWithCode(0), endsWith(row.lastCalls))
            << row.name;
    }
}

} // namespace
