/*
 * Holds posted messages in a thread-local deque, so posting and peeking need no lock and reach no
 * other thread. Peeking copies out the first match and leaves the rest in order. Dispatching works
 * from the caller's copy, not the queue.
 */
#include "platform/msgqueue.h"

#include <algorithm>
#include <deque>

namespace {
thread_local std::deque<MSG> queue;

bool matches(const MSG& msg, MsgWindow* window, uint32_t filterMin, uint32_t filterMax) {
    // One zero bound still filters: 0 to 5 rejects WM_USER.
    bool anyMessage = filterMin == 0 && filterMax == 0;
    return (window == nullptr || msg.hwnd == window) &&
           (anyMessage || (msg.message >= filterMin && msg.message <= filterMax));
}
} // namespace

bool PostMessageA(MsgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    queue.push_back(MSG{window, message, wParam, lParam});
    return true;
}

bool PeekMessageA(MSG* msg, MsgWindow* window, uint32_t filterMin, uint32_t filterMax,
                  uint32_t removeFlag) {
    auto found = std::find_if(queue.begin(), queue.end(), [&](const MSG& queued) {
        return matches(queued, window, filterMin, filterMax);
    });
    // With no match, `*msg` keeps its old contents.
    if (found == queue.end()) {
        return false;
    }
    *msg = *found;
    if (removeFlag & PM_REMOVE) {
        queue.erase(found);
    }
    return true;
}

bool TranslateMessage(const MSG* /*msg*/) {
    return false;
}

intptr_t DispatchMessageA(const MSG* msg) {
    // A window without a procedure also gives 0.
    if (msg->hwnd == nullptr || msg->hwnd->proc == nullptr) {
        return 0;
    }
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
