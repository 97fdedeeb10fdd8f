#include "agent/SignalWatch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace {

// Shared with the handler: lock-free atomics, which a handler may read and write.
std::atomic<int> pipeWriteFd{-1};   // the watcher's pipe; -1 while there is none
std::atomic<pid_t> watcherPid{0};   // the process that the watcher thread belongs to
std::atomic<int> fallbackCode{255}; // exit code when the handler has to end the process itself
std::atomic<bool> recorded{false};  // a signal has been recorded
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// Set up before the watcher starts.
int pipeReadFd = -1;
std::atomic<SignalAction> signalAction{nullptr};
sigset_t watchedSignals; // those of the latest watchSignals that the handler returns from

// Held by watchSignals while it installs the handler, and by the watcher from the start of the
// clean-up on, never to be given back: a clean-up that has begun is never followed by a new
// installation, which would undo the clean-up's own choice for further arrivals.
std::mutex installing;

// How long the clean-up may take before the watchdog ends the process without it.
constexpr timespec kCleanUpLimit{1, 0};
sem_t cleanUpBegun; // posted by the watcher for the watchdog

// Raised by the hardware for the instruction being run, which would run again on return.
bool isFault(int signalNumber) {
    return signalNumber == SIGSEGV || signalNumber == SIGILL || signalNumber == SIGFPE ||
           signalNumber == SIGBUS;
}

bool mayReturnTo(int signalNumber, const siginfo_t* info) {
    if (signalNumber == SIGABRT) {
        return false;
    }
    return !isFault(signalNumber) || info == nullptr ||
           info->si_code <= 0; // <= 0: sent, not raised
}

// Async-signal-safe: sleeps in short steps so that the watcher can end the process meanwhile, and
// ends it after about five seconds when the watcher has not.
[[noreturn]] void awaitWatcher() {
    for (int step = 0; step < 100; ++step) {
        timespec interval{0, 50'000'000};
        nanosleep(&interval, nullptr);
    }
    _exit(fallbackCode.load());
}

void recordSignal(int signalNumber, siginfo_t* info, void* /*context*/) {
    int savedErrno = errno;
    recorded.store(true);
    int fd = pipeWriteFd.load();
    if (fd < 0 || watcherPid.load() != getpid()) {
        _exit(fallbackCode.load()); // nobody here to clean up
    }
    unsigned char number = static_cast<unsigned char>(signalNumber);
    (void)!write(fd, &number, 1); // non-blocking: a full pipe already holds a signal
    if (!mayReturnTo(signalNumber, info)) {
        awaitWatcher();
    }
    errno = savedErrno;
}

void* watch(void*) {
    unsigned char number = 0;
    ssize_t got;
    while ((got = read(pipeReadFd, &number, 1)) < 0 && errno == EINTR) {
    }
    if (got == 1) {
        sem_post(&cleanUpBegun);
        installing.lock(); // for good: the process ends with this clean-up
        signalAction.load()(number);
    }
    return nullptr;
}

// Ends the process with the fallback code when the clean-up has not ended it within
// kCleanUpLimit, for instance because it waits on a stream that nobody reads.
void* guardCleanUp(void*) {
    while (sem_wait(&cleanUpBegun) != 0) {
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kCleanUpLimit.tv_sec;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
    _exit(fallbackCode.load());
}

// Starts `body` on a detached thread of its own with the calling thread's signal mask.
bool startThread(void* (*body)(void*)) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, body, nullptr) != 0) {
        return false;
    }
    pthread_detach(thread);
    return true;
}

// A new pipe and watcher thread for this process; the thread blocks the signals that the handler
// returns from, so that they interrupt the agent's own flow rather than the clean-up.
bool startWatcher() {
    if (int old = pipeWriteFd.exchange(-1); old >= 0) {
        close(old); // a copy inherited through fork; the parent keeps its own
        close(pipeReadFd);
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    pipeReadFd = fds[0];

    sem_init(&cleanUpBegun, 0, 0);

    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &watchedSignals, &previous);
    // The watchdog first: a watcher must never run a clean-up that nothing guards.
    bool started = startThread(guardCleanUp) && startThread(watch);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    pipeWriteFd.store(fds[1]);
    watcherPid.store(getpid());
    return true;
}

} // namespace

void watchSignals(std::initializer_list<int> signals, SignalAction action, int fallbackExitCode) {
    std::unique_lock lock(installing, std::try_to_lock);
    if (!lock.owns_lock()) {
        return; // the clean-up has begun
    }
    signalAction.store(action);
    fallbackCode.store(fallbackExitCode);
    sigemptyset(&watchedSignals);
    for (int signalNumber : signals) {
        if (signalNumber != SIGABRT && !isFault(signalNumber)) {
            sigaddset(&watchedSignals, signalNumber);
        }
    }
    if (watcherPid.load() != getpid()) {
        startWatcher(); // without it the handler ends the process with the fallback code
    }

    struct sigaction handler {};
    handler.sa_sigaction = recordSignal;
    handler.sa_flags = SA_SIGINFO | SA_RESTART; // the interrupted calls go on as before
    sigemptyset(&handler.sa_mask);
    sigset_t unblock;
    sigemptyset(&unblock);
    for (int signalNumber : signals) {
        sigaction(signalNumber, &handler, nullptr);
        sigaddset(&unblock, signalNumber);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

void settleSignals() {
    pthread_sigmask(SIG_BLOCK, &watchedSignals, nullptr);
    if (recorded.load()) {
        awaitWatcher();
    }
}
