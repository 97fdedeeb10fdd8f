// The agent program under load gets one of its handled signals at random moments of its work, a few
// hundred times: every run must end with 255 after a clean-up that finished on its own, and none
// may hang.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

constexpr int kRuns = 300;
constexpr int kMinRuns = 50; // fewer prove too little
// No new run starts after the budget once kMinRuns have been made, nor after the limit at all. A
// loaded machine, or ThreadSanitizer (half a second to start the agent), needs more than the
// budget for kMinRuns.
constexpr auto kBudget = std::chrono::seconds(20);
constexpr auto kRunLimit = std::chrono::seconds(100);
constexpr auto kStartLimit = std::chrono::seconds(5); // to reach the service loop
// The clean-up takes milliseconds and is cut short after a second; the limit leaves some room for
// a sanitizer build on a loaded machine. A run is waited for longer, to tell a slow end from a
// hang.
constexpr auto kEndLimit = milliseconds(1500);
constexpr auto kHangLimit = std::chrono::seconds(5);
constexpr int kLatestSignalMicroseconds = 20000; // after the agent starts serving

constexpr int kHandledSignals[] = {SIGINT, SIGABRT, SIGILL, SIGFPE, SIGTERM, SIGSEGV, SIGHUP};

// Where the agent's trace goes.
enum class Trace {
    File,                // a file of its own
    UnreadStandardError, // standard error, a pipe that nobody reads: the agent's writes get stuck
    StandardOutputPipe   // standard error, into the pipe of standard output (2>&1)
};

// Called once the agent is serving, with its pid and the reading end of its standard output (which
// it may close, setting it to -1).
using WhileServing = std::function<void(pid_t agent, int& outFd)>;

// This process's environment (a sanitizer's settings among it) with `traceVariable` in place of
// any VX_TRACE.
std::vector<char*> environmentWith(std::string& traceVariable) {
    std::vector<char*> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "VX_TRACE=", 9) != 0) {
            variables.push_back(*entry);
        }
    }
    variables.push_back(traceVariable.data());
    variables.push_back(nullptr);
    return variables;
}

struct Outcome {
    bool serving = false; // the agent reached its service loop
    bool ended = false;   // it ended within kHangLimit
    int status = 0;
    milliseconds endTime{0};
};

