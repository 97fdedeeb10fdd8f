#include "merge/engine/TextBlock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One mapped file. The state says who may touch the mapping: the thread that builds the tables
// while it sets the mapping up or takes it down, the lease-break handler once it is in place.
enum State : int {
    kFree,      // no mapping
    kSettingUp, // leased, being mapped; a break that comes now is left for the set-up to handle
    kBroken,    // a break came during the set-up
    kMapped,    // in place; a break copies it
    kBusy,      // being copied, or taken down
};

struct Mapping {
    std::atomic<int> state{kFree};
    int fd = -1; // holds the lease
    char* at = nullptr;
    std::size_t bytes = 0;
};

// File A and file B; a third slot spare.
Mapping mappings[3];
char* blockStart = nullptr;
std::size_t blockSize = 0;

int leaseSignal() {
    return SIGRTMIN + 2;
}

// Puts fresh memory with the same bytes in the place of the mapped pages, then gives up the lease.
// Runs in the signal handler, so only system calls and memcpy. Without the memory for the copy
// the lease is given up all the same (the other program would otherwise wait for the system's
// lease-break time, and then go on anyway).
void copyAndUnlease(Mapping& m) {
    void* copy = mmap(nullptr, m.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy != MAP_FAILED) {
        std::memcpy(copy, m.at, m.bytes);
        if (mremap(copy, m.bytes, m.bytes, MREMAP_MAYMOVE | MREMAP_FIXED, m.at) == MAP_FAILED)
            munmap(copy, m.bytes);
    }
    fcntl(m.fd, F_SETLEASE, F_UNLCK);
    close(m.fd);
    m.fd = -1;
    m.state.store(kFree);
}

// The signal names the descriptor whose lease is broken.
void onLeaseBreak(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    for (Mapping& m : mappings) {
        int state = m.state.load();
        if (state == kMapped && m.fd == info->si_fd &&
            m.state.compare_exchange_strong(state, kBusy))
            copyAndUnlease(m);
        else if (state == kSettingUp)
            m.state.compare_exchange_strong(state, kBroken);
    }
    errno = savedErrno;
}

bool installHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(leaseSignal(), &action, nullptr) == 0;
    }();
    return installed;
}

void unmapBack(char* at, std::size_t bytes) {
    // The range goes back to fresh zeros, to be read into.
    mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
}
} // namespace

std::size_t TextPageSize() {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

char* ReserveTextBlock(std::size_t size) {
    if (blockStart || size == 0)
        return nullptr;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    blockStart = static_cast<char*>(block);
    blockSize = size;
    return blockStart;
}

void ReleaseTextBlock() {
    for (Mapping& m : mappings) {
        for (int state = m.state.load(); state != kFree; state = m.state.load()) {
            if (state == kMapped && m.state.compare_exchange_strong(state, kBusy)) {
                fcntl(m.fd, F_SETLEASE, F_UNLCK);
                close(m.fd);
                m.fd = -1;
                m.state.store(kFree);
            } else {
                sched_yield(); // the handler is copying it
            }
        }
    }
    if (blockStart)
        munmap(blockStart, blockSize);
    blockStart = nullptr;
    blockSize = 0;
}

uint64_t MapFilePages(int fd, char* at, uint64_t count) {
    const std::size_t page = TextPageSize();
    if (count < page || !blockStart || at < blockStart ||
        reinterpret_cast<std::uintptr_t>(at) % page != 0 || !installHandler())
        return 0;
    Mapping* slot = nullptr;
    for (Mapping& m : mappings) {
        int state = kFree;
        if (m.state.compare_exchange_strong(state, kSettingUp)) {
            slot = &m;
            break;
        }
    }
    if (!slot)
        return 0;
    // A descriptor of its own holds the lease for as long as the pages are mapped.
    const int leaseFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    struct stat status {};
    bool leased = leaseFd >= 0 && fcntl(leaseFd, F_SETSIG, leaseSignal()) == 0 &&
                  fcntl(leaseFd, F_SETOWN, getpid()) == 0 &&
                  fcntl(leaseFd, F_SETLEASE, F_RDLCK) == 0 && fstat(leaseFd, &status) == 0;
    // Under the lease the length holds still; only pages that are whole inside it are mapped.
    const uint64_t length =
        leased ? std::min<uint64_t>(count, static_cast<uint64_t>(status.st_size)) : 0;
    const std::size_t bytes = static_cast<std::size_t>(length - length % page);
    bool mapped = false;
    if (bytes > 0 && at + bytes <= blockStart + blockSize) {
        mapped = mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, leaseFd, 0) !=
                 MAP_FAILED;
#ifdef MADV_POPULATE_READ
        // Every page now: a page that cannot be read fails here, where the file is read instead
        // and the failure told, not later as a fault.
        if (mapped && madvise(at, bytes, MADV_POPULATE_READ) != 0) {
            unmapBack(at, bytes);
            mapped = false;
        }
#endif
    }
    if (!mapped) {
        if (leased)
            fcntl(leaseFd, F_SETLEASE, F_UNLCK);
        if (leaseFd >= 0)
            close(leaseFd);
        slot->state.store(kFree);
        return 0;
    }
    slot->fd = leaseFd;
    slot->at = at;
    slot->bytes = bytes;
    int state = kSettingUp;
    if (!slot->state.compare_exchange_strong(state, kMapped)) {
        // The lease was broken while the pages were being mapped: copy them now.
        slot->state.store(kBusy);
        copyAndUnlease(*slot);
    }
    return bytes;
}

bool TextBlockIsPrivate() {
    for (Mapping& m : mappings)
        if (m.state.load() != kFree)
            return false;
    return true;
}
