#include "platform/qzccmnc.h"

#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The catalogue: printf formats whose conversions match the values each message takes.
struct CatalogEntry {
    int number;
    const char* format;
};

constexpr CatalogEntry kCatalog[] = {
    {2025, "vxagent: TMP cannot be set because the current directory cannot be determined.\n"},
    {2030, "vxagent: the cache control file %s could not be written.\n"},
    {2031, "vxagent: the cache control file could not be created or replaced.\n"},
    {2050, "vxagent: the cache directory %s cannot be used; using %s instead.\n"},
    {2109, "vxagent: build agent (process %d) is serving builds for %s.\n"},
    {2114, "usage: vxagent -s server [-c cache-directory] [-n]\n"},
    {2200, "vxagent: no build service can be reached for server %s: this installation has no "
           "network processing.\n"},
};

char messageText[2048] = "";

const char* findFormat(int number) {
    for (const CatalogEntry& entry : kCatalog) {
        if (entry.number == number) {
            return entry.format;
        }
    }
    return nullptr;
}

// Opened once at load time, so that tracing needs no set-up call.
FILE* openTraceStream() {
    const char* name = std::getenv("VX_TRACE");
    if (name == nullptr || *name == '\0') {
        return nullptr;
    }
    if (std::strcmp(name, "-") == 0) {
        return stderr;
    }
    // "e": close-on-exec, so that the programs the libraries start do not inherit the trace.
    FILE* stream = std::fopen(name, "ae");
    if (stream != nullptr) {
        std::setvbuf(stream, nullptr, _IOLBF, 0);
    }
    return stream;
}

FILE* traceStream = openTraceStream();

// Locks the trace stream for the calling thread, waiting a quarter of a second at most for another
// thread to give it back.
constexpr int kTraceWaitSteps = 250;
constexpr timespec kTraceWaitStep{0, 1'000'000};
bool takeTraceStream() {
    for (int step = 0; ftrylockfile(traceStream) != 0; ++step) {
        if (step == kTraceWaitSteps) {
            return false;
        }
        nanosleep(&kTraceWaitStep, nullptr);
    }
    return true;
}

} // namespace

int32_t TRACEFLAG = traceStream != nullptr;
thread_local int32_t TRACELINE = 0;
thread_local const char* TRACEFILENAME = "";

void mcinit() {
    std::setlocale(LC_CTYPE, "");
}

// The catalogue is built in, so there is nothing to load.
void msgInit() {}

const char* msgGet(int number, ...) {
    const char* format = findFormat(number);
    if (format == nullptr) {
        std::snprintf(messageText, sizeof messageText, "message %d is not in the catalogue.\n",
                      number);
        return messageText;
    }
    va_list values;
    va_start(values, number);
    std::vsnprintf(messageText, sizeof messageText, format, values);
    va_end(values);
    return messageText;
}

const char* msgLast() {
    return messageText;
}

void QZGTRACE(const char* format, ...) {
    if (!TRACEFLAG || traceStream == nullptr) {
        return;
    }
    // The line is made before the stream is taken, so that the stream is held only to write it.
    std::string line =
        std::string(TRACEFILENAME) + "(" + std::to_string(static_cast<int>(TRACELINE)) + "): ";
    va_list values;
    va_start(values, format);
    va_list measuring;
    va_copy(measuring, values);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length > 0) {
        size_t start = line.size();
        line.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data() + start, static_cast<size_t>(length) + 1, format, values);
        line.resize(start + static_cast<size_t>(length));
    }
    va_end(values);
    line += '\n';
    if (!takeTraceStream()) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), traceStream);
    funlockfile(traceStream);
}

FILE* getStdout() {
    return stdout;
}

FILE* getStderr() {
    return stderr;
}
