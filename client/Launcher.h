// The command client's console front end: hands its arguments to the client library and writes
// the text the library produces to the standard streams.
#pragma once

#include <cstdint>

// The program: runs the client command named by the arguments and returns its exit code, the
// client's result as processExitCode gives it.
int launcherMain(int argc, char** argv);

// The exit code for the client's `result`. A process keeps only the low 8 bits of its exit code,
// so a failure such as 256 would look like success: a non-zero result whose low 8 bits are 0
// becomes 255, which is what a shell also sees for -1 and 65535. Every other result is kept.
int processExitCode(int result);

// Write `text` unchanged (no line end added) to the client's standard-output or standard-error
// stream and flush it, then service the thread's window messages. The other two values are
// ignored. Return 0.
int writeStdoutText(const char* text, int32_t ignored1, int32_t ignored2);
int writeStderrText(const char* text, int32_t ignored1, int32_t ignored2);

// Dispatches every message waiting in the calling thread's queue and returns as soon as it is
// empty, without waiting. A quit message is dispatched like any other.
void drainMessageQueue();
