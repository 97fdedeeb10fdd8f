// A build's work split into parts that run side by side: each part writes only what no other part
// reads or writes, so running them one after the other gives the same tables.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>

// The most parts a build splits a pass into.
constexpr int kMostBuildParts = 8;

// part(k), and what it threw, if anything.
template <typename Part> std::exception_ptr callCaught(const Part& part, int k) {
    try {
        part(k);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The first of lines 1..lines that part `part` of `parts` takes (lines + 1 for part `parts`).
inline int32_t partStart(int32_t lines, int part, int parts) {
    return static_cast<int32_t>(1 + int64_t{lines} * part / parts);
}

// Cores this process may run on: those its affinity allows (taskset, a container's share), which
// the count of the machine's cores does not tell.
inline int AllowedCores() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return CPU_COUNT(&allowed);
    const auto cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores > 0 ? cores : 1;
}

// Threads a build may still start; tests lower it to see builds go on when the system refuses to
// start one.
inline std::atomic<int> lThreadStartsLeft{1 << 30};

// Threads that help one build for as long as the crew lives, so that each pass pays for a wake-up
// rather than for starting threads. A thread that cannot be started leaves the crew smaller, and
// the caller takes its parts.
class BuildCrew {
  public:
    explicit BuildCrew(int helpers) { grow(helpers); }
    // Starts helpers until there are `helpers` of them, or the system refuses one.
    void grow(int helpers) {
        while (size_ < helpers && size_ < kMostBuildParts - 1) {
            try {
                if (lThreadStartsLeft.fetch_sub(1) <= 0)
                    throw std::system_error(
                        std::make_error_code(std::errc::resource_unavailable_try_again));
                const int k = size_ + 1;
                // A helper takes the rounds after its start.
                const uint64_t round = round_.load(std::memory_order_relaxed);
                threads_[size_] = std::thread([this, k, round] { serve(k, round); });
                ++size_;
            } catch (const std::system_error&) {
                return;
            }
        }
    }
    ~BuildCrew() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_.store(true, std::memory_order_release);
        }
        wake_.notify_all();
        for (int k = 0; k < size_; ++k)
            threads_[k].join();
    }
    BuildCrew(const BuildCrew&) = delete;
    BuildCrew& operator=(const BuildCrew&) = delete;

    // Helpers started.
    int size() const { return size_; }

    // Runs part(k) for each k in [0, parts) and returns once every part is done: part 0 and any
    // part beyond the helpers on the calling thread, part k on helper k. Parts never wait for
    // one another. A part that throws ends only itself: the first exception, by part, is thrown
    // here once the others are done.
    template <typename Part> void run(int parts, const Part& part) {
        const int helped = parts - 1 < size_ ? parts - 1 : size_;
        if (helped > 0) {
            job_ = &part;
            call_ = [](const void* job, int k) { (*static_cast<const Part*>(job))(k); };
            pending_.store(helped, std::memory_order_relaxed);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                round_.store((round_.load(std::memory_order_relaxed) & ~kPartsMask) + kRound +
                                 static_cast<uint64_t>(helped + 1),
                             std::memory_order_release);
            }
            wake_.notify_all();
        }
        std::exception_ptr first = callCaught(part, 0), beyond;
        for (int k = helped + 1; k < parts; ++k)
            if (std::exception_ptr error = callCaught(part, k); !beyond)
                beyond = std::move(error);
        if (helped > 0 &&
            !spinUntil([this] { return pending_.load(std::memory_order_acquire) == 0; })) {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [this] { return pending_.load(std::memory_order_acquire) == 0; });
        }
        for (int k = 1; k <= helped; ++k) {
            if (!first)
                first = std::move(errors_[k]);
            errors_[k] = nullptr;
        }
        if (!first)
            first = std::move(beyond);
        if (first)
            std::rethrow_exception(first);
    }

  private:
    // Waking a sleeping thread takes longer than many a pass: a thread that waits looks a while
    // before it sleeps. True when `ready` became true meanwhile.
    template <typename Ready> static bool spinUntil(const Ready& ready) {
        constexpr int kLooks = 20000;
        for (int look = 0; look < kLooks; ++look) {
            if (ready())
                return true;
#if defined(__x86_64__)
            __builtin_ia32_pause();
#endif
        }
        return ready();
    }

    // The round word: a count of rounds above kPartsMask, the parts of the round below it, so
    // that a helper that sits a round out reads nothing the caller may be writing for the next.
    static constexpr uint64_t kPartsMask = 0xFF, kRound = kPartsMask + 1;

    void serve(int k, uint64_t seen) {
        for (;;) {
            uint64_t round = seen;
            auto called = [&] {
                round = round_.load(std::memory_order_acquire);
                return closing_.load(std::memory_order_acquire) || round != seen;
            };
            if (!spinUntil(called)) {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, called);
            }
            if (closing_.load(std::memory_order_acquire))
                return;
            seen = round;
            if (k >= static_cast<int>(round & kPartsMask))
                continue;
            errors_[k] = callCaught([this](int part) { call_(job_, part); }, k);
            if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_one();
            }
        }
    }

    std::thread threads_[kMostBuildParts];
    int size_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // Written before round_ grows, read by the helpers that take part after they see it grow.
    const void* job_ = nullptr;
    void (*call_)(const void*, int) = nullptr;
    // What helper k's part threw, read once the round is done.
    std::exception_ptr errors_[kMostBuildParts];
    std::atomic<int> pending_{0};
    std::atomic<uint64_t> round_{0};
    std::atomic<bool> closing_{false};
};

// Runs part(k) for each k in [0, parts) on `crew`, or where there is none on threads started for
// the call, each joined before it returns (a part whose thread cannot be started runs on the
// calling thread after part 0). The first exception a part threw, by part, is thrown once every
// part is done.
template <typename Part> void RunParts(BuildCrew* crew, int parts, const Part& part) {
    if (parts <= 1) {
        part(0);
        return;
    }
    if (crew) {
        crew->run(parts, part);
        return;
    }
    std::thread threads[kMostBuildParts];
    std::exception_ptr errors[kMostBuildParts];
    parts = parts > kMostBuildParts ? kMostBuildParts : parts;
    for (int k = 1; k < parts; ++k) {
        try {
            if (lThreadStartsLeft.fetch_sub(1) <= 0)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            threads[k] = std::thread([&part, &errors, k] { errors[k] = callCaught(part, k); });
        } catch (const std::system_error&) {
        }
    }
    errors[0] = callCaught(part, 0);
    for (int k = 1; k < parts; ++k) {
        if (threads[k].joinable())
            threads[k].join();
        else
            errors[k] = callCaught(part, k);
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}
