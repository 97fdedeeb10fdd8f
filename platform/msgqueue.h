// The message queue of the calling thread: messages are posted to a window of the thread, taken
// from the queue in order and dispatched to the window's procedure.
#pragma once

#include <cstdint>

struct MsgWindow;

// Handles one message sent to `window`; the result goes back to the dispatcher.
using WindowProc = intptr_t (*)(MsgWindow* window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

// A window that receives messages: its procedure.
struct MsgWindow {
    WindowProc proc;
};

// One message. A thread message (such as WM_QUIT posted with no window) has a null `hwnd`.
struct MSG {
    MsgWindow* hwnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;

// Appends a message for `window` (or a thread message when null) to the calling thread's queue.
// Returns true.
bool PostMessageA(MsgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Takes the first queued message of the calling thread that is for `window` (any window when null)
// and lies in [filterMin, filterMax] (any message when both are 0), removing it with PM_REMOVE.
// Returns false at once when there is none; never waits.
bool PeekMessageA(MSG* msg, MsgWindow* window, uint32_t filterMin, uint32_t filterMax,
                  uint32_t removeFlag);

// Turns key messages into character messages. No keyboard feeds this queue, so there is nothing to
// translate: returns false.
bool TranslateMessage(const MSG* msg);

// Calls the procedure of the message's window and returns its result; a thread message has no
// window and gives 0.
intptr_t DispatchMessageA(const MSG* msg);
