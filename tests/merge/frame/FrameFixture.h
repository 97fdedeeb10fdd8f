// A main frame over two small files written by the test, with the build's outcome delivered.
#pragma once
#include "merge/frame/MergeFrame.h"
#include "support/EngineFixture.h"

#include <QKeyEvent>

#include <functional>
#include <memory>

class FrameTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes both files, starts the frame's build and delivers its outcome. The text view shows
    // `rows` whole rows.
    void open(const std::string& a, const std::string& b, int rows = 10);
    // Delivers the commands posted to the frame.
    void deliver();
    // A key press on the text view, through the frame's accelerators.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = QString());
    // The current line: the line under the cursor marker.
    LineIndex currentLine() const;
    int32_t markerRow() const;
    bool itemEnabled(int id) const;
    bool itemChecked(int id) const;

    std::unique_ptr<MergeFrame> frame;
    std::vector<QDialog*> dialogs;             // modal dialogs shown, in order
    std::function<int(QDialog&)> dialogAnswer; // answers them; unset: cancel
    std::function<int(QDialog&)> previousModal;
};
