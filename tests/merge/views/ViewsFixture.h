// Tables built from two small files and shown in a ViewsHost, with synthetic input.
#pragma once
#include "ViewsHost.h"
#include "support/EngineFixture.h"

#include <memory>

class ViewsTest : public EngineTest {
  protected:
    void TearDown() override;

    // Builds the tables from a and b and shows `shown` in a view of `rows` whole rows (plus
    // `extraPixels` of a partly visible row), 400 pixels wide, painted once.
    void show(const std::string& a, const std::string& b, FileNumber shown, int rows,
              int extraPixels = 0);
    // Makes the host the active window with the keyboard focus in the text view.
    void focusView();
    // Sends a key press (with a repeat count when count > 1) and paints.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int count = 1);
    // Presses `button` (plus `alsoHeld`) on row `row` of the drawing window and paints.
    void click(Qt::MouseButton button, int row, Qt::MouseButtons alsoHeld = Qt::NoButton);
    // Adds a line with `text` to the composite after `after`, as the editing commands do.
    LineIndex addCompositeLine(LineIndex after, const std::string& text);

    // The line under the marker and the marker's row.
    LineIndex currentLine() const;
    int markerRow() const { return host->cursorCanvas.totalIncrement; }
    // Row height of the display font, also before the host exists.
    static int rowHeight();
    TextCanvas& view() { return host->textCanvas; }
    // Colour of row `row` at the right edge of the visible area (beyond any text).
    QRgb rowBackground(const QImage& image, int row) const;

    std::unique_ptr<ViewsHost> host;
};

// "<prefix>1\n<prefix>2\n..." with n lines.
std::string Numbered(const std::string& prefix, int n);