class AgentStressTest : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove(traceName_); }

    // Starts the agent with its trace where `trace` says, waits until it is serving (and, with
    // Trace::UnreadStandardError, until its writes are stuck), calls `whileServing`, lets it work
    // for `delayMicroseconds`, sends `signalNumber` and waits for its end.
    Outcome runOnce(int signalNumber, int delayMicroseconds, Trace trace = Trace::File,
                    const WhileServing& whileServing = {}) {
        std::filesystem::remove(traceName_);
        int out[2];
        int err[2] = {-1, -1};
        if (pipe2(out, O_CLOEXEC) != 0 ||
            (trace == Trace::UnreadStandardError && pipe2(err, O_CLOEXEC) != 0)) {
            return {};
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (trace == Trace::File) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_adddup2(
                &actions, trace == Trace::UnreadStandardError ? err[1] : out[1], STDERR_FILENO);
        }
        // As from a login shell: SIGPIPE and SIGHUP with their default actions.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGHUP);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::string traceVariable = "VX_TRACE=" + (trace == Trace::File ? traceName_ : "-");
        char program[] = LOADED_AGENT_PATH, option[] = "-s", server[] = "host";
        char* argv[] = {program, option, server, nullptr};
        std::vector<char*> envp = environmentWith(traceVariable);
        pid_t agent = -1;
        int spawned = posix_spawn(&agent, program, &actions, &attributes, argv, envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (err[1] >= 0) {
            close(err[1]);
        }
        Outcome outcome;
        if (spawned == 0) {
            outcome = signalWhenServing(agent, out[0], err[0], signalNumber, delayMicroseconds,
                                        whileServing);
        }
        if (out[0] >= 0) {
            close(out[0]);
        }
        if (err[0] >= 0) {
            close(err[0]);
        }
        return outcome;
    }

    const std::string& traceName() const { return traceName_; }

    std::string trace() const {
        std::ifstream in(traceName_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    // `unreadFd`, when not -1, is the reading end of a pipe that the agent writes to and that is
    // left unread.
    static Outcome signalWhenServing(pid_t agent, int& outFd, int unreadFd, int signalNumber,
                                     int delayMicroseconds, const WhileServing& whileServing) {
        Outcome outcome;
        outcome.serving =
            awaitText(outFd, "is serving builds") && (unreadFd < 0 || awaitFullPipe(unreadFd));
        if (outcome.serving) {
            if (whileServing) {
                whileServing(agent, outFd);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
            kill(agent, signalNumber);
            Clock::time_point sent = Clock::now();
            while (Clock::now() - sent < kHangLimit) {
                if (waitpid(agent, &outcome.status, WNOHANG) == agent) {
                    outcome.ended = true;
                    break;
                }
                std::this_thread::sleep_for(milliseconds(1));
            }
            outcome.endTime = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
        }
        if (!outcome.ended) {
            kill(agent, SIGKILL);
            waitpid(agent, nullptr, 0);
        }
        return outcome;
    }

    // Reads `fd` until `text` has come or kStartLimit has passed.
    static bool awaitText(int fd, const std::string& text) {
        std::string received;
        Clock::time_point deadline = Clock::now() + kStartLimit;
        while (received.find(text) == std::string::npos) {
            int left = static_cast<int>(
                std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count());
            pollfd wait{fd, POLLIN, 0};
            char buffer[256];
            ssize_t got = 0;
            if (left <= 0 || poll(&wait, 1, left) != 1 ||
                (got = read(fd, buffer, sizeof buffer)) <= 0) {
                return false;
            }
            received.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }

    // Waits until the pipe of `readFd` has stopped filling up (it is full: small writes do not
    // fill every page of it), so that a write to it has to wait for a reader.
    static bool awaitFullPipe(int readFd) {
        Clock::time_point deadline = Clock::now() + kStartLimit;
        for (int held = 0, before = -1; Clock::now() < deadline; before = held) {
            std::this_thread::sleep_for(milliseconds(100));
            if (ioctl(readFd, FIONREAD, &held) != 0) {
                return false;
            }
            if (held > 0 && held == before) {
                return true;
            }
        }
        return false;
    }

    std::string traceName_ =
        ::testing::TempDir() + "vxagent-stress-" + std::to_string(getpid()) + ".trace";
};

TEST_F(AgentStressTest, SignalAtAnyMomentEndsTheAgentWith255AfterItsCleanUp) {
    unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, kLatestSignalMicroseconds);
    Clock::time_point start = Clock::now();
    int runs = 0;
    milliseconds slowest{0};
    for (; runs < kRuns; ++runs) {
        Clock::duration spent = Clock::now() - start;
        if (spent >= kRunLimit || (spent >= kBudget && runs >= kMinRuns)) {
            break;
        }
        int signalNumber = kHandledSignals[runs % std::size(kHandledSignals)];
        int delayMicroseconds = delay(random);
        Outcome outcome = runOnce(signalNumber, delayMicroseconds);
        std::string where = "run " + std::to_string(runs) + " (seed " + std::to_string(seed) +
                            "): " + sigabbrev_np(signalNumber) + " after " +
                            std::to_string(delayMicroseconds) + " us";
        ASSERT_TRUE(outcome.serving) << where << ": the agent did not start serving";
        ASSERT_TRUE(outcome.ended) << where << ": the agent hung";
        ASSERT_LE(outcome.endTime, kEndLimit) << where << ": the agent ended too late";
        ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 255)
            << where << ": status " << outcome.status;
        std::string lines = trace();
        size_t entered = lines.find("): Entering: QZB_sigserv with signal " +
                                    std::to_string(signalNumber) + "\n");
        ASSERT_NE(entered, std::string::npos) << where << ": no clean-up in the trace";
        ASSERT_NE(lines.find("): Exiting: QZB_sigserv\n", entered), std::string::npos)
            << where << ": the clean-up did not finish";
        ASSERT_EQ(lines.find("): Cut short: QZB_sigserv"), std::string::npos)
            << where << ": the clean-up was cut short";
        slowest = std::max(slowest, outcome.endTime);
    }
    std::printf("%d runs, seed %u, slowest end %lld ms after the signal\n", runs, seed,
                static_cast<long long>(slowest.count()));
    EXPECT_GE(runs, kMinRuns) << "too few runs in " << kRunLimit.count() << " s";
}

// The clean-up's trace lines go to a stream whose writer, the agent's own flow, is stuck: the
// clean-up must not wait for it.
TEST_F(AgentStressTest, SignalWhileTheTraceIsStuckOnAnUnreadPipeStillEndsTheAgentWith255) {
    if (kThreadSanitizer) {
        // It runs a handler only once the interrupted call has returned, and the agent's flow
        // stays in its write to the unread pipe: the signal would never be handled.
        GTEST_SKIP() << "ThreadSanitizer holds back a signal that meets a write that never ends";
    }
    for (int signalNumber : kHandledSignals) {
        Outcome outcome = runOnce(signalNumber, 0, Trace::UnreadStandardError);
        std::string where = sigabbrev_np(signalNumber);
        ASSERT_TRUE(outcome.serving) << where << ": the agent did not start serving";
        ASSERT_TRUE(outcome.ended) << where << ": the agent hung";
        EXPECT_LE(outcome.endTime, kEndLimit) << where << ": the agent ended too late";
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 255)
            << where << ": status " << outcome.status;
    }
}

// `... 2>&1 | head -c 1`: the reader goes away while the agent is writing its trace to it. The
// writes fail and the agent keeps serving until it is stopped.
TEST_F(AgentStressTest, AgentWhoseReaderHasGoneKeepsServingUntilStopped) {
    bool running = false;
    Outcome outcome = runOnce(SIGTERM, 0, Trace::StandardOutputPipe, [&](pid_t agent, int& outFd) {
        close(outFd);
        outFd = -1;
        std::this_thread::sleep_for(milliseconds(300));
        siginfo_t ended{};
        running =
            waitid(P_PID, static_cast<id_t>(agent), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == 0; // left to be waited for by runOnce
    });
    ASSERT_TRUE(outcome.serving) << "the agent did not start serving";
    EXPECT_TRUE(running) << "the agent ended when its reader went away";
    ASSERT_TRUE(outcome.ended) << "the agent hung";
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 255)
        << "status " << outcome.status;
}

// The builds that the agent's libraries start must not inherit its trace file.
TEST_F(AgentStressTest, TraceFileIsClosedForTheProgramsTheAgentStarts) {
    std::string flags;
    Outcome outcome = runOnce(SIGTERM, 0, Trace::File, [&](pid_t agent, int&) {
        std::filesystem::path fds = "/proc/" + std::to_string(agent) + "/fd";
        for (const auto& entry : std::filesystem::directory_iterator(fds)) {
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path(), error) == traceName()) {
                std::ifstream info("/proc/" + std::to_string(agent) + "/fdinfo/" +
                                   entry.path().filename().string());
                for (std::string line; std::getline(info, line);) {
                    if (line.starts_with("flags:")) {
                        flags = line.substr(6);
                    }
                }
            }
        }
    });
    ASSERT_TRUE(outcome.serving) << "the agent did not start serving";
    ASSERT_FALSE(flags.empty()) << "the trace file is not open in the agent";
    EXPECT_NE(std::stoul(flags, nullptr, 8) & O_CLOEXEC, 0u) << "flags" << flags;
}

} // namespace
