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
std::atomic<SignalAction> lateAction{nullptr};
sigset_t watchedSignals; // the latest watchSignals' signals but the faults: the helpers block them

// Held by watchSignals while it installs the handler, and by the watcher from the start of the
// clean-up on, never to be given back: a clean-up that has begun is never followed by a new
// installation, which would undo the clean-up's own choice for further arrivals.
std::mutex installing;

// How long the clean-up may take before the watchdog ends the process without it, and how long
// the report of a clean-up cut short may take in turn.
constexpr timespec kCleanUpLimit{1, 0};
constexpr timespec kReportLimit{0, 400'000'000};
std::atomic<int> cleanUpSignal{0}; // the signal whose clean-up has begun
sem_t cleanUpBegun;                // posted by the watcher for the watchdog
sem_t cleanUpLate;                 // posted by the watchdog for the reporter

// Raised by the hardware for the instruction being run, which would run again on return.
bool isFault(int signalNumber) {
    return signalNumber == SIGSEGV || signalNumber == SIGILL || signalNumber == SIGFPE ||
           signalNumber == SIGBUS;
}

// Whether the interrupted code can go on. It cannot after abort(), which ends the process as soon
// as the handler returns, nor after a fault raised by the instruction being run. The same signals
// sent with kill() (by another process, say `kill -ABRT`) interrupt code that can go on, which
// may hold a lock that the clean-up needs, such as the trace stream's.
bool mayReturnTo(int signalNumber, const siginfo_t* info) {
    if (signalNumber == SIGABRT) {
        return info != nullptr && info->si_code == SI_USER;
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
        cleanUpSignal.store(number);
        sem_post(&cleanUpBegun);
        installing.lock(); // for good: the process ends with this clean-up
        signalAction.load()(number);
    }
    return nullptr;
}

void awaitPost(sem_t* semaphore) {
    while (sem_wait(semaphore) != 0) {
    }
}

void sleepUntil(const timespec& deadline) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
}

timespec later(timespec time, const timespec& interval) {
    time.tv_sec += interval.tv_sec;
    time.tv_nsec += interval.tv_nsec;
    if (time.tv_nsec >= 1'000'000'000) {
        time.tv_sec += 1;
        time.tv_nsec -= 1'000'000'000;
    }
    return time;
}

// The watchdog: when the clean-up has not ended the process within kCleanUpLimit (it waits, for
// instance, on a stream that nobody reads), has the reporter say so and ends the process with the
// fallback code, kReportLimit later at most, since the report may get stuck the same way.
void* guardCleanUp(void*) {
    awaitPost(&cleanUpBegun);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline = later(deadline, kCleanUpLimit);
    sleepUntil(deadline);
    sem_post(&cleanUpLate);
    sleepUntil(later(deadline, kReportLimit));
    _exit(fallbackCode.load());
}

void* reportLateCleanUp(void*) {
    awaitPost(&cleanUpLate);
    if (SignalAction late = lateAction.load()) {
        late(cleanUpSignal.load());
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

// A new pipe and the helper threads (watcher, watchdog, reporter) for this process. They block the
// watched signals other than faults, so that a signal sent to the process interrupts the agent's
// own flow, which can go on and give back what it holds, rather than the clean-up.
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
    sem_init(&cleanUpLate, 0, 0);

    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &watchedSignals, &previous);
    // The watchdog first: a watcher must never run a clean-up that nothing guards.
    bool started =
        startThread(guardCleanUp) && startThread(reportLateCleanUp) && startThread(watch);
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

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer waits a second in _exit by default (to catch races at the end), by which time
// the watchdog would have ended the process in place of the clean-up.
extern "C" const char* __tsan_default_options() {
    return "atexit_sleep_ms=0";
}
#endif

void watchSignals(std::span<const int> signals, SignalAction action, SignalAction late,
                  int fallbackExitCode) {
    std::unique_lock lock(installing, std::try_to_lock);
    if (!lock.owns_lock()) {
        return; // the clean-up has begun
    }
    signalAction.store(action);
    lateAction.store(late);
    fallbackCode.store(fallbackExitCode);
    sigemptyset(&watchedSignals);
    for (int signalNumber : signals) {
        if (!isFault(signalNumber)) {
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
