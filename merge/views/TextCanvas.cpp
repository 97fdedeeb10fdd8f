#include "merge/views/TextCanvas.h"

#include "merge/engine/ChangedLines.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/ColourCodes.h"
#include "merge/toolkit/LineText.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/LineSearch.h"
#include "merge/views/PrintableLine.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
constexpr int STR_CONFLICT_OF = 180;

QColor ColourOf(ColourCode code) {
    return QColor(QRgb(ColourRgb(code)));
}

// Fills the columns of `changed` that differ, as far as they lie within display columns
// [first, last) of the row at y. Text column c is display column prefix + c - lViewLeftCol.
void PaintInnerDifferences(QPainter& painter, const ChangedLine& changed, int y, int height,
                           qreal advance, int u, int64_t first, int64_t last, const QColor& shade) {
    const int64_t offset = PrintablePrefixLength() - lViewLeftCol;
    for (const ColumnRun& run : changed.columns) {
        const int64_t from = std::max(run.first + offset, first);
        const int64_t to = std::min(run.last + offset, last);
        if (run.first + offset >= last)
            break;
        if (to > from)
            painter.fillRect(QRectF(static_cast<qreal>(from) * advance - u, y,
                                    static_cast<qreal>(to - from) * advance, height),
                             shade);
    }
}

// What a row draws: the display columns from `column` on (PrintableLine.h), as text.
struct RowText {
    QString text;
    int64_t column;
};

// The display columns [first, first + count) of line lt, as drawn, and its colours. When they
// begin inside the prefix the whole prefix is drawn with them, so a row is one run of text. The
// prefix is ASCII apart from the double-byte separator 0xB3, drawn as a box-drawing line; the text
// is decoded as PrintableLine says. pWriteLine holds a few thousand bytes: a wider row is written
// in parts.
RowText VisibleText(LineIndex lt, int64_t first, int64_t count, ColourCode* fg, ColourCode* bg) {
    const int32_t prefix = PrintablePrefixLength();
    if (first < prefix) {
        count += first;
        first = 0;
    }
    const int64_t textStart = std::max<int64_t>(first, prefix);
    int64_t lColPos = lViewLeftCol + (textStart - prefix);
    int64_t wanted = std::max<int64_t>(first + count - textStart, 0);
    RowText row{QString(), first};
    for (bool withPrefix = first < prefix;; withPrefix = false) {
        PrintedText printed{};
        const int32_t length = PrintableLine(lt, lColPos, fg, bg, wanted, &printed);
        if (withPrefix) {
            row.text = QString::fromLatin1(pWriteLine, prefix);
            if (static_cast<unsigned char>(pWriteLine[prefix - 1]) == 0xB3)
                row.text[prefix - 1] = QChar(0x2502);
        }
        row.text += DecodeAs(QByteArrayView(pWriteLine + prefix, length - prefix),
                             printed.fUtf8 ? LineCoding::Utf8 : LineCoding::Latin1);
        if (printed.lNextCol == 0 || printed.lNextCol - lColPos >= wanted)
            return row;
        wanted -= printed.lNextCol - lColPos;
        lColPos = printed.lNextCol;
    }
}

// Each occurrence of the search text in line lt drawn inverted, the text colour behind it and its
// characters in the background colour, so that it shows whatever colours the user chose. The row's
// text is drawn again clipped to each occurrence, at the same place. Text column c is display
// column prefix + c - lViewLeftCol.
void PaintOccurrences(QPainter& painter, const LineSearch& search, LineIndex lt,
                      const QString& text, const QPointF& origin, const QRectF& row, qreal advance,
                      int u, const QColor& fg, const QColor& bg) {
    const int64_t offset = PrintablePrefixLength() - lViewLeftCol;
    for (const LineSearch::Span& span : search.occurrences(lt)) {
        const QRectF rect(static_cast<qreal>(span.first + offset) * advance - u, row.top(),
                          static_cast<qreal>(span.end - span.first) * advance, row.height());
        if (rect.left() >= row.right())
            break;
        if (rect.right() <= row.left())
            continue;
        painter.fillRect(rect, fg);
        painter.save();
        painter.setClipRect(rect);
        painter.setPen(bg);
        painter.drawText(origin, text);
        painter.restore();
    }
}

