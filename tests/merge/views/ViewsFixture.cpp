/*
 * Shows freshly built line tables in a host window and feeds it synthetic input. show comes first,
 * because it creates the host that the input helpers and the marker queries work on. key and click
 * hand their event straight to the widget and then paint, so a test reads the view state as it
 * stands after painting.
 */
#include "ViewsFixture.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/DisplayFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

#include <cstring>
#include <type_traits>

void ViewsTest::TearDown() {
    // The views go first, because the base class then releases the tables they show.
    host.reset();
    EngineTest::TearDown();
}

void ViewsTest::show(const std::string& a, const std::string& b, FileNumber shown, int rows,
                     int extraPixels) {
    ASSERT_EQ(build(a, b), 1);
    host = std::make_unique<ViewsHost>();
    host->setViewportSize(400, rows * rowHeight() + extraPixels);
    host->show();
    host->showTables(shown);
    ASSERT_EQ(view().canvas->height(), rows * rowHeight() + extraPixels);
    host->paint();
}

void ViewsTest::focusView() {
    host->activateWindow();
    QApplication::setActiveWindow(host.get());
    view().setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view().hasFocus());
}

void ViewsTest::key(int keyCode, Qt::KeyboardModifiers modifiers, int count) {
    // A count above 1 is sent as one auto-repeat event carrying the count, not as several presses.
    QKeyEvent press(QEvent::KeyPress, keyCode, modifiers, QString(), count > 1,
                    static_cast<quint16>(count));
    QApplication::sendEvent(&view(), &press);
    host->paint();
}

void ViewsTest::click(Qt::MouseButton button, int row, Qt::MouseButtons alsoHeld) {
    // Aims at the middle of the row: with rows of 16 pixels, row 2 gives y = 40.
    const QPointF at(10, row * rowHeight() + rowHeight() / 2);
    // Qt's button state for a press includes the button just pressed, hence the union.
    QMouseEvent press(QEvent::MouseButtonPress, at, view().canvas->mapToGlobal(at), button,
                      button | alsoHeld, Qt::NoModifier);
    QApplication::sendEvent(view().canvas, &press);
    host->paint();
}

LineIndex ViewsTest::addCompositeLine(LineIndex after, const std::string& text) {
    char* block = static_cast<char*>(engine.AllocMemory(static_cast<uint32_t>(text.size() + 1)));
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\n';
    pchAddedBlocks.push_back(block);
    const LineIndex lt = ltFreeIndex++;
    // Takes the pointer by reference, because reallocation may move the array. ltFreeIndex has
    // already been raised, so the new size has room for lt.
    auto grow = [&](auto*& array) {
        using Element = std::remove_reference_t<decltype(*array)>;
        array = static_cast<Element*>(engine.ReallocMemory(array, ltFreeIndex * sizeof(Element)));
    };
    grow(pchLine);
    grow(ltLineNext);
    grow(ltLinePrev);
    grow(usLineCol);
    grow(usBackCol);
    grow(fFlag);
    pchLine[lt] = block;
    usLineCol[lt] = ROLE_UNMATCHED;
    usBackCol[lt] = ROLE_BACK_MATCHED;
    fFlag[lt] = 0;
    // The list is circular through entry 0, its head. After the last line, next is 0 and the
    // head's back link is set to the new line.
    const LineIndex next = ltLineNext[after];
    ltLineNext[after] = lt;
    ltLinePrev[lt] = after;
    ltLineNext[lt] = next;
    ltLinePrev[next] = lt;
    ++lNumLines[COMPOSITE];
    return lt;
}

int ViewsTest::rowHeight() {
    return QFontMetrics(DisplayFont(uoUserOptions.szFacename, uoUserOptions.sPointSize)).height();
}

LineIndex ViewsTest::currentLine() const {
    return RelLine(ltViewTopLine, markerRow());
}

QRgb ViewsTest::rowBackground(const QImage& image, int row) const {
    // The mask drops the alpha byte so that the result compares equal to a plain RGB constant.
    return image.pixel(image.width() - 2, row * rowHeight() + 1) & 0xFFFFFF;
}

std::string Numbered(const std::string& prefix, int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}
