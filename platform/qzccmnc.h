// Common services of the product (qzccmnc): multibyte set-up, the message catalogue, tracing and
// the standard streams. This is our stand-in for the product library; the console programs call
// exactly these functions.
#pragma once

#include <cstdint>
#include <cstdio>

// Prepares multibyte (double-byte code page) character handling from the user's locale.
void mcinit();

// Prepares the message catalogue for msgGet.
void msgInit();

// The text of message `number` with the values substituted, in a buffer that stays valid until the
// next call. The caller passes exactly the values the message expects, in order. An unknown number
// gives a text that says so.
const char* msgGet(int number, ...);

// The text returned by the latest msgGet call (empty before the first).
const char* msgLast();

// Writes one trace line, prefixed with TRACEFILENAME and TRACELINE, when TRACEFLAG is non-zero.
// The line is written whole. Tracing never waits long for another thread's write: when the trace
// stream stays taken for a quarter of a second (its writer is stuck on a stream that nobody reads),
// the line is left out.
void QZGTRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tracing is on when non-zero: set at load time when VX_TRACE names a file ("-" for standard
// error).
extern int32_t TRACEFLAG;
// Source line and file of the trace point that writes the calling thread's next trace line; each
// thread has its own, so that threads tracing at once do not swap their trace points.
extern thread_local int32_t TRACELINE;
extern thread_local const char* TRACEFILENAME;

// The streams that the command client's standard-output and standard-error text go to.
FILE* getStdout();
FILE* getStderr();
