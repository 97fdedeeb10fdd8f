#include "merge/views/FindBar.h"

#include "merge/toolkit/StringTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
constexpr int STR_FIND = 162;
constexpr int STR_FIND_PREVIOUS = 163;
constexpr int STR_FIND_NEXT = 164;
constexpr int STR_FIND_CLOSE = 165;

QString stringText(int id) {
    return QString::fromUtf8(LoadString(id));
}

// A small button that the mouse uses; the keyboard stays in the field.
QToolButton* toolButton(QWidget* parent, Qt::ArrowType arrow, int tip) {
    auto* button = new QToolButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setToolTip(stringText(tip));
    if (arrow != Qt::NoArrow)
        button->setArrowType(arrow);
    return button;
}
} // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {}

// Its parts cost more to make than the rest of the window around them (a line edit and the
// first text of the window's font): a bar that is not opened never makes them.
void FindBar::makeParts() {
    if (field)
        return;
    auto* label = new QLabel(stringText(STR_FIND), this);
    field = new QLineEdit(this);
    field->setClearButtonEnabled(false);
    label->setBuddy(field);
    previousButton = toolButton(this, Qt::UpArrow, STR_FIND_PREVIOUS);
    nextButton = toolButton(this, Qt::DownArrow, STR_FIND_NEXT);
    closeButton = toolButton(this, Qt::NoArrow, STR_FIND_CLOSE);
    closeButton->setText(QStringLiteral("\u00D7"));
    status = new QLabel(this);
    status->setTextFormat(Qt::PlainText);
    notice = new QLabel(this);
    notice->setTextFormat(Qt::PlainText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(label);
    layout->addWidget(field, 1);
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addWidget(status);
    layout->addWidget(notice, 1);
    layout->addWidget(closeButton);

    connect(field, &QLineEdit::textEdited, this, &FindBar::textEdited);
    connect(previousButton, &QToolButton::clicked, this, &FindBar::previousRequested);
    connect(nextButton, &QToolButton::clicked, this, &FindBar::nextRequested);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::closeRequested);
    field->installEventFilter(this);
}

void FindBar::setVisible(bool visible) {
    if (visible)
        makeParts();
    QWidget::setVisible(visible);
}

void FindBar::open() {
    show();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

QString FindBar::text() const {
    return field ? field->text() : QString();
}

void FindBar::setStatus(const QString& statusText, const QString& noticeText) {
    if (!field && statusText.isEmpty() && noticeText.isEmpty())
        return;
    makeParts();
    status->setText(statusText);
    notice->setText(noticeText);
}

bool FindBar::hasFocusInside() const {
    const QWidget* focus = QApplication::focusWidget();
    // The focus widget is null when no widget of this application has the focus. isAncestorOf is
    // false for the bar itself, so only its children count.
    return focus && isAncestorOf(focus);
}

// Enter and Escape are the bar's before the field sees them: the field would pass them on to the
// window, where they mean nothing. A key with Alt (not AltGr, which comes with Ctrl or alone) goes
// past the field to the window: the field would type its letter.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Masking drops the keypad modifier, which would otherwise make the keypad's Enter fail
        // the comparison with NoModifier below.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
            // Returning true keeps the event from the field, and leaving it ignored makes Qt offer
            // it to the parent widgets. Without ignore() the key would stop here.
            key->ignore();
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods == Qt::NoModifier) {
                emit nextRequested();
                return true;
            }
            if (mods == Qt::ShiftModifier) {
                emit previousRequested();
                return true;
            }
            // Other combinations, such as Ctrl+Enter, reach the field as usual.
            break;
        case Qt::Key_Escape:
            if (mods == Qt::NoModifier) {
                emit closeRequested();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
