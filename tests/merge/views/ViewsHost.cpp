/*
 * Lays out the views by hand and fills in the view state that a frame would otherwise supply.
 * setViewportSize fixes the geometry, showTables points the views at tables already built, and
 * paint draws them at once. The view state is global, so it is shared with the tests that check
 * it.
 */
#include "ViewsHost.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/DisplayFont.h"

#include <QStyle>

#include <algorithm>

// textCanvas is given the other three views, so they must stay declared before it in the class.
ViewsHost::ViewsHost()
    : infoArea(this), cursorCanvas(this), barCanvas(this),
      textCanvas(this, &infoArea, &cursorCanvas, barCanvas) {
    textCanvas.setFont(DisplayFont(uoUserOptions.szFacename, uoUserOptions.sPointSize));
}

void ViewsHost::setViewportSize(int width, int height) {
    // Scroll bars are added outside the requested area. With sb = 16 and width 400, the text view
    // spans x = 32 to 448 and the host is 560 wide.
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int viewHeight = height + sb;
    cursorCanvas.setGeometry(0, 0, 2 * sb, viewHeight);
    textCanvas.setGeometry(2 * sb, 0, width + sb, viewHeight);
    barCanvas.setGeometry(3 * sb + width, 0, 7 * sb, viewHeight);
    const int infoHeight = infoArea.sizeHint().height();
    infoArea.setGeometry(0, viewHeight, 10 * sb + width, infoHeight);
    resize(10 * sb + width, viewHeight + infoHeight);
}

void ViewsHost::showTables(FileNumber shown) {
    file = shown;
    lViewTopRow = lViewCursorRow = lViewLeftCol = 1;
    textCanvas.ltTopLine[FILE_A] = FirstLineOf(FILE_A);
    textCanvas.ltTopLine[FILE_B] = FirstLineOf(FILE_B);
    textCanvas.ltTopLine[COMPOSITE] = FirstLineOf(COMPOSITE);
    ltViewTopLine = FirstDisplayedLine();
    lMaxLines = std::max(lNumLines[FILE_A], lNumLines[FILE_B]);
    textCanvas.setFont(DisplayFont(uoUserOptions.szFacename, uoUserOptions.sPointSize));
    textCanvas.showFile(true);
    cursorCanvas.resetCursor(0);
    barCanvas.update();
}

QImage ViewsHost::paint() {
    return textCanvas.canvas->grab().toImage();
}