// The line to keep in the top row when the displayed lines change: the top line while it is still
// displayed, else the nearest displayed line after it (before it at the end of the composite);
// 0 when there is none, for example when nothing was displayed.
LineIndex TopLineToKeep() {
    LineIndex lt = ltViewTopLine;
    if (!fTablesValid || !IsLineOfShownFile(lt))
        return 0;
    if (IsHiddenLine(lt)) {
        const LineIndex next = RelLine(lt, 1);
        lt = next != 0 ? next : RelLine(lt, -1);
    }
    return lt;
}

// Displayed position of `lt`, a line of the file shown; 0 when the composite does not display it.
int32_t PositionOf(LineIndex lt) {
    if (file != COMPOSITE)
        return lt - FirstLineOf(file) + 1;
    int32_t position = 1;
    for (LineIndex at = FirstDisplayedLine(); at != 0; at = RelLine(at, 1), ++position) {
        if (at == lt)
            return position;
    }
    return 0;
}
} // namespace

// A quarter of the way from the background to the text colour; with both the same, towards black
// (or white, on a dark background), so that the shade always shows. Yellow under black text
// becomes #C0C000.
QColor InnerDifferenceShade(ColourCode background, ColourCode foreground) {
    const QColor bg = ColourOf(background);
    QColor towards = ColourOf(foreground);
    if (towards == bg)
        towards = bg.lightness() >= 128 ? Qt::black : Qt::white;
    auto mix = [](int from, int to) { return from + (to - from) / 4; };
    return QColor(mix(bg.red(), towards.red()), mix(bg.green(), towards.green()),
                  mix(bg.blue(), towards.blue()));
}

TextCanvas::TextCanvas(QWidget* parent, QLabel* infoArea_, CursorCanvas* cursorCanvas,
                       BarCanvas& barCanvas_)
    : QAbstractScrollArea(parent), pCursorCanvas(cursorCanvas), barCanvas(barCanvas_),
      canvas(viewport()), infoArea(infoArea_) {
    TRACE_FUNCTION("TextCanvas::TextCanvas(QWidget*,QLabel*,CursorCanvas*,BarCanvas&)");
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Rows without a line are white whatever the style's base colour.
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Base, ColourOf(COLOUR_WHITE));
    canvas->setPalette(palette);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TextCanvas::verticalAction);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TextCanvas::verticalOffsetChanged);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            &TextCanvas::horizontalAction);
}

TextCanvas::~TextCanvas() {
    TRACE_FUNCTION("TextCanvas::~TextCanvas()");
}

void TextCanvas::setFont(const QFont& font) {
    TRACE_FUNCTION("TextCanvas::setFont(const QFont&)");
    QAbstractScrollArea::setFont(font);
    canvas->setFont(font);
    // A font far beyond the dialog's sizes can report a negative height; rows and columns stay at
    // least a pixel, so that every step of the geometry moves.
    const QFontMetrics metrics(font);
    charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    charHeight = std::max(1, metrics.height());
    charDescender = metrics.descent();
    charAscender = metrics.ascent();
    markFont = font;
    markFont.setItalic(true);
    columnWidth = std::max<qreal>(1, QFontMetricsF(font).horizontalAdvance(QLatin1Char('0')));
    markColumnWidth =
        std::max<qreal>(1, QFontMetricsF(markFont).horizontalAdvance(QLatin1Char('0')));
    minWidth = textWidth();
    updateRowUnit();
    pCursorCanvas->charHeight = charHeight;
    pCursorCanvas->numLines = numLines;
    pCursorCanvas->moveCursor(0);
    adjustCanvasSize();
    horizontalScrollBar()->setSingleStep(charWidth);
}

