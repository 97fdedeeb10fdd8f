#include "platform/sockets.h"

#include <atomic>

namespace {
// Lock-free, so that the clean-up may run in a signal handler.
std::atomic<int> users{0};
std::atomic<int> lastError{0};

int fail(int reason) {
    lastError = reason;
    return SOCKET_ERROR;
}
} // namespace

int WSAStartup() {
    ++users;
    return 0;
}

int WSACleanup() {
    int count = users.load();
    while (count > 0) {
        if (users.compare_exchange_weak(count, count - 1)) {
            return 0;
        }
    }
    return fail(WSANOTINITIALISED);
}

int WSAGetLastError() {
    return lastError;
}

int WSACancelBlockingCall() {
    return fail(WSAEINVAL);
}
