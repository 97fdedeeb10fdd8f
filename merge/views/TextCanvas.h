// The text view: one of the three files as a column of coloured rows, one line per row, with both
// scroll bars always shown. The drawing window (`canvas`, the scroll area's viewport) always has
// the size of the visible area and never moves; a paint draws only the rows it shows, and of each
// row only the columns in view, where the whole line shifted by the horizontal scroll offset would
// put them. Lines are shown whole: the widest line sets the horizontal range. In a changed line
// (ChangedLines.h) the characters that differ from its partner stand on a stronger shade of the
// line's background, while fShowInnerDifferences is set.
//
// The view paints and reports; the owner decides. The owner fills ltTopLine, sets ltViewTopLine
// before showFile(true), and calls showFile when the shown file or the tables change.
//
// Row r of the view shows the line at displayed position lViewTopRow + r, where
// lViewTopRow = vertical offset / rowUnit + 1 (rowUnit is charHeight unless the lines are too many
// for that range). Every change of the vertical offset, whoever
// makes it, moves ltViewTopLine by the rows the top row moved, so that it stays the line at
// lViewTopRow: a paint starts there and costs the rows it shows, whatever the file's length.
// Callers that scroll set the offset and leave ltViewTopLine to follow it.
//
// The marker never stands below its last usable row. A resize keeps the current line (the marker
// follows a top row that the range pulls back, and a view too short for the marker's row scrolls
// the line into its last whole row); a change of the displayed lines keeps the line in the top row.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/toolkit/ColourCodes.h"
#include "merge/views/InfoMessage.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QRect>

#include <cstdint>

class BarCanvas;
class CursorCanvas;
class LineSearch;
class QLabel;

// The colour that marks the characters that differ inside a changed line drawn on `background`
// with text in `foreground`: a stronger shade of the background.
QColor InnerDifferenceShade(ColourCode background, ColourCode foreground);

class TextCanvas : public QAbstractScrollArea {
    Q_OBJECT
  public:
    // infoArea may be null (no information area); the collaborators are not owned.
    TextCanvas(QWidget* parent, QLabel* infoArea, CursorCanvas* cursorCanvas, BarCanvas& barCanvas);
    ~TextCanvas() override;

    // Takes `font` for the rows and its metrics for the geometry; the marker column gets the new
    // row height.
    void setFont(const QFont& font);
    // Recomputes the size of the scrollable area for the displayed lines of the file shown. With
    // scrollFlag, scrolls to the top left (the caller has set ltViewTopLine to the first displayed
    // line) and re-places the marker on its row, or on the last usable one. Without, keeps the
    // line in the top row there while it is displayed (else the nearest displayed line after it)
    // and the marker on its row, both as far as the new count allows.
    void showFile(bool scrollFlag);
    // Sets the scrollable size to the text's size, at least the visible area's, so that the last
    // line can stand in the last whole row. When that pulls the offset back, ltViewTopLine and
    // lViewTopRow become the new top row and its line. The marker is kept within its usable rows.
    void adjustCanvasSize();
    // Describes the current line in the information area when it is shown; always true.
    bool showInfoArea();
    // Tells the difference bar which displayed lines the view shows, as its paint does.
    void markVisibleLines();
    // Puts `text` before the description of the current line for as long as that line stays
    // current in the same file; an empty text takes it away. For what a command has to say about
    // the line it left the marker on (nothing further that way, for example).
    void setNotice(const QString& text);
    // Shows every occurrence of `search`'s text in the rows it paints, inverted; null shows none.
    // The search is not owned and must live while it is set.
    void setHighlight(const LineSearch* search);
    // The description of the current line, RelLine(ltViewTopLine, cursor offset).
    InfoMessage infoMessage() const;
    // Advances lViewTopRow by lLineInc rows, kept within the file; always false.
    bool scrollBy(int32_t lLineInc);
    // Top row (displayed position) for vertical offset v, and the offset of a top row.
    int32_t topRowAt(int v) const;
    int32_t offsetOfRow(int32_t row) const;

