/*
 * A message strip with a reload and a close button, whose child widgets are made only when a first
 * non-empty text arrives.
 */
#include "merge/frame/DiskNotice.h"

#include "merge/toolkit/StringTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr int STR_RELOAD = 173;
constexpr int STR_PUT_AWAY = 174;
} // namespace

DiskNotice::DiskNotice(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC0));
    shade.setColor(QPalette::WindowText, Qt::black);
    setPalette(shade);
    // An explicit hide keeps Qt from showing this child along with its parent.
    hide();
}

// The buttons take no focus, so that the keys stay with the view; Alt+R presses Reload.
void DiskNotice::makeParts() {
    // The label doubles as the mark that the parts exist, so the layout and the connections are
    // made once.
    if (message)
        return;
    message = new QLabel(this);
    // File names come in the text, and one holding "<b>" must appear as typed.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    reloadButton = new QPushButton(QString::fromUtf8(LoadString(STR_RELOAD)), this);
    reloadButton->setFocusPolicy(Qt::NoFocus);
    closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("\u00D7"));
    closeButton->setToolTip(QString::fromUtf8(LoadString(STR_PUT_AWAY)));
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->addWidget(message, 1);
    layout->addWidget(reloadButton);
    layout->addWidget(closeButton);
    connect(reloadButton, &QPushButton::clicked, this, &DiskNotice::reloadRequested);
    // Closing only hides the frame; the next non-empty text shows it again.
    connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);
}

void DiskNotice::showNotice(const QString& text, bool canReload) {
    // Clearing a notice that never appeared builds nothing; once the parts exist, an empty text
    // runs through to the last line, which hides the frame.
    if (text.isEmpty() && !message) {
        hide();
        return;
    }
    makeParts();
    message->setText(text);
    reloadButton->setVisible(canReload);
    setVisible(!text.isEmpty());
}
