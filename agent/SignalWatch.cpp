#include "agent/SignalWatch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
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
        signalAction.load()(number);
    }
    return nullptr;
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

    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &watchedSignals, &previous);
    pthread_t thread;
    bool started = pthread_create(&thread, nullptr, watch, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    pthread_detach(thread);
    pipeWriteFd.store(fds[1]);
    watcherPid.store(getpid());
    return true;
}

} // namespace

void watchSignals(std::initializer_list<int> signals, SignalAction action, int fallbackExitCode) {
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