    // Handler operations; false lets the scroll area's own processing go on.
    bool paintWindow(QPaintEvent* event);
    bool virtualKeyPress(const QKeyEvent& event);
    bool mouseClicked(const QMouseEvent& event);
    // Vertical scroll actions; n is the number of rows the top row moves (negative: up).
    bool lineUp(int32_t n);
    bool lineDown(int32_t n);
    bool pageUp(int32_t n);
    bool pageDown(int32_t n);
    bool scrollBoxTrack(int32_t n);
    // Horizontal scroll actions, in steps of charWidth; amount is the scroll bar's page in pixels.
    bool lineLeft();
    bool lineRight();
    bool pageLeft(int32_t amount);
    bool pageRight(int32_t amount);

    int32_t numLines = 0;        // displayed lines of the file shown
    int32_t numLinesPerPage = 0; // whole rows in the visible height
    int32_t topLine = 0;         // 0-based displayed position of the top row at the last paint
    int32_t bottomLine = 0;      // during a paint: the last row that receives text
    LineIndex ltTopLine[3] = {}; // first line of each file, filled by the owner
    CursorCanvas* pCursorCanvas;
    BarCanvas& barCanvas;
    int32_t charHeight = 0;    // row height: the font's height
    QWidget* canvas;           // the drawing window (the viewport)
    QFont markFont;            // italic of the display font, for marked lines
    int32_t minWidth = 0;      // lMaxLength columns as drawn (textWidth)
    int32_t rowUnit = 1;       // vertical offset of one row: charHeight, less past ~100M lines
    int32_t charWidth = 0;     // column width in whole pixels: the step of the horizontal scroll
    qreal columnWidth = 1;     // column width as the display font draws it, fractional
    qreal markColumnWidth = 1; // the same for markFont
    int32_t charDescender = 0;
    int32_t charAscender = 0;
    QRect cursorRect;
    QLabel* infoArea;
    const LineSearch* highlight = nullptr; // the text to show inverted, or null

  protected:
    void paintEvent(QPaintEvent* event) override;
    // The view draws nothing for the focus: it is not repainted when the focus comes or goes.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void verticalAction(int action);
    void verticalOffsetChanged(int value);
    void horizontalAction(int action);
    // ltViewTopLine = RelLine(ltViewTopLine, n) while the tables are valid.
    void moveTopLine(int32_t n);
    // Sets rowUnit for numLines and charHeight, keeping the top row.
    void updateRowUnit();
    // The top row as painted: from the offset, 1 while the lines fill less than a page.
    int32_t topRow() const;
    // The marker's last usable row (bottomLine of the marker column).
    int32_t lastUsableRow() const;
    // Gives the marker column its last usable row and moves a marker below it up to it.
    void limitMarker();
    // Scrolls so that displayed position `position` is the top row, as far as the range allows,
    // and sets lViewTopRow and ltViewTopLine: `lt` when it is the line there and not 0.
    void scrollToTopRow(int32_t position, LineIndex lt);
    // Puts the marker on the line at displayed position `current` (kept within the lines),
    // scrolling it into the last whole row when it is below the usable rows, and sets
    // lViewCursorRow.
    void keepCurrentLine(int32_t current);
    int32_t displayedLines() const;
    // Width in pixels of lMaxLength columns as drawn, at most INT32_MAX.
    int32_t textWidth() const;
    void paintRows(QPainter& painter);
    void paintLine(QPainter& painter, LineIndex lt, int y);
    void goToLastLine();
    LineIndex noticedLine() const;

    int topLineOffset = 0; // the vertical offset whose top row holds ltViewTopLine
    QString notice;        // said with the current line's description while noticeLine is current
    LineIndex noticeLine = 0;
    FileNumber noticeFile = COMPOSITE;
};
