#include "merge/views/CursorCanvas.h"

#include "merge/toolkit/ColourCodes.h"
#include "merge/toolkit/Trace.h"

#include <QPalette>

namespace {
constexpr int kInitialMarkerHeight = 10;
}

CursorCanvas::CursorCanvas(QWidget* parent) : QWidget(parent), cursor(new QWidget(this)) {
    TRACE_FUNCTION("CursorCanvas::CursorCanvas(QWidget*)");
    QPalette palette = cursor->palette();
    palette.setColor(QPalette::Window, QColor(QRgb(ColourRgb(COLOUR_BLACK))));
    cursor->setPalette(palette);
    // A plain child widget does not fill itself from its palette unless this is set, so the black
    // would not show.
    cursor->setAutoFillBackground(true);
    cursor->setGeometry(0, 0, width(), kInitialMarkerHeight);
}

CursorCanvas::~CursorCanvas() {
    TRACE_FUNCTION("CursorCanvas::~CursorCanvas()");
}

// Example: bottomLine 4, marker on row 2, moveCursor(3) -> row 4, result false.
bool CursorCanvas::moveCursor(int32_t inc) {
    TRACE_FUNCTION("CursorCanvas::moveCursor(int32_t)");
    totalIncrement += inc;
    bool moved = true;
    if (totalIncrement > bottomLine) {
        totalIncrement = bottomLine;
        moved = false;
    }
    // Also catches bottomLine -1 (nothing displayed): the marker then stays on row 0.
    if (totalIncrement < 0) {
        totalIncrement = 0;
        moved = false;
    }
    placeMarker();
    cursorLine = newCursorLine = totalIncrement;
    update();
    return moved;
}

void CursorCanvas::resetCursor(int32_t row) {
    TRACE_FUNCTION("CursorCanvas::resetCursor(int32_t)");
    cursorLine = newCursorLine = row;
    // Starting from zero turns the relative move into an absolute one: from row 5, resetCursor(2)
    // gives 0 + 2, not 7.
    totalIncrement = 0;
    moveCursor(row);
}

// Every paint of the text view calls this for the marker's row: a marker that already stands
// there, as high as the row, is shown as it is, or each paint of the view would bring another
// paint of the column after it.
bool CursorCanvas::paintCursor() {
    TRACE_FUNCTION("CursorCanvas::paintCursor()");
    if (cursor->geometry() == markerGeometry())
        return true;
    cursor->update();
    update();
    return true;
}

// The column's width changes when the frame lays out: the marker follows it.
void CursorCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cursor->resize(width(), cursor->height());
}

QRect CursorCanvas::markerGeometry() const {
    return QRect(0, totalIncrement * charHeight, width(), charHeight);
}

void CursorCanvas::placeMarker() {
    cursor->setGeometry(markerGeometry());
}
