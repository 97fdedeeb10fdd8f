#include "platform/qzbnetp.h"

#include "platform/qzccmnc.h"

#include <cstdio>

// This installation has no network processing: no build service can be reached, so the
// connection is refused with a message and every later step has no connection to work on.

std::jmp_buf restartLoc;
int32_t restartLocSet = 0;

namespace {
constexpr int kNoNetworkMessage = 2200;
constexpr int kNotConnected = 1;
} // namespace

void error() {
    std::fputs(msgLast(), stderr);
    std::fflush(stderr);
}

int pkbNetProcInit(const char* serverName) {
    msgGet(kNoNetworkMessage, serverName);
    error();
    return kNotConnected;
}

void pkbProcLogo() {}

int pkbNetProcAccept(int32_t* /*acceptValue*/) {
    return kNotConnected;
}

int pkbServiceLoop() {
    return kNotConnected;
}

int pkbNetProcEnd() {
    return kNotConnected;
}
