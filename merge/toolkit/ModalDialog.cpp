#include "merge/toolkit/ModalDialog.h"

#include "merge/toolkit/ModalDepth.h"
#include "merge/toolkit/Trace.h"

#include <QDialog>

#include <utility>

namespace {
ModalDialogHandler& currentHandler() {
    static ModalDialogHandler handler;
    return handler;
}
} // namespace

ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler) {
    return std::exchange(currentHandler(), std::move(handler));
}

int ShowModal(QDialog& dialog) {
    TRACE_FUNCTION("ShowModal(QDialog&)");
    TRACE_TEXT("Dialog: " + dialog.windowTitle().toStdString());
    ModalScope scope;
    // Modal to its owner only: the help window, a window of its own, stays usable.
    if (dialog.parentWidget() && dialog.windowModality() == Qt::NonModal)
        dialog.setWindowModality(Qt::WindowModal);
    if (currentHandler())
        return currentHandler()(dialog);
    return dialog.exec();
}
