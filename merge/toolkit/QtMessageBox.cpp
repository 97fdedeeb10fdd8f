#include "merge/toolkit/QtMessageBox.h"

#include "merge/toolkit/MessageBox.h"

#include <QMessageBox>
#include <QWidget>

namespace {
QMessageBox::Icon toQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Query:
        return QMessageBox::Question;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

MsgAnswer showQtBox(const MessageBoxRequest& request) {
    QMessageBox box(toQtIcon(request.icon), QString::fromUtf8(request.title),
                    QString::fromUtf8(request.text), toQtButtons(request.buttons),
                    static_cast<QWidget*>(request.owner));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        return MsgAnswer::Ok;
    }
}
} // namespace

void InstallQtMessageBoxes() {
    SetMessageBoxHandler(showQtBox);
}