void TextCanvas::showFile(bool scrollFlag) {
    TRACE_FUNCTION("TextCanvas::showFile(bool)");
    // Taken before the new count moves the positions.
    const LineIndex keptTop = scrollFlag ? 0 : TopLineToKeep();
    const int32_t markerRow = pCursorCanvas->totalIncrement;
    numLines = displayedLines();
    minWidth = textWidth();
    updateRowUnit();
    if (scrollFlag) {
        // ltViewTopLine is the first displayed line: it belongs to offset 0.
        topLineOffset = 0;
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    adjustCanvasSize();
    pCursorCanvas->numLines = numLines;
    if (scrollFlag) {
        pCursorCanvas->bottomLine = lastUsableRow();
        pCursorCanvas->moveCursor(0);
        pCursorCanvas->paintCursor();
        pCursorCanvas->cursorLine = 0;
        topLine = 0;
    } else {
        // The same line stays in the top row, at its new position; the marker keeps its row
        // unless the range pulls the top back (then it stays on its line) or no line is left
        // there.
        const int32_t keptPosition = keptTop != 0 ? PositionOf(keptTop) : 0;
        const int32_t wanted = keptPosition != 0 ? keptPosition : lViewTopRow;
        scrollToTopRow(wanted, keptPosition != 0 ? keptTop : 0);
        keepCurrentLine(wanted + markerRow);
    }
    canvas->update();
}

void TextCanvas::scrollToTopRow(int32_t position, LineIndex lt) {
    QScrollBar& bar = *verticalScrollBar();
    const int target = std::clamp(offsetOfRow(position), 0, bar.maximum());
    // ltViewTopLine is set below rather than stepped by the value's change.
    topLineOffset = target;
    bar.setValue(target);
    topLineOffset = bar.value();
    lViewTopRow = topRow();
    if (fTablesValid)
        ltViewTopLine = lt != 0 && lViewTopRow == position ? lt : LineAtPosition(lViewTopRow);
}

// Example: 100 lines, top row 81, marker on row 19 (line 100), the view shrinks to 5 rows: line
// 100 would be below the view, so it scrolls to top row 96 and the marker goes to row 4.
void TextCanvas::keepCurrentLine(int32_t current) {
    CursorCanvas& marker = *pCursorCanvas;
    if (numLines > 0 && charHeight != 0) {
        current = std::clamp(current, 1, numLines);
        if (current - topRow() > lastUsableRow())
            verticalScrollBar()->setValue(offsetOfRow(current - std::max(1, numLinesPerPage) + 1));
    }
    lViewTopRow = topRow();
    marker.bottomLine = lastUsableRow();
    marker.resetCursor(current - lViewTopRow);
    lViewCursorRow = lViewTopRow + marker.totalIncrement;
    showInfoArea();
}

void TextCanvas::limitMarker() {
    CursorCanvas& marker = *pCursorCanvas;
    marker.bottomLine = lastUsableRow();
    if (marker.totalIncrement > std::max(0, marker.bottomLine))
        marker.moveCursor(0);
}

// The vertical range reaches (L - page) * rowUnit, L the displayed lines and page the whole
// rows in view: scrolled to the end, the last line stands in the last whole row and a partly
// visible row below it stays blank. Example: 100 lines of 10 pixels in a 35-pixel view scroll to
// 970, top row 98, lines 98-100 in rows 0-2. With no displayed line there is nothing to scroll.
//
// When the range no longer reaches the offset, the scroll bar pulls the offset back. The lines
// may have changed since the top line was set (lines hidden), so ltViewTopLine is looked up at
// the new top row rather than stepped to: 91 of 100 lines at the top, the last five hidden, gives
// top row 86 and its line.
void TextCanvas::adjustCanvasSize() {
    TRACE_FUNCTION("TextCanvas::adjustCanvasSize()");
    if (charHeight == 0)
        return;
    const int w = canvas->width();
    const int h = canvas->height();
    numLinesPerPage = h / charHeight;
    horizontalScrollBar()->setRange(0, std::max(w, minWidth) - w);
    horizontalScrollBar()->setPageStep(w);
    QScrollBar& bar = *verticalScrollBar();
    const int offset = bar.value();
    bar.setRange(0, std::max(0, offsetOfRow(numLines - numLinesPerPage + 1)));
    bar.setPageStep(numLinesPerPage * rowUnit);
    if (bar.value() != offset && fTablesValid) {
        lViewTopRow = topRowAt(bar.value());
        ltViewTopLine = LineAtPosition(lViewTopRow);
        showInfoArea();
    }
    limitMarker();
}

// The rows draw a column `columnWidth` wide (charWidth is that rounded to whole pixels), a marked
// row `markColumnWidth` wide: the wider of the two sets the width, so that the last column of the
// widest line can be scrolled into view in either font. Example: 2,007 columns of 8.4 pixels make
// 16,859 pixels, where 2,007 whole-pixel columns of 8 would end 803 pixels short.
int32_t TextCanvas::textWidth() const {
    const qreal width = std::ceil(lMaxLength * std::max(columnWidth, markColumnWidth));
    return width < INT32_MAX ? static_cast<int32_t>(width) : INT32_MAX;
}

int32_t TextCanvas::displayedLines() const {
    return fTablesValid ? DisplayedLineCount() : 0;
}

int32_t TextCanvas::topRowAt(int v) const {
    return v / rowUnit + 1;
}

int32_t TextCanvas::offsetOfRow(int32_t row) const {
    return (row - 1) * rowUnit;
}

// The range must hold (L - 1) * unit for L lines: a row is charHeight units while that fits in
// an int, fewer beyond (past about 100 million lines). A change keeps the top row; the scroll
// bar's signals are held meanwhile, as nothing moves.
void TextCanvas::updateRowUnit() {
    const int32_t unit =
        std::clamp<int32_t>(INT32_MAX / std::max(numLines, 1), 1, std::max(charHeight, 1));
    if (unit == rowUnit)
        return;
    QScrollBar& bar = *verticalScrollBar();
    const int32_t top = topRowAt(bar.value());
    rowUnit = unit;
    const QSignalBlocker blocker(bar);
    bar.setRange(0, std::max(bar.maximum(), offsetOfRow(top)));
    bar.setValue(offsetOfRow(top));
    topLineOffset = bar.value();
    bar.setSingleStep(rowUnit);
}

int32_t TextCanvas::topRow() const {
    const int32_t page = charHeight != 0 ? canvas->height() / charHeight : 0;
    return numLines < page ? 1 : topRowAt(verticalScrollBar()->value());
}

// Rows at least partly visible, but none below the last displayed line: scrolled to the end, the
// partly visible row under the last line stays blank and takes no marker. Example: 100 lines in
// 10.5 rows, top row 91: rows 0-9, not 10.
int32_t TextCanvas::lastUsableRow() const {
    const int32_t rowsInView =
        charHeight != 0 ? (canvas->height() + charHeight - 1) / charHeight : 0;
    return std::min(rowsInView, numLines - topRow() + 1) - 1;
}

// --- Painting ---

void TextCanvas::paintEvent(QPaintEvent* event) {
    paintWindow(event);
}

bool TextCanvas::paintWindow(QPaintEvent*) {
    TRACE_FUNCTION("TextCanvas::paintWindow(QPaintEvent*)");
    QPainter painter(canvas);
    painter.setFont(font());
    const int h = canvas->height();
    numLinesPerPage = charHeight != 0 ? h / charHeight : 0;
    numLines = displayedLines();
    updateRowUnit();
    verticalScrollBar()->setPageStep(numLinesPerPage * rowUnit);
    limitMarker();
    lViewTopRow = topRow();
    topLine = lViewTopRow - 1;
    if (numLines != 0 && h != 0 && charHeight != 0)
        paintRows(painter);
    markVisibleLines();
    showInfoArea();
    return true;
}

void TextCanvas::markVisibleLines() {
    const int32_t top = topRow();
    const int32_t page = charHeight != 0 ? canvas->height() / charHeight : 0;
    barCanvas.drawCursor(top, std::min(top + page, displayedLines()));
}

void TextCanvas::focusInEvent(QFocusEvent*) {}

void TextCanvas::focusOutEvent(QFocusEvent*) {}

// Row r shows the line at displayed position lViewTopRow + r, from ltViewTopLine on.
void TextCanvas::paintRows(QPainter& painter) {
    const int h = canvas->height();
    LineIndex lt = ltViewTopLine;
    for (int32_t r = 0; r * charHeight < h; ++r) {
        const int y = r * charHeight;
        if (lt != 0 && lViewTopRow + r <= numLines && IsLineOfShownFile(lt)) {
            paintLine(painter, lt, y);
            bottomLine = r;
            if (pCursorCanvas->cursorLine == r) {
                pCursorCanvas->numLines = numLines;
                pCursorCanvas->charHeight = charHeight;
                pCursorCanvas->paintCursor();
            }
            lt = RelLine(lt, 1);
        } else {
            lt = 0;
            painter.fillRect(0, y, canvas->width(), charHeight, ColourOf(COLOUR_WHITE));
        }
    }
}

// Only the columns in view are drawn, however long the line: column c of the display line starts
// at x = c * advance - u, where it would stand if the whole line were drawn from x = -u. One more
// column on each side keeps the overhang of slanted glyphs.
void TextCanvas::paintLine(QPainter& painter, LineIndex lt, int y) {
    const bool marked = fFlag[lt] & FLAG_MARKED;
    const qreal advance = marked ? markColumnWidth : columnWidth;
    const int u = horizontalScrollBar()->value();
    const int64_t first = std::max<int64_t>(static_cast<int64_t>(u / advance) - 1, 0);
    const int64_t last = static_cast<int64_t>(std::ceil((u + canvas->width()) / advance)) + 1;
    ColourCode fg = 0, bg = 0;
    const RowText row = VisibleText(lt, first, last - first, &fg, &bg);
    painter.fillRect(0, y, canvas->width(), charHeight, ColourOf(bg));
    if (fShowInnerDifferences)
        if (const ChangedLine* changed = FindChangedLine(lt))
            PaintInnerDifferences(painter, *changed, y, charHeight, advance, u, first, last,
                                  InnerDifferenceShade(bg, fg));
    if (marked)
        painter.setFont(markFont);
    painter.setPen(ColourOf(fg));
    const QPointF origin(static_cast<qreal>(row.column) * advance - u, y + charAscender);
    painter.drawText(origin, row.text);
    if (highlight && !highlight->empty())
        PaintOccurrences(painter, *highlight, lt, row.text, origin,
                         QRectF(0, y, canvas->width(), charHeight), advance, u, ColourOf(fg),
                         ColourOf(bg));
    if (marked)
        painter.setFont(font());
}

// --- Information area ---

// The top line is checked before stepping from it: a view state left from other tables (a build
// being reported) may name a line they do not have.
InfoMessage TextCanvas::infoMessage() const {
    if (!fTablesValid)
        return {};
    if (DisplayedLineCount() == 0)
        return NoLineMessage();
    const LineIndex lt = noticedLine();
    return lt != 0 && IsLineOfShownFile(lt) ? ChooseInfoMessage(lt) : InfoMessage{};
}

bool TextCanvas::showInfoArea() {
    TRACE_FUNCTION("TextCanvas::showInfoArea()");
    if (!uoUserOptions.fShowInformationArea || !infoArea)
        return true;
    const InfoMessage message = infoMessage();
    QString text = message.number != 0
                       ? QString::fromUtf8(GetMessage(message.number, message.inserts))
                       : QString();
    if (message.conflict != 0)
        text =
            QString::fromUtf8(FormatString(STR_CONFLICT_OF, {std::to_string(message.conflict),
                                                             std::to_string(message.conflicts)})) +
            QStringLiteral(" ") + text;
    if (!notice.isEmpty()) {
        if (noticeLine != 0 && noticeLine == noticedLine() && file == noticeFile)
            text = notice + QStringLiteral("  ") + text;
        else
            notice.clear();
    }
    infoArea->setText(text);
    return true;
}

void TextCanvas::setHighlight(const LineSearch* search) {
    highlight = search;
    canvas->update();
}

// Taking a notice away leaves the text to the next description, which every command that moves
// or changes something asks for.
void TextCanvas::setNotice(const QString& text) {
    notice = text;
    if (notice.isEmpty())
        return;
    noticeLine = noticedLine();
    noticeFile = file;
    showInfoArea();
}

// The current line, when the view state belongs to the tables (not, for example, while a new
// build is being reported); else 0.
LineIndex TextCanvas::noticedLine() const {
    if (!fTablesValid || !IsLineOfShownFile(ltViewTopLine))
        return 0;
    return RelLine(ltViewTopLine, pCursorCanvas->totalIncrement);
}

// --- Scrolling ---

bool TextCanvas::scrollBy(int32_t lLineInc) {
    TRACE_FUNCTION("TextCanvas::scrollBy(int32_t)");
    if (!fTablesValid)
        return false;
    const int32_t L = DisplayedLineCount();
    if (lViewTopRow + numLinesPerPage + lLineInc - 1 > L)
        lLineInc = std::max(0, L - lViewTopRow - numLinesPerPage + 1);
    if (lViewTopRow + lLineInc < 1)
        lLineInc = 1 - lViewTopRow;
    lViewTopRow += lLineInc;
    showInfoArea();
    return false;
}

// Runs before the scroll bar takes its new value. n is the change of the top row rather than the
// pixel amount over charHeight: the two agree for whole-row steps, and for a dragged box or a step
// cut short at an end only the row change keeps ltViewTopLine on the line in the new top row.
// The handler accounts for the new offset, so the value change that follows moves nothing more.
void TextCanvas::verticalAction(int action) {
    const int target = verticalScrollBar()->sliderPosition();
    const int32_t n = topRowAt(target) - topRowAt(topLineOffset);
    topLineOffset = target;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        lineUp(n);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        lineDown(n);
        break;
    case QAbstractSlider::SliderPageStepSub:
        pageUp(n);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        pageDown(n);
        break;
    default: // dragged box, wheel, scroll to top or bottom
        scrollBoxTrack(n);
        break;
    }
}

