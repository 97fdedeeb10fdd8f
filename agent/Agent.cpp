#include "agent/Agent.h"

#include "agent/SignalWatch.h"

#include "platform/qzbnetp.h"
#include "platform/qzbosrv.h"
#include "platform/qzcclint.h"
#include "platform/qzccmnc.h"
#include "platform/sockets.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <span>
#include <unistd.h>

AgentData agentData;

namespace {

// Message numbers of the product's catalogue.
constexpr int kMsgNoTempDirectory = 2025;  // no value
constexpr int kMsgCacheNotWritten = 2030;  // the cache control file name
constexpr int kMsgCacheDirFallback = 2050; // the -c value, then the directory used instead
constexpr int kMsgAgentStarted = 2109;     // process id, server host
constexpr int kMsgUsage = 2114;            // no value

// Service failures tolerated since the last restart: one more ends the pass loop.
constexpr int kMaxFailures = 3;

// The signals that end the agent after the sockets clean-up. SIGHUP (its terminal was closed)
// comes last, as it is left out when it was ignored at start.
constexpr int kHandledSignals[] = {SIGINT, SIGABRT, SIGILL, SIGFPE, SIGTERM, SIGSEGV, SIGHUP};

// SIGHUP was ignored when the agent started (nohup, or a parent that wants it to outlive the
// terminal): it stays ignored.
bool hangUpIgnoredAtStart = false;

// One trace point: the line and file go to the common library before the text.
#define AGENT_TRACE(...)                                                                           \
    do {                                                                                           \
        if (TRACEFLAG) {                                                                           \
            TRACELINE = __LINE__;                                                                  \
            TRACEFILENAME = __FILE_NAME__;                                                         \
            QZGTRACE(__VA_ARGS__);                                                                 \
        }                                                                                          \
    } while (0)

// cacheDir := the current directory without a trailing separator (empty when it is unknown or
// longer than the buffer).
void useCurrentDirectoryForCache() {
    if (getcwd(agentData.cacheDir, kPathMax) == nullptr) {
        agentData.cacheDir[0] = '\0';
    }
    stripTrailingSlash(agentData.cacheDir);
}

void reportCacheDirFallback() {
    msgGet(kMsgCacheDirFallback, agentData.cacheDirArg, agentData.cacheDir);
    error();
}

// Takes the value after option `index` into `buffer`. False when there is none or it does not fit;
// a value cut short would name another server or directory.
bool takeValue(int argc, char** argv, int& index, char* buffer) {
    if (index + 1 >= argc || std::strlen(argv[index + 1]) >= kPathMax) {
        return false;
    }
    ++index;
    std::strcpy(buffer, argv[index]);
    return true;
}

// -c: the value is recorded as typed and becomes the cache directory when the cache library
// accepts it; otherwise the directory in use stays and the user is told.
bool takeCacheDirectory(int argc, char** argv, int& index) {
    char candidate[kPathMax];
    if (!takeValue(argc, argv, index, candidate)) {
        return false;
    }
    agentData.cacheDirArg = argv[index];
    if (verifyCacheDir(candidate) == 0) {
        std::strcpy(agentData.cacheDir, candidate);
    } else {
        reportCacheDirFallback();
    }
    return true;
}

// InitializeCache, retried once with the current directory when a -c value was given.
bool initializeCache(char* workArea) {
    AGENT_TRACE("Initialize the cache");
    if (InitializeCache(agentData.cacheDir, agentData.cacheInitFlag, workArea) == 0) {
        return true;
    }
    if (agentData.cacheDirArg != nullptr) {
        AGENT_TRACE("Cache directory specified on command line");
        useCurrentDirectoryForCache();
        reportCacheDirFallback();
        if (InitializeCache(agentData.cacheDir, agentData.cacheInitFlag, workArea) == 0) {
            return true;
        }
    }
    AGENT_TRACE("Error initializing cache");
    return false;
}

// Message 2030, then the message that writeCacheToFile returned, each through `error`.
void reportCacheNotWritten(int messageNumber) {
    msgGet(kMsgCacheNotWritten, getCacheControlFileName());
    error();
    msgGet(messageNumber);
    error();
}

// The passes, until a network step fails, the cache cannot be written back or more than
// kMaxFailures service failures have been counted since the last restart.
//
// The network library may resume restartLoc while restartLocSet is 1: from the service loop to
// the end of the network processing, and between two passes. It comes back with the pass given up:
// the cache memory is freed, the network processing ended, and the failure count starts again.
// No object with a destructor lives in this frame, since a resume skips destructors.
void runPasses() {
    volatile int32_t failCount = 0; // counted service failures; kept across a resume
    for (;;) {
        restartLocSet = 0;
        installSignalHandlers();
        if (setjmp(restartLoc) != 0) {
            failCount = 0;
            restartLocSet = 0;
            freeCacheShareMem();
            pkbNetProcEnd();
            continue;
        }
        if (failCount > kMaxFailures) {
            return;
        }
        pkbProcLogo();
        if (agentData.firstPass) {
            std::fputs(msgGet(kMsgAgentStarted, static_cast<int>(getpid()),
                              serverHostPart(agentData.serverNameCopy)),
                       stdout);
        }
        agentData.firstPass = 0;
        std::fflush(stdout);
        if (pkbNetProcAccept(&agentData.acceptValue) != 0) {
            return;
        }
        restartLocSet = 1;
        if (pkbServiceLoop() != 0 || getWorkFromProxy() != 0 || pkbServiceLoop() != 0) {
            failCount = failCount + 1;
            continue;
        }
        cleanUpListingFile();
        freeCacheShareMem();
        int ended = pkbNetProcEnd();
        restartLocSet = 0; // also when the loop ends here: the restart point leaves with this frame
        if (ended != 0) {
            return;
        }
        if (int failure = writeCacheToFile(); failure != 0) {
            reportCacheNotWritten(failure);
            return;
        }
        restartLocSet = 1;
    }
}

// Before anything is written. A write to a pipe or socket whose reader has gone fails (EPIPE) like
// any other failed write instead of ending the agent, which runs unattended and is not stopped by
// a lost reader of its output; a parent may have ignored SIGPIPE already, as service managers do.
void prepareSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction hangUp {};
    hangUpIgnoredAtStart = sigaction(SIGHUP, nullptr, &hangUp) == 0 &&
                           (hangUp.sa_flags & SA_SIGINFO) == 0 && hangUp.sa_handler == SIG_IGN;
}

