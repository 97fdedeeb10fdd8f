// The build agent: prepares the work cache, connects to the build service and then works in
// passes until a network step fails, the cache cannot be written back or too many service failures
// have been counted. The work itself is done by the product libraries; this is the program that
// drives them.
#pragma once

#include <cstdint>

// Path and name buffers hold at most kPathMax - 1 characters and a terminator.
constexpr int kPathMax = 260;

// The agent's process-wide state.
struct AgentData {
    char serverName[kPathMax] = {};     // value of -s, handed to pkbNetProcInit
    char serverNameCopy[kPathMax] = {}; // copy taken just before pkbNetProcInit; for message 2109
    char cacheDir[kPathMax] = {};       // the cache directory: the current one or an accepted -c
    const char* cacheDirArg = nullptr;  // the -c value as typed, also when it was rejected
    int32_t cacheInitFlag = 0;          // 1 with -n; handed to InitializeCache
    int32_t acceptValue = 48;           // handed (by address) to every pkbNetProcAccept
    int32_t firstPass = 1;              // non-zero until the first pass has shown message 2109
};
extern AgentData agentData;

// Exit code of a process ended by one of the handled signals (a shell sees 255).
constexpr int kSignalExitCode = 65535;

// The whole program: start-up, then the pass loop. Returns the exit code, 0 at every ordinary end.
// SIGPIPE is ignored from the start: a write to a reader that has gone fails and the agent goes on.
int agentMain(int argc, char** argv);

// Reads -s server, -c cache directory and -n, in any order and repeated (the later value wins).
// Only the second character of an option is looked at, in either case. Returns 1 when the command
// line is valid (no error and a server given), else 0; options before an error have taken effect.
int parseCommandLine(int argc, char** argv);

// Makes sure TMP names a directory: kept when set to anything but "."; else taken from VX_TMP
// (unless it is empty or "."), else the current directory; message 2025 when there is none.
void setTempDirectory();

// The text after the first "@" of `name`, or the whole name when there is no "@" or nothing
// follows it.
const char* serverHostPart(const char* name);

// Handles SIGINT, SIGABRT, SIGILL, SIGFPE, SIGTERM, SIGSEGV and SIGHUP (the terminal was closed;
// left ignored when agentMain found it ignored, as under nohup): the handler only records the
// signal, and the agent's signal watcher thread then runs QZB_sigserv (see SignalWatch.h). Once
// QZB_sigserv has begun, a call leaves the signals as the clean-up set them.
void installSignalHandlers();

// Ends the process after a handled signal: ignores further arrivals of the signal, cleans up the
// sockets layer (cancelling a blocking call that stops the clean-up) and ends the process at once
// with kSignalExitCode. Runs on the signal watcher's thread, never inside a signal handler; should
// it not finish within about a second, the watcher's watchdog calls reportCleanUpCutShort and ends
// the process with the same code.
[[noreturn]] void QZB_sigserv(int signalNumber);

// Traces "Cut short: QZB_sigserv with signal N did not finish within a second", so that a trace
// tells a clean-up that finished from one that the watchdog ended.
void reportCleanUpCutShort(int signalNumber);