// Every other change of the offset: setValue from the scroll bar's own menu or an accessibility
// client, a key or command that scrolls, a range that shrank. It counts as a move of the box.
void TextCanvas::verticalOffsetChanged(int value) {
    const int32_t n = topRowAt(value) - topRowAt(topLineOffset);
    topLineOffset = value;
    if (n != 0)
        scrollBoxTrack(n);
    limitMarker();
}

void TextCanvas::moveTopLine(int32_t n) {
    if (fTablesValid)
        ltViewTopLine = RelLine(ltViewTopLine, n);
}

bool TextCanvas::lineUp(int32_t n) {
    TRACE_FUNCTION("TextCanvas::lineUp(int32_t)");
    moveTopLine(n);
    return false;
}

bool TextCanvas::lineDown(int32_t n) {
    TRACE_FUNCTION("TextCanvas::lineDown(int32_t)");
    scrollBy(n);
    moveTopLine(n);
    return false;
}

bool TextCanvas::pageUp(int32_t n) {
    return lineDown(n);
}

bool TextCanvas::pageDown(int32_t n) {
    return lineDown(n);
}

bool TextCanvas::scrollBoxTrack(int32_t n) {
    return lineDown(n);
}

// The scroll bar has already moved by its own step; these set the target in whole columns.
void TextCanvas::horizontalAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        lineLeft();
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        lineRight();
        break;
    case QAbstractSlider::SliderPageStepSub:
        pageLeft(horizontalScrollBar()->pageStep());
        break;
    case QAbstractSlider::SliderPageStepAdd:
        pageRight(horizontalScrollBar()->pageStep());
        break;
    default: // a dragged box scrolls by pixels
        break;
    }
}

