// Product libraries for the agent under load: start-up and the first pass succeed, and the service
// loop then allocates, formats and traces without end, so that a signal lands at any moment of that
// work. Tracing and the sockets layer are the real ones.
#include "platform/qzbnetp.h"
#include "platform/qzbosrv.h"
#include "platform/qzcclint.h"
#include "platform/qzccmnc.h"
#include "platform/sockets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

std::jmp_buf restartLoc;
int32_t restartLocSet = 0;

void error() {}
int pkbNetProcInit(const char* /*serverName*/) {
    return 0;
}
void pkbProcLogo() {}
int pkbNetProcAccept(int32_t* /*acceptValue*/) {
    return 0;
}

int pkbServiceLoop() {
    for (unsigned round = 0;; ++round) {
        size_t size = 16 + (round * 7919u) % 8192;
        char* block = static_cast<char*>(std::malloc(size));
        std::memset(block, 'w', size);
        std::string text(block, size % 48);
        char line[96];
        std::snprintf(line, sizeof line, "%u:%zu", round, size);
        text += line;
        if (round % 4 == 0) {
            TRACELINE = __LINE__;
            TRACEFILENAME = __FILE_NAME__;
            QZGTRACE("serving %s", text.c_str());
        }
        std::free(block);
    }
}

int pkbNetProcEnd() {
    return 0;
}

void stripTrailingSlash(char* /*path*/) {}
int verifyCacheDir(const char* /*dir*/) {
    return 0;
}
int InitializeCache(const char* /*cacheDir*/, int32_t /*initFlag*/, void* /*workArea*/) {
    return 0;
}
int getWorkFromProxy() {
    return 0;
}
void cleanUpListingFile() {}
void freeCacheShareMem() {}
int writeCacheToFile() {
    return 0;
}
const char* getCacheControlFileName() {
    return "";
}

void InitWindowsTCPIP() {
    WSAStartup();
}
