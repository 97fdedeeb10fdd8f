#include "merge/toolkit/MessageBox.h"

#include <utility>

namespace {
MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler;
    return handler;
}
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(currentHandler(), std::move(handler));
}

MsgAnswer ShowMessageBox(const MessageBoxRequest& request) {
    if (currentHandler())
        return currentHandler()(request);
    return request.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
}