bool TextCanvas::lineLeft() {
    const int u = horizontalScrollBar()->value();
    if (u != 0)
        horizontalScrollBar()->setValue(std::max(0, u - charWidth));
    return false;
}

bool TextCanvas::lineRight() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + charWidth);
    return false;
}

bool TextCanvas::pageLeft(int32_t amount) {
    const int u = horizontalScrollBar()->value();
    const int32_t columns = charWidth != 0 ? std::abs(amount) / charWidth : 0;
    if (u != 0)
        horizontalScrollBar()->setValue(std::max(0, u - columns * charWidth));
    return false;
}

bool TextCanvas::pageRight(int32_t amount) {
    const int32_t columns = charWidth != 0 ? std::abs(amount) / charWidth : 0;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + columns * charWidth);
    return false;
}

// --- Keyboard ---

void TextCanvas::keyPressEvent(QKeyEvent* event) {
    const bool handled = virtualKeyPress(*event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The marker could not move the whole count: the view scrolls one line instead.
        if (handled)
            event->accept();
        else
            QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        event->accept();
        break;
    default: // left to the owner (accelerators)
        event->ignore();
        break;
    }
}

bool TextCanvas::virtualKeyPress(const QKeyEvent& event) {
    TRACE_FUNCTION("TextCanvas::virtualKeyPress(const QKeyEvent&)");
    const int32_t count = event.isAutoRepeat() ? std::max(1, event.count()) : 1;
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    CursorCanvas& marker = *pCursorCanvas;
    bool handled = false;
    switch (event.key()) {
    case Qt::Key_Left:
        lineLeft();
        break;
    case Qt::Key_Right:
        lineRight();
        break;
    case Qt::Key_Up:
        if (marker.totalIncrement != 0)
            handled = marker.moveCursor(-count);
        break;
    case Qt::Key_Down:
        if (marker.totalIncrement < numLines - 1)
            handled = marker.moveCursor(count);
        break;
    case Qt::Key_Home:
        marker.resetCursor(0);
        if (ctrl) {
            verticalScrollBar()->setValue(0);
            ltViewTopLine = FirstDisplayedLine();
            topLine = 0;
        }
        break;
    case Qt::Key_End:
        if (ctrl)
            goToLastLine();
        else if (numLinesPerPage > displayedLines())
            marker.resetCursor(displayedLines() - 1);
        else
            marker.moveCursor(marker.bottomLine);
        break;
    default:
        break;
    }
    showInfoArea();
    return handled;
}

