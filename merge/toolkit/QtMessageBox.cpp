/*
 * Builds a QMessageBox from a request, runs it and turns the pressed button into an answer.
 * InstallQtMessageBoxes registers showQtBox as the handler, which gets its box from
 * MakeQtMessageBox. The help window is looked up while a box is being built, so a change applies
 * to boxes made afterwards.
 */
#include "merge/toolkit/QtMessageBox.h"

#include "merge/toolkit/HelpKeyFilter.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/toolkit/MessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {
// Not owned. The QPointer turns null when the help window is destroyed, and later boxes then do
// without F1 help.
QPointer<HelpWindow>& boxHelp() {
    static QPointer<HelpWindow> help;
    return help;
}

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
    std::unique_ptr<QMessageBox> box = MakeQtMessageBox(request);
    // exec returns the standard button. Escape counts as Cancel where the box has one, and as No
    // in a Yes/No box.
    switch (box->exec()) {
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

std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxRequest& request) {
    // A cast from void* adjusts nothing, so the caller must have stored a QWidget* and not a
    // pointer to another base.
    auto* owner = static_cast<QWidget*>(request.owner);
    auto box = std::make_unique<QMessageBox>(
        toQtIcon(request.icon), QString::fromUtf8(request.title), QString::fromUtf8(request.text),
        toQtButtons(request.buttons), owner);
    // Otherwise Qt guesses the format, and a file name that looks like markup would be rendered as
    // such.
    box->setTextFormat(Qt::PlainText);
    if (owner)
        box->setWindowModality(Qt::WindowModal);
    if (boxHelp())
        HelpKeyFilter::Install(*box, request.helpId, *boxHelp());
    return box;
}

void InstallQtMessageBoxes() {
    SetMessageBoxHandler(showQtBox);
}

void SetMessageBoxHelp(HelpWindow* help) {
    boxHelp() = help;
}
