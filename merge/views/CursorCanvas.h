// The cursor marker: a black bar, one text row high, in a narrow column left of the text view.
// Its row (totalIncrement) is the cursor offset: the current line is
// RelLine(ltViewTopLine, totalIncrement).
#pragma once
#include <QWidget>

#include <cstdint>

class CursorCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit CursorCanvas(QWidget* parent = nullptr);
    ~CursorCanvas() override;

    // Moves the marker by `inc` rows (negative is up), keeping it within 0 ... bottomLine.
    // Returns false when the move was cut short there.
    bool moveCursor(int32_t inc);
    // Puts the marker on `row`, kept within 0 ... bottomLine.
    void resetCursor(int32_t row);
    // Asks for a repaint of the marker and the column, unless the marker already stands on its
    // row at the row's height; returns true.
    bool paintCursor();

    // Set by the text view.
    int32_t numLines = 0;   // displayed line count of the text view
    int32_t bottomLine = 1; // last usable marker row (0-based), set by every paint of the view
    // The marker's row as last placed; the text view compares it with the rows it paints.
    int32_t cursorLine = 0;
    int32_t newCursorLine = 0;  // set to cursorLine by every placement
    int32_t totalIncrement = 0; // the marker's row, 0 ... bottomLine: the cursor offset
    int32_t left = 0;
    int32_t right = 0;
    QWidget* cursor;        // the marker window, black; owned as a child
    int32_t charHeight = 0; // row height in pixels, given by the text view
    int32_t y = 0;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Where the marker stands on its row: the column's width, one row high.
    QRect markerGeometry() const;
    void placeMarker();
};
