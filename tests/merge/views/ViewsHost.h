// The views shown together as the main frame places them: the cursor marker column left of the
// text view, the difference bar right of it, the information area below.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QLabel>
#include <QWidget>

class ViewsHost : public QWidget {
  public:
    ViewsHost();

    // Places the windows so that the text view's visible area is width x height pixels.
    void setViewportSize(int width, int height);
    // What the frame does when a build has completed: view state at the top of `shown`, font,
    // first lines, showFile, marker on the top row, bar rebuilt.
    void showTables(FileNumber shown);
    // Paints the text view now and returns what it shows.
    QImage paint();

    QLabel infoArea;
    CursorCanvas cursorCanvas;
    BarCanvas barCanvas;
    TextCanvas textCanvas;
};
