/*
 * Writes trace lines to stderr or a file, as chosen by the environment at start-up or later by
 * TraceOpen. traceFile and fTraceOn change together, and the writers do nothing while no file is
 * open.
 */
#include "merge/toolkit/Trace.h"

#include <cstdio>
#include <cstdlib>

namespace {
FILE* traceFile = nullptr;

void closeTrace() {
    // stderr belongs to the whole process and must stay open.
    if (traceFile && traceFile != stderr)
        std::fclose(traceFile);
    traceFile = nullptr;
    fTraceOn = false;
}

// Reads VXMERGE_TRACE once, before main runs.
bool openFromEnvironment() {
    const char* target = std::getenv("VXMERGE_TRACE");
    if (target && *target)
        TraceOpen(target);
    return fTraceOn;
}
} // namespace

bool fTraceOn = false;
// Exists for the call in its initialiser. The two variables it sets have constant initialisers, so
// nothing resets them afterwards.
static const bool traceFromEnvironment = openFromEnvironment();

void TraceOpen(const std::string& target) {
    closeTrace();
    if (target.empty())
        return;
    // Append mode keeps the traces of earlier runs.
    traceFile = target == "-" ? stderr : std::fopen(target.c_str(), "a");
    fTraceOn = traceFile != nullptr;
}

void TraceEnter(const char* signature) {
    if (traceFile)
        std::fprintf(traceFile, "-> %s\n", signature);
}

void TraceExit(const char* signature) {
    if (traceFile)
        std::fprintf(traceFile, "<- %s\n", signature);
}

void TraceText(std::string_view text) {
    if (traceFile) {
        // The precision bounds the output, since a string_view need not end in a null character.
        std::fprintf(traceFile, "   %.*s\n", static_cast<int>(text.size()), text.data());
        // Also pushes out the enter and exit lines buffered before it, so they survive a crash.
        std::fflush(traceFile);
    }
}
