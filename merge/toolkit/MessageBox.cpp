/*
 * Passes each box request to the installed handler, or picks an answer itself when there is none.
 * The request is traced and counted as open first, so ModalDepth stays above zero while the
 * handler runs.
 */
#include "merge/toolkit/MessageBox.h"

#include "merge/toolkit/ModalDepth.h"
#include "merge/toolkit/Trace.h"

#include <utility>

namespace {
MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler;
    return handler;
}
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // An empty handler is accepted too and brings back the built-in answers.
    return std::exchange(currentHandler(), std::move(handler));
}

MsgAnswer ShowMessageBox(const MessageBoxRequest& request) {
    TRACE_FUNCTION("ShowMessageBox(const MessageBoxRequest&)");
    TRACE_TEXT("Box: " + request.title + ": " + request.text);
    ModalScope scope;
    if (currentHandler())
        return currentHandler()(request);
    // Nobody can be asked: take the answer that changes nothing.
    switch (request.buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}
