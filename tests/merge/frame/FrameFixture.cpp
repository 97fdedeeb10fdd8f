/*
 * Puts a real frame over two files written for the test and drives it without waiting for a user.
 * Opening starts the build, delivers its posted outcome, and only then measures and resizes the
 * view. Key presses go straight to the text view and are followed by a delivery, so commands they
 * post have run before the test looks at the state.
 */
#include "FrameFixture.h"

#include "merge/engine/LineTables.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>

void FrameTest::SetUp() {
    EngineTest::SetUp();
    titles[FILE_A].clear();
    titles[FILE_B].clear();
    files[COMPOSITE].clear();
    frame = std::make_unique<MergeFrame>();
    // The Open Files dialog is cancelled unless a test says otherwise.
    previousModal = SetModalDialogHandler([this](QDialog& dialog) {
        dialogs.push_back(&dialog);
        return dialogAnswer ? dialogAnswer(dialog) : 0;
    });
}

void FrameTest::TearDown() {
    // The frame goes first, while the handler that captures this fixture is still installed.
    frame.reset();
    SetModalDialogHandler(previousModal);
    EngineTest::TearDown();
}

void FrameTest::open(const std::string& a, const std::string& b, int rows) {
    files[FILE_A] = writeFile("a.txt", a);
    files[FILE_B] = writeFile("b.txt", b);
    titles[FILE_A] = files[FILE_A];
    titles[FILE_B] = files[FILE_B];
    frame->show();
    // Size the window so that the text view shows exactly `rows` whole rows.
    TextCanvas* view = frame->textCanvas;
    view->setFont(view->font());
    frame->start();
    deliver();
    const int charHeight = view->charHeight;
    // Everything in the frame's height that is not text: with a 400 high frame and a 300 high
    // viewport, extra is 100, so ten rows of 16 need 260.
    const int extra = frame->height() - view->viewport()->height();
    frame->resize(frame->width(), rows * charHeight + extra);
    QCoreApplication::processEvents();
    view->showFile(false);
}

void FrameTest::deliver() {
    QCoreApplication::sendPostedEvents(frame.get());
    QCoreApplication::processEvents();
}

void FrameTest::press(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(frame->textCanvas, &event);
    deliver();
}

LineIndex FrameTest::currentLine() const {
    // The marker holds a row offset, so the line is counted from the view's top line.
    return RelLine(ltViewTopLine, frame->cursorCanvas->totalIncrement);
}

int32_t FrameTest::markerRow() const {
    return frame->cursorCanvas->totalIncrement;
}

bool FrameTest::itemEnabled(int id) const {
    return frame->menuItem(id)->isEnabled();
}

bool FrameTest::itemChecked(int id) const {
    return frame->menuItem(id)->isChecked();
}
