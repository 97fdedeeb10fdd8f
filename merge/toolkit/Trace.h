// Trace facility: entry/exit lines naming each function, and free text lines.
// Off by default; VXMERGE_TRACE=<file> (or "-" for standard error) turns it on. When off, a traced
// function costs one test of fTraceOn.
#pragma once
#include <string>
#include <string_view>

extern bool fTraceOn; // true while trace lines are written

// Opens the trace output at `target` (a file name, "-" for standard error, empty to turn off).
void TraceOpen(const std::string& target);
void TraceEnter(const char* signature);
void TraceExit(const char* signature);
void TraceText(std::string_view text);

// Writes the entry line now and the exit line when the enclosing scope ends.
class TraceFunction {
  public:
    explicit TraceFunction(const char* signature) : signature_(signature) {
        if (fTraceOn)
            TraceEnter(signature_);
    }
    ~TraceFunction() {
        if (fTraceOn)
            TraceExit(signature_);
    }
    TraceFunction(const TraceFunction&) = delete;
    TraceFunction& operator=(const TraceFunction&) = delete;

  private:
    const char* signature_;
};

#define TRACE_FUNCTION(signature) TraceFunction traceFunction_(signature)
#define TRACE_TEXT(text)                                                                           \
    do {                                                                                           \
        if (fTraceOn)                                                                              \
            TraceText(text);                                                                       \
    } while (0)
