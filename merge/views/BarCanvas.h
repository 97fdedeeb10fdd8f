// The difference bar: file A on a left column and file B on a right column, both scaled to the
// bar's height. When a pixel stands for more than one line, each column is drawn by pixel rows,
// rows with lines that differ marked on the column's outer half, and only blocks of at least a
// row are joined, so that the bar stays readable and quick to paint at any number of lines. Matched
// blocks are drawn in both columns and joined by a line (moved blocks give crossing lines), runs of
// unmatched lines in their own file's column, and over them the lines of open conflicts in the
// conflict colour, at least a pixel row each; two marker strips at the outer edges show which
// lines the text view shows.
//
// From the left, in units of barWidth (the width of a vertical scroll bar): a margin, the left
// marker strip, file A's column (1 to 2), a gap for the joining lines, file B's column (4 to 5),
// the right marker strip, a margin. The owner makes the bar 7 units wide.
//
// The bar reports the mouse and leaves the view to its owner: a press or a drag with the left
// button points at a line of file A (left half) or file B (right half), the wheel is passed on.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/toolkit/ColourCodes.h"

#include <QWidget>

#include <cstdint>
#include <unordered_set>
#include <vector>

class BarCanvas : public QWidget {
    Q_OBJECT
  public:
    // One retained graphic: a filled rectangle from (x1, y1) to (x2, y2), right and lower edges
    // excluded, or a line between the two points.
    struct Graphic {
        enum Kind { Rectangle, Line } kind;
        int32_t x1, y1, x2, y2;
        ColourCode colour;
        bool operator==(const Graphic&) const = default;
    };

    explicit BarCanvas(QWidget* parent = nullptr);
    ~BarCanvas() override;

    // Rebuilds the blocks and joining lines from the tables for the bar's current height and asks
    // for a repaint. Called whenever the tables, the shown file, the colours or the size change.
    BarCanvas& update();
    // Marks the lines at displayed positions firstViewLine ... lastViewLine of the shown file:
    // file A's in the left strip (not in the file B view), file B's in the right strip (not in
    // the file A view); in the composite a matched line marks its partner too.
    void drawCursor(int firstViewLine, int lastViewLine);

    // The graphics of the last update, in painting order.
    const std::vector<Graphic>& graphics() const { return gList; }
    // The marker rectangles of the last drawCursor at the bar's current height (0, 1 or 2).
    std::vector<Graphic> markers() const;

    // The file whose column lies at x: file A left of the middle of the gap, file B right of it.
    FileNumber sideAt(int x) const;
    // A line number (1-based, within either file) drawn at height y, y kept within the bar: the
    // line there, or where a pixel row holds several lines, the one as far through them as the
    // row is through the bar, so that the top row gives line 1 and the bottom row the last line.
    // 0 while there are no lines.
    int32_t lineNumberAt(int y) const;

    uint32_t barWidth;
    uint32_t leftCursorLeft;
    uint32_t leftCursorRight;
    uint32_t leftBarLeft;
    uint32_t leftBarRight;
    uint32_t rightBarLeft;
    uint32_t rightBarRight;
    uint32_t rightCursorLeft;
    uint32_t rightCursorRight;

  signals:
    // The left button went down, or moved while down, over line `number` of file `side` (the
    // column where the press began; a drag keeps it). The number is not limited to the file's own
    // lines: the shorter file's column ends above the bar's foot.
    void linePointed(FileNumber side, int32_t number);
    // The wheel turned over the bar.
    void wheelTurned(QWheelEvent* event);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Appends the rectangle for lines ltTop ... ltBottom of one file, in the colour of its first
    // line's role (not in a condensed bar, whose columns are drawn by rows); returns its vertical
    // middle.
    int drawBlock(unsigned int ltTop, unsigned int ltBottom);
    // The same in `colour`, appended only when `draw` is set.
    int drawBlock(unsigned int ltTop, unsigned int ltBottom, ColourCode colour, bool draw);
    void drawMatchedBlocks();
    void drawUnmatchedRuns();
    void drawConflictRuns();
    // The column of file `side`, pixel row by pixel row, for a bar with more lines than pixels.
    void drawCondensedColumn(FileNumber side);
    // Top of line number k (1-based) of either file: (k - 1) * H / L.
    uint32_t lineTop(uint32_t k) const;
    bool windowResize();

    // Line numbers (1-based, within each file) that the last drawCursor marks; first and last
    // in walking order, 0 when none.
    struct MarkedRange {
        uint32_t first = 0, last = 0;
        void extend(uint32_t k);
    };

    std::vector<Graphic> gList;
    bool condensed = false;              // more lines than pixel rows: columns drawn by rows
    std::unordered_set<uint64_t> joined; // joining lines drawn so far, while condensed
    MarkedRange markedA, markedB;
    std::vector<Graphic> paintedMarkers; // the markers of the last paint
    bool dragging = false;               // the left button went down over the bar and is still down
    FileNumber dragSide = FILE_A;        // the column it went down in
};
