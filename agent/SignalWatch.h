// Signals that end the process after a clean-up, handled without doing the work in the handler.
//
// A handler may interrupt any code, also malloc or printf holding their locks, so it may call
// only async-signal-safe functions. Here the handler only records the signal: it writes its number
// into a pipe. A watcher thread waits on that pipe and runs the clean-up, which ends the process.
// The interrupted code goes on meanwhile and gives its locks back, so the clean-up cannot
// deadlock on them. The clean-up may still wait on something else for ever (a lock held by code
// that is itself stuck writing to a stream nobody reads): a watchdog thread ends the process with
// the fallback exit code when the clean-up has not ended it about a second after it began, after a
// reporter thread has had a moment to say so.
#pragma once

#include <span>

// The clean-up for a recorded signal; it ends the process and does not return.
using SignalAction = void (*)(int signalNumber);

// Makes sure the watcher runs in this process (it is started once, and again in a child made by
// fork, which has no copy of the thread), then installs the recording handler for `signals` and
// unblocks them in the calling thread. The watcher calls `action` on its own thread with the first
// signal recorded; later arrivals are recorded but wake nobody. Should `action` not have ended the
// process a second after it began, the reporter calls `late` with the same signal (to say that the
// clean-up was cut short; it gets a few tenths of a second) and the process ends with
// `fallbackExitCode`. Once the clean-up has begun, a call changes nothing, so that the dispositions
// the clean-up chose stay.
//
// The handler returns to the interrupted code, except where that code cannot go on: SIGABRT raised
// by abort() (which would end the process as soon as the handler returns) and a memory, instruction
// or arithmetic fault raised by the code itself (the instruction would fault again); the same
// signals sent with kill() are returned from. Where it cannot return, it waits for the watcher to
// end the process, and ends it with `fallbackExitCode` itself after a few seconds, should the
// clean-up never finish. It does the same, at once, when it runs in a process without a watcher
// (one that could not be started, or a forked child that has not called this).
void watchSignals(std::span<const int> signals, SignalAction action, SignalAction late,
                  int fallbackExitCode);

// For the end of the program: blocks the signals of the latest watchSignals in the calling thread
// (so that one arriving from now on leaves the ordinary end as it is) and, when one has already
// been recorded, waits for the watcher to end the process. Returns when none was recorded.
void settleSignals();
