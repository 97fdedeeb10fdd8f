/*
 * Stands in for the product libraries at link time, so that the agent's calls land in the global
 * `product`. Functions with a programmable result go through answer, which records the call, runs
 * the test's hook and then returns the next result or jumps to the agent's restart point; the
 * others only record, or hand back a plain value. One mutex guards the call list and the result
 * queues, because calls can come from several threads.
 */
#include "tests/agent/ProductDouble.h"

#include "platform/qzbnetp.h"
#include "platform/qzbosrv.h"
#include "platform/qzcclint.h"
#include "platform/qzccmnc.h"
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

ProductDouble product;

namespace {
// The signal clean-up calls the double on threads of its own, while the agent's flow may still be
// in it. Writing to standard error and `onCall` happen outside the lock, as they may wait for ever.
std::mutex calling;
} // namespace

// The agent sets this jump target and the flag below; answer jumps to it only while the flag is
// non-zero.
std::jmp_buf restartLoc;
int32_t restartLocSet = 0;
int32_t TRACEFLAG = 0;
thread_local int32_t TRACELINE = 0;
thread_local const char* TRACEFILENAME = "";

// Takes no lock, unlike argsOf and count, so use it once no other thread is calling the double.
std::vector<std::string> ProductDouble::names(const std::vector<std::string>& only) const {
    std::vector<std::string> result;
    for (const RecordedCall& call : calls) {
        if (only.empty() || std::find(only.begin(), only.end(), call.name) != only.end()) {
            result.push_back(call.name);
        }
    }
    return result;
}

std::vector<std::string> ProductDouble::argsOf(const std::string& name) const {
    std::lock_guard lock(calling);
    std::vector<std::string> result;
    for (const RecordedCall& call : calls) {
        if (call.name == name) {
            result.push_back(call.args);
        }
    }
    return result;
}

int ProductDouble::count(const std::string& name) const {
    return static_cast<int>(argsOf(name).size());
}

namespace {

// More calls than any scripted run makes: a loop that does not end fails the test instead.
constexpr size_t kCallLimit = 10000;

void record(const char* name, const char* args = "") {
    {
        // The inner block frees the mutex before the hook runs. A hook may call count or argsOf,
        // which take the same mutex and would otherwise block for ever.
        std::lock_guard lock(calling);
        if (product.calls.size() >= kCallLimit) {
            throw std::runtime_error("the agent did not stop calling the libraries");
        }
        // restartLocSet is copied now, before the answer can jump and the agent can change it.
        product.calls.push_back({name, args, restartLocSet});
    }
    if (product.echo) {
        std::fprintf(stderr, "%s(%s)\n", name, args);
    }
    if (product.onCall) {
        product.onCall(name);
    }
}

// Looking up a missing name creates an empty queue or a zero, so a function that was not
// programmed returns 0. With results {0, 1} and otherwise 5, the calls give 0, 1, 5, 5. The lookup
// can change the maps, which is why reading needs the lock too.
int nextResult(const char* name) {
    std::lock_guard lock(calling);
    std::deque<int>& queued = product.results[name];
    if (queued.empty()) {
        return product.otherwise[name];
    }
    int result = queued.front();
    queued.pop_front();
    return result;
}

// Records the call and gives its programmed result, or resumes the agent's restart point. The
// callers keep no object with a destructor alive, since a resume skips destructors.
int answer(const char* name, const char* args = "") {
    // Recording comes first, so a hook can still program the result of the very call it is told
    // about.
    record(name, args);
    int result = nextResult(name);
    if (result == kResume) {
        // Without an open window the jump target may be unset or belong to a frame that has ended,
        // and jumping there is undefined. The test fails instead, and the agent sees an ordinary
        // failure.
        if (restartLocSet == 0) {
            ADD_FAILURE() << name << " was told to resume while restartLocSet is 0";
            return 1;
        }
        std::longjmp(restartLoc, 1);
    }
    return result;
}

// A function of its own, so that its temporary strings are gone before the caller reaches answer,
// which may jump.
void noteTmp(const char* name) {
    const char* tmp = std::getenv("TMP");
    product.tmpAt[name].push_back(tmp != nullptr ? tmp : "(unset)");
}

// The values must be read with the types and order the agent passed them in, so a new message with
// values needs its own case here. 2050 reads its first text, then falls through to 2030 for the
// second: "/bad" and "/work" give "2050:/bad:/work".
std::string messageValues(int number, va_list values) {
    std::string text = std::to_string(number);
    switch (number) {
    case 2109:
        text += ":" + std::to_string(va_arg(values, int));
        text += std::string(":") + va_arg(values, const char*);
        break;
    case 2050:
        text += std::string(":") + va_arg(values, const char*);
        [[fallthrough]];
    case 2030:
        text += std::string(":") + va_arg(values, const char*);
        break;
    default:
        break;
    }
    return text;
}

} // namespace

