#include "merge/frame/MergeFrame.h"

#include <QCoreApplication>

const QEvent::Type CommandEvent::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

MergeFrame::MergeFrame(QWidget* parent) : QMainWindow(parent) {}

bool MergeFrame::command(int id) {
    switch (id) {
    case UM_TABLES_MADE:
    case UM_FAIL:
        unsetCursor();
        return true;
    default:
        return false;
    }
}

bool MergeFrame::event(QEvent* e) {
    if (e->type() == CommandEvent::kType) {
        command(static_cast<CommandEvent*>(e)->id());
        return true;
    }
    return QMainWindow::event(e);
}

void MergeFrame::postCommand(int id) {
    QCoreApplication::postEvent(this, new CommandEvent(id));
}

void MergeFrame::setWaitPointer() {
    setCursor(Qt::WaitCursor);
}

void MergeFrame::showTitleLine() {}
