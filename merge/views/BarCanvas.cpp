#include "merge/views/BarCanvas.h"

#include "merge/composite/Conflicts.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/Trace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {
QColor ColourOf(ColourCode code) {
    return QColor(QRgb(ColourRgb(code)));
}

// Colour of a block: its first line's foreground role, or its background role when the line is
// unmatched.
ColourCode BlockColour(LineIndex ltTop) {
    const int16_t role = usLineCol[ltTop] == ROLE_UNMATCHED ? usBackCol[ltTop] : usLineCol[ltTop];
    return uoUserOptions.lColour[role];
}
} // namespace

BarCanvas::BarCanvas(QWidget* parent) : QWidget(parent) {
    TRACE_FUNCTION("BarCanvas::BarCanvas(QWidget*)");
    barWidth = static_cast<uint32_t>(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    leftCursorLeft = barWidth / 4;
    leftCursorRight = leftCursorLeft + barWidth / 2;
    leftBarLeft = barWidth;
    leftBarRight = 2 * barWidth;
    rightBarLeft = 4 * barWidth;
    rightBarRight = 5 * barWidth;
    rightCursorLeft = rightBarRight + barWidth / 4;
    rightCursorRight = rightCursorLeft + barWidth / 2;
    TRACE_TEXT("bar width " + std::to_string(barWidth));
}

BarCanvas::~BarCanvas() {
    TRACE_FUNCTION("BarCanvas::~BarCanvas()");
}

uint32_t BarCanvas::lineTop(uint32_t k) const {
    return static_cast<uint32_t>(uint64_t{k - 1} * static_cast<uint32_t>(height()) /
                                 static_cast<uint32_t>(lMaxLines));
}

int BarCanvas::drawBlock(unsigned int ltTop, unsigned int ltBottom) {
    return drawBlock(ltTop, ltBottom, BlockColour(static_cast<LineIndex>(ltTop)), !condensed);
}

int BarCanvas::drawBlock(unsigned int ltTop, unsigned int ltBottom, ColourCode colour, bool draw) {
    const auto nA = static_cast<unsigned int>(lNumLines[FILE_A]);
    const bool inA = ltTop <= nA;
    const uint32_t t = inA ? ltTop : ltTop - nA;
    const uint32_t b = inA ? ltBottom : ltBottom - nA;
    const uint32_t e1 = lineTop(t);
    const uint32_t e2 = lineTop(b + 1) + 1;
    if (draw)
        gList.push_back({Graphic::Rectangle, static_cast<int32_t>(inA ? leftBarLeft : rightBarLeft),
                         static_cast<int32_t>(e1),
                         static_cast<int32_t>(inA ? leftBarRight : rightBarRight),
                         static_cast<int32_t>(e2), colour});
    return static_cast<int>((e1 + e2 + 1) / 2);
}

BarCanvas& BarCanvas::update() {
    TRACE_FUNCTION("BarCanvas::update()");
    gList.clear();
    if (fTablesValid && lMaxLines != 0 && lNumLines[file] != 0) {
        condensed = lMaxLines > height();
        if (condensed) {
            drawCondensedColumn(FILE_A);
            drawCondensedColumn(FILE_B);
            joined.clear();
            drawMatchedBlocks();
            joined.clear();
        } else {
            drawMatchedBlocks();
            drawUnmatchedRuns();
        }
        drawConflictRuns();
    }
    QWidget::update();
    return *this;
}

// A pixel row of a column stands for one or more lines (in the shorter file a line may also
// take several rows). Its lines that are not matched in place (unique or moved, the lines a
// difference is made of) decide how it looks: none, the colour of its first matched line; at
// least half of them, the file's own colour; some, the colour of its first matched line with a
// mark of the file's colour on the outer half of the column. So a difference of one line among
// hundreds of matched lines still shows, and where differences are everywhere the matched blocks
// still show beside them. Runs of rows that look alike make one rectangle.
void BarCanvas::drawCondensedColumn(FileNumber side) {
    const bool inA = side == FILE_A;
    const LineIndex ltFirst = inA ? 1 : lNumLines[FILE_A] + 1;
    const auto lines = static_cast<uint32_t>(lNumLines[side]);
    const uint32_t x1 = inA ? leftBarLeft : rightBarLeft;
    const uint32_t x2 = inA ? leftBarRight : rightBarRight;
    const uint32_t rows = lineTop(lines + 1);
    struct Row {
        uint32_t lines = 0, differing = 0;
        ColourCode matched = 0;
        bool hasMatched = false;
    };
    std::vector<Row> row(rows);
    for (uint32_t k = 1; k <= lines; ++k) {
        const LineIndex lt = ltFirst + static_cast<LineIndex>(k) - 1;
        const bool differs = usBackCol[lt] != ROLE_BACK_MATCHED;
        const uint32_t top = lineTop(k);
        const uint32_t end = std::max(top + 1, lineTop(k + 1));
        for (uint32_t y = top; y < end && y < rows; ++y) {
            Row& r = row[y];
            ++r.lines;
            if (differs) {
                ++r.differing;
            } else if (!r.hasMatched) {
                r.hasMatched = true;
                r.matched = BlockColour(lt);
            }
        }
    }
    const ColourCode own = uoUserOptions.lColour[inA ? ROLE_BACK_A : ROLE_BACK_B];
    auto colourOf = [&](const Row& r) {
        return !r.hasMatched || 2 * r.differing >= r.lines ? own : r.matched;
    };
    auto marked = [&](const Row& r) { return r.differing != 0 && colourOf(r) != own; };
    for (uint32_t y = 0; y < rows;) {
        uint32_t next = y + 1;
        while (next < rows && colourOf(row[next]) == colourOf(row[y]))
            ++next;
        gList.push_back({Graphic::Rectangle, static_cast<int32_t>(x1), static_cast<int32_t>(y),
                         static_cast<int32_t>(x2), static_cast<int32_t>(next), colourOf(row[y])});
        y = next;
    }
    const uint32_t middle = (x1 + x2) / 2;
    for (uint32_t y = 0; y < rows;) {
        if (!marked(row[y])) {
            ++y;
            continue;
        }
        uint32_t next = y + 1;
        while (next < rows && marked(row[next]))
            ++next;
        gList.push_back({Graphic::Rectangle, static_cast<int32_t>(inA ? x1 : middle),
                         static_cast<int32_t>(y), static_cast<int32_t>(inA ? middle : x2),
                         static_cast<int32_t>(next), own});
        y = next;
    }
}

// A matched block is a longest run of consecutive A lines whose partners are consecutive B lines.
// Example: A = x y z, B = y z x gives the blocks A 1 / B 3 and A 2-3 / B 1-2, whose lines cross.
// In a condensed bar only the joining lines are drawn, and only of blocks at least a pixel row
// long (shorter ones would fill the gap with a mesh), each pair of ends and colour once.
void BarCanvas::drawMatchedBlocks() {
    LineIndex ltTopA = 0, ltTopB = 0, ltLastB = 0;
    auto close = [&](LineIndex ltBottomA) {
        const int yA = drawBlock(ltTopA, ltBottomA);
        const int yB = drawBlock(ltTopB, ltLastB);
        const ColourCode colour = uoUserOptions.lColour[usLineCol[ltTopA]];
        const int64_t length = ltBottomA - ltTopA + 1;
        ltTopA = 0;
        if (condensed &&
            (length * height() < lMaxLines ||
             !joined.insert((uint64_t(uint32_t(yA)) << 36) | (uint64_t(uint32_t(yB)) << 4) | colour)
                  .second))
            return;
        gList.push_back({Graphic::Line, static_cast<int32_t>(leftBarRight), yA,
                         static_cast<int32_t>(rightBarLeft), yB, colour});
    };
    for (LineIndex i = 1; i <= lNumLines[FILE_A]; ++i) {
        const LineIndex partner = ltLinePair[i];
        if (ltTopA != 0 && partner != 0 && partner == ltLastB + 1) {
            ltLastB = partner;
            continue;
        }
        if (ltTopA != 0)
            close(i - 1);
        if (partner != 0) {
            ltTopA = i;
            ltTopB = ltLastB = partner;
        }
    }
    if (ltTopA != 0)
        close(lNumLines[FILE_A]);
}

// Runs of lines without a partner; a run never crosses from file A into file B.
void BarCanvas::drawUnmatchedRuns() {
    LineIndex ltRunTop = 0;
    for (LineIndex i = 1; i <= lTotalLines; ++i) {
        if (ltRunTop != 0 && (ltLinePair[i] != 0 || i == lNumLines[FILE_A] + 1)) {
            drawBlock(ltRunTop, i - 1);
            ltRunTop = 0;
        }
        if (ltRunTop == 0 && ltLinePair[i] == 0)
            ltRunTop = i;
    }
    if (ltRunTop != 0)
        drawBlock(ltRunTop, lTotalLines);
}

// Runs of lines of open conflicts, in either file; a run never crosses from file A into file B.
void BarCanvas::drawConflictRuns() {
    if (conflicts.left() == 0)
        return;
    LineIndex ltRunTop = 0;
    for (LineIndex i = 1; i <= lTotalLines; ++i) {
        const bool open = conflicts.isOpen(i);
        if (ltRunTop != 0 && (!open || i == lNumLines[FILE_A] + 1)) {
            drawBlock(ltRunTop, i - 1, conflictColour, true);
            ltRunTop = 0;
        }
        if (ltRunTop == 0 && open)
            ltRunTop = i;
    }
    if (ltRunTop != 0)
        drawBlock(ltRunTop, lTotalLines, conflictColour, true);
}

void BarCanvas::MarkedRange::extend(uint32_t k) {
    if (first == 0)
        first = k;
    last = k;
}

// Walks only the lines in view. The top row's line is ltViewTopLine, which the views keep at
// displayed position lViewTopRow, so the walk does not start from the first line of the file.
// The text view calls this at the end of every paint: the bar is repainted only when its markers
// are not those it shows, or every paint of the view would bring another paint of the bar.
void BarCanvas::drawCursor(int firstViewLine, int lastViewLine) {
    TRACE_FUNCTION("BarCanvas::drawCursor(int,int)");
    markedA = markedB = {};
    if (fTablesValid && DisplayedLineCount() != 0) {
        const LineIndex nA = lNumLines[FILE_A];
        LineIndex lt = firstViewLine == lViewTopRow ? ltViewTopLine : LineAtPosition(firstViewLine);
        for (int count = lastViewLine - firstViewLine + 1; count > 0 && IsLineOfShownFile(lt);
             --count, lt = RelLine(lt, 1)) {
            if (lt <= nA) {
                markedA.extend(static_cast<uint32_t>(lt));
                if (file == COMPOSITE && usBackCol[lt] == ROLE_BACK_MATCHED)
                    markedB.extend(static_cast<uint32_t>(ltLinePair[lt] - nA));
            } else if (lt <= lTotalLines) {
                markedB.extend(static_cast<uint32_t>(lt - nA));
            }
        }
    }
    if (markers() != paintedMarkers)
        QWidget::update();
}

std::vector<BarCanvas::Graphic> BarCanvas::markers() const {
    std::vector<Graphic> rects;
    // However many lines a pixel stands for, a marker stays a few pixels high, within the bar.
    constexpr int32_t kLeastHeight = 3;
    auto mark = [&](const MarkedRange& range, uint32_t x1, uint32_t x2) {
        // The rows of the marked lines: from the first one's top to the top of the line after
        // the last, which the rectangle's lower edge excludes.
        int32_t top = static_cast<int32_t>(lineTop(range.first));
        int32_t bottom = static_cast<int32_t>(lineTop(range.last + 1));
        if (bottom - top < kLeastHeight) {
            bottom = std::min(top + kLeastHeight, height());
            top = std::max(0, bottom - kLeastHeight);
        }
        rects.push_back({Graphic::Rectangle, static_cast<int32_t>(x1), top,
                         static_cast<int32_t>(x2), bottom, COLOUR_BLACK});
    };
    if (markedA.first != 0 && file != FILE_B)
        mark(markedA, leftCursorLeft, leftCursorRight);
    if (markedB.first != 0 && file != FILE_A)
        mark(markedB, rightCursorLeft, rightCursorRight);
    return rects;
}

void BarCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int h = height();
    painter.fillRect(QRect(QPoint(leftCursorLeft, 0), QPoint(leftCursorRight - 1, h - 1)),
                     ColourOf(COLOUR_WHITE));
    painter.fillRect(QRect(QPoint(rightCursorLeft, 0), QPoint(rightCursorRight - 1, h - 1)),
                     ColourOf(COLOUR_WHITE));
    auto paint = [&painter](const Graphic& g) {
        if (g.kind == Graphic::Line) {
            painter.setPen(ColourOf(g.colour));
            painter.drawLine(g.x1, g.y1, g.x2, g.y2);
        } else {
            painter.fillRect(QRect(g.x1, g.y1, g.x2 - g.x1, g.y2 - g.y1).normalized(),
                             ColourOf(g.colour));
        }
    };
    for (const Graphic& g : gList)
        paint(g);
    paintedMarkers = markers();
    for (const Graphic& g : paintedMarkers)
        paint(g);
}

void BarCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    windowResize();
}

bool BarCanvas::windowResize() {
    TRACE_FUNCTION("BarCanvas::windowResize()");
    update();
    return false;
}

// --- Mouse ---

FileNumber BarCanvas::sideAt(int x) const {
    return x < static_cast<int>(leftBarRight + rightBarLeft) / 2 ? FILE_A : FILE_B;
}

// With no more lines than rows, the inverse of lineTop: the largest k with (k - 1) * H / L <= y
// is ((y + 1) * L - 1) / H + 1. Example: 3 lines on 100 pixels start at 0, 33 and 66; y = 32
// gives line 1, y = 33 line 2. With more, row y holds the lines from first(y) = ceil(y * L / H) + 1
// to first(y + 1) - 1, and the one as far through them as the row is through the bar is taken:
// the top row gives its first line, line 1, and the bottom row its last, line L. Example: 1,000
// lines on 100 pixels, ten a row: y = 0 gives line 1, y = 50 line 505, y = 99 line 1,000.
int32_t BarCanvas::lineNumberAt(int y) const {
    const int64_t H = height();
    const int64_t L = lMaxLines;
    if (L <= 0 || H <= 0)
        return 0;
    const int64_t within = std::clamp<int64_t>(y, 0, H - 1);
    if (L <= H)
        return static_cast<int32_t>(((within + 1) * L - 1) / H + 1);
    const int64_t first = (within * L + H - 1) / H + 1;
    const int64_t last = ((within + 1) * L + H - 1) / H;
    return static_cast<int32_t>(first + (H > 1 ? (last - first) * within / (H - 1) : 0));
}

void BarCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging = true;
    dragSide = sideAt(static_cast<int>(event->position().x()));
    emit linePointed(dragSide, lineNumberAt(static_cast<int>(event->position().y())));
}

void BarCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    emit linePointed(dragSide, lineNumberAt(static_cast<int>(event->position().y())));
}

void BarCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging = false;
    else
        event->ignore();
}

void BarCanvas::wheelEvent(QWheelEvent* event) {
    event->ignore();
    emit wheelTurned(event);
}