void mcinit() {
    record("mcinit");
}
void msgInit() {
    record("msgInit");
}
// Only records; unlike the platform function it does not go on to WSAStartup, so no such call
// appears in the list.
void InitWindowsTCPIP() {
    record("InitWindowsTCPIP");
}

// The returned pointer leads into lastMessage, so the next msgGet or a reset of `product` ends its
// use.
const char* msgGet(int number, ...) {
    va_list values;
    va_start(values, number);
    product.lastMessage = messageValues(number, values);
    va_end(values);
    record("msgGet", product.lastMessage.c_str());
    return product.lastMessage.c_str();
}

const char* msgLast() {
    return product.lastMessage.c_str();
}

// Records whatever TRACEFLAG says, so a trace point shows up even with tracing off. Text beyond
// 511 characters is cut.
void QZGTRACE(const char* format, ...) {
    char text[512];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    record("QZGTRACE", text);
}

FILE* getStdout() {
    return stdout;
}
FILE* getStderr() {
    return stderr;
}

// Noting the latest message as the argument lets a test see which message was current at each
// report.
void error() {
    record("error", product.lastMessage.c_str());
}
int pkbNetProcInit(const char* serverName) {
    noteTmp("pkbNetProcInit");
    return answer("pkbNetProcInit", serverName);
}
void pkbProcLogo() {
    record("pkbProcLogo");
}
int pkbNetProcAccept(int32_t* acceptValue) {
    // A plain buffer rather than a string, because answer may jump past this frame without running
    // destructors.
    char args[16];
    std::snprintf(args, sizeof args, "%d", static_cast<int>(*acceptValue));
    return answer("pkbNetProcAccept", args);
}
int pkbServiceLoop() {
    return answer("pkbServiceLoop");
}
int pkbNetProcEnd() {
    return answer("pkbNetProcEnd");
}

// The path is recorded and left as it is, so tests see exactly what the agent passed in.
void stripTrailingSlash(char* path) {
    record("stripTrailingSlash", path);
}
int verifyCacheDir(const char* dir) {
    return answer("verifyCacheDir", dir);
}
int InitializeCache(const char* cacheDir, int32_t initFlag, void* workArea) {
    EXPECT_NE(workArea, nullptr);
    noteTmp("InitializeCache");
    char args[600];
    std::snprintf(args, sizeof args, "%s,%d", cacheDir, static_cast<int>(initFlag));
    return answer("InitializeCache", args);
}
int getWorkFromProxy() {
    return answer("getWorkFromProxy");
}
void cleanUpListingFile() {
    record("cleanUpListingFile");
}
void freeCacheShareMem() {
    record("freeCacheShareMem");
}
int writeCacheToFile() {
    return answer("writeCacheToFile");
}
const char* getCacheControlFileName() {
    record("getCacheControlFileName");
    return "/cache/vxagent.ctl";
}

int WSAStartup() {
    return answer("WSAStartup");
}
int WSACleanup() {
    return answer("WSACleanup");
}
// Programmed separately from the other socket calls: a failing WSACleanup does not set a reason
// here, so a test that needs one must supply both.
int WSAGetLastError() {
    return answer("WSAGetLastError");
}
int WSACancelBlockingCall() {
    return answer("WSACancelBlockingCall");
}