// Ctrl+End. Example: 100 lines, 10 whole rows, top row 1: the view scrolls to top row 91 and
// the marker goes to row 9, the last line. When the last line is already in view only the
// marker moves. ltViewTopLine follows the new offset (verticalOffsetChanged).
void TextCanvas::goToLastLine() {
    const int32_t L = displayedLines();
    lViewCursorRow = L;
    int32_t top = topRowAt(verticalScrollBar()->value());
    if (L < top || L > top + numLinesPerPage - 1) {
        const int32_t newTop =
            std::max(1, std::min(L - (numLinesPerPage + 1) / 2, L - numLinesPerPage + 1));
        verticalScrollBar()->setValue(offsetOfRow(newTop));
        top = newTop;
        canvas->update();
    }
    pCursorCanvas->resetCursor(L - top);
}

// --- Mouse ---

void TextCanvas::mousePressEvent(QMouseEvent* event) {
    mouseClicked(*event);
    event->accept();
}

// Clicks reach this handler only through the drawing window. Button 1 is the left button, button 2
// the right one; both together are the chord.
bool TextCanvas::mouseClicked(const QMouseEvent& event) {
    TRACE_FUNCTION("TextCanvas::mouseClicked(const QMouseEvent&)");
    const int32_t row =
        charHeight != 0 ? static_cast<int32_t>(event.position().y()) / charHeight : 0;
    lViewCursorRow = std::min(lViewTopRow + row, displayedLines());
    const bool button1 = event.button() == Qt::LeftButton && !(event.buttons() & Qt::RightButton);
    if (hasFocus() && button1)
        pCursorCanvas->resetCursor(row);
    showInfoArea();
    return false;
}

// --- Size ---

// The current line stays the current line. The view port may have to scroll back when it grows
// at the end of the file (adjustCanvasSize keeps ltViewTopLine on the new top row): the marker
// then moves down by the rows the top moved. Example: 100 lines, top row 91 and the marker on row
// 9 (line 100); grown to 20 rows, the top row becomes 81 and the marker row 19.
void TextCanvas::resizeEvent(QResizeEvent* event) {
    const int32_t current = topRowAt(verticalScrollBar()->value()) + pCursorCanvas->totalIncrement;
    QAbstractScrollArea::resizeEvent(event);
    adjustCanvasSize();
    if (fTablesValid && event->size().height() != event->oldSize().height())
        keepCurrentLine(current);
}
