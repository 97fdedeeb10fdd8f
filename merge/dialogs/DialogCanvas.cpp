/*
 * Shared layout for dialogs with one large field above a row of three buttons, on a canvas inside
 * a scroll area. The calls build on each other: the view port, the canvas in it, the buttons on
 * the canvas, then the placing and last the sizing, which measures what was placed.
 */
#include "merge/dialogs/DialogCanvas.h"

#include "merge/toolkit/StringTable.h"

#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 7;
constexpr int kRows = 6;
} // namespace

QScrollArea* NewViewPort(QDialog& dialog, int id) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* viewPort = new QScrollArea(&dialog);
    viewPort->setProperty("helpId", id);
    viewPort->setFrameShape(QFrame::NoFrame);
    // Lets the canvas grow with the dialog; scroll bars appear once the view is smaller than the
    // canvas's minimum size.
    viewPort->setWidgetResizable(true);
    layout->addWidget(viewPort);
    return viewPort;
}

QWidget* NewCanvas(QScrollArea& viewPort, int id) {
    auto* canvas = new QWidget;
    canvas->setProperty("helpId", id);
    canvas->setBackgroundRole(QPalette::Window);
    canvas->setAutoFillBackground(true);
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The scroll area takes ownership of the parentless canvas. The grid is already set by now, as
    // QScrollArea requires for the widget to show.
    viewPort.setWidget(canvas);
    return canvas;
}

QPushButton* NewDialogButton(QWidget* canvas, int id, int stringId) {
    auto* button = new QPushButton(QString::fromUtf8(LoadString(stringId)), canvas);
    button->setProperty("helpId", id);
    // Push buttons in a QDialog are auto-default otherwise, and one with the focus would take
    // Enter from the default button.
    button->setAutoDefault(false);
    return button;
}

// The default cell is two average characters wide and one line high.
void PlaceOnCanvas(QWidget& canvas, QWidget* field, QPushButton* ok, QPushButton* cancel,
                   QPushButton* help) {
    // The cast is unchecked: the canvas must have a grid layout, as NewCanvas() gives it.
    auto* grid = static_cast<QGridLayout*>(canvas.layout());
    const QFontMetrics metrics = canvas.fontMetrics();
    const int cellWidth = 2 * metrics.averageCharWidth();
    const int cellHeight = metrics.height();
    for (int column = 0; column < kColumns; ++column)
        grid->setColumnMinimumWidth(column, cellWidth);
    for (int row = 0; row < kRows; ++row)
        grid->setRowMinimumHeight(row, cellHeight);
    grid->addWidget(field, 1, 1, 1, 5);
    grid->addWidget(ok, 4, 1);
    grid->addWidget(cancel, 4, 3);
    grid->addWidget(help, 4, 5);
    // Extra height goes to the field alone; extra width is shared by the two gaps between the
    // buttons.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

void SizeDialogToCanvas(QDialog& dialog, QWidget& canvas) {
    // Needs the placed controls. A minimum of 200 by 150 opens the dialog at 400 by 150.
    const QSize minimum = canvas.minimumSizeHint();
    dialog.resize(minimum.width() * 2, minimum.height());
}