// Start-up and the pass loop; the exit code of every ordinary end.
int startAndServe(int argc, char** argv) {
    mcinit();
    msgInit();
    InitWindowsTCPIP();

    AGENT_TRACE("Parse the command line");
    if (!parseCommandLine(argc, argv)) {
        std::fputs(msgGet(kMsgUsage), stderr);
        AGENT_TRACE("Error parsing command line");
        std::fflush(stderr);
        return 0;
    }
    setTempDirectory();

    char workArea[kCacheWorkAreaSize]; // the cache library's, for the whole run
    if (!initializeCache(workArea)) {
        return 0;
    }

    std::memcpy(agentData.serverNameCopy, agentData.serverName, kPathMax);
    if (pkbNetProcInit(agentData.serverName) != 0) {
        return 0;
    }
    runPasses();
    return 0;
}

} // namespace

int agentMain(int argc, char** argv) {
    prepareSignals();
    int exitCode = startAndServe(argc, argv);
    settleSignals(); // a signal handled on the way out still ends the process with its code
    return exitCode;
}

int parseCommandLine(int argc, char** argv) {
    useCurrentDirectoryForCache();
    bool serverGiven = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (argument[0] != '-') { // also "?", which asks for the usage
            return 0;
        }
        switch (std::tolower(static_cast<unsigned char>(argument[1]))) {
        case 's':
            if (!takeValue(argc, argv, index, agentData.serverName)) {
                return 0;
            }
            serverGiven = true;
            break;
        case 'c':
            if (!takeCacheDirectory(argc, argv, index)) {
                return 0;
            }
            break;
        case 'n':
            agentData.cacheInitFlag = 1;
            break;
        default:
            return 0;
        }
    }
    return serverGiven ? 1 : 0;
}

void setTempDirectory() {
    const char* tmp = std::getenv("TMP");
    if (tmp != nullptr && std::strcmp(tmp, ".") != 0) {
        return;
    }
    const char* vxTmp = std::getenv("VX_TMP");
    if (vxTmp != nullptr && *vxTmp != '\0' && std::strcmp(vxTmp, ".") != 0) {
        setenv("TMP", vxTmp, 1);
        return;
    }
    char current[256];
    if (getcwd(current, sizeof current) != nullptr) {
        setenv("TMP", current, 1);
        return;
    }
    msgGet(kMsgNoTempDirectory);
    error();
}

const char* serverHostPart(const char* name) {
    const char* at = std::strchr(name, '@');
    return at != nullptr && at[1] != '\0' ? at + 1 : name;
}

void installSignalHandlers() {
    std::span<const int> handled(kHandledSignals);
    watchSignals(hangUpIgnoredAtStart ? handled.first(handled.size() - 1) : handled, QZB_sigserv,
                 reportCleanUpCutShort, kSignalExitCode);
}

void QZB_sigserv(int signalNumber) {
    AGENT_TRACE("Entering: QZB_sigserv with signal %i", signalNumber);
    std::signal(signalNumber, SIG_IGN);
    if (WSACleanup() != 0 && WSAGetLastError() == WSAEINPROGRESS) {
        WSACancelBlockingCall();
        WSACleanup();
    }
    AGENT_TRACE("Exiting: QZB_sigserv");
    // The agent's own flow may still be inside the libraries: exit handlers and destructors must
    // not run under it, and a stream it holds locked must not stop the end. So the standard
    // streams are flushed where they are free, and the process ends at once (the trace is written
    // line by line).
    for (FILE* stream : {stdout, stderr}) {
        if (ftrylockfile(stream) == 0) {
            std::fflush(stream);
            funlockfile(stream);
        }
    }
    _exit(kSignalExitCode);
}

void reportCleanUpCutShort(int signalNumber) {
    AGENT_TRACE("Cut short: QZB_sigserv with signal %i did not finish within a second",
                signalNumber);
}
