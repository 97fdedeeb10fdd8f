// The frame of the small editing dialogs: a view port filling the dialog, a canvas inside it whose
// cells are counted in the canvas's default cell size, one field across the top and the OK,
// Cancel and Help buttons below it.
#pragma once

class QDialog;
class QPushButton;
class QScrollArea;
class QWidget;

constexpr int STR_OK_TEXT = 121;
constexpr int STR_CANCEL_TEXT = 122;
constexpr int STR_HELP_TEXT = 123;

// A scroll area (window `id`) filling `dialog`: it scrolls the canvas when the dialog is made
// smaller than the canvas needs.
QScrollArea* NewViewPort(QDialog& dialog, int id);
// The canvas (window `id`) inside `viewPort`, in the platform's dialog background colour.
QWidget* NewCanvas(QScrollArea& viewPort, int id);
// A push button (window `id`) with the text of string `stringId`.
QPushButton* NewDialogButton(QWidget* canvas, int id, int stringId);
// Cells (column, row), 1-based: `field` at (2, 2) across five columns, OK at (2, 5), Cancel at
// (4, 5), Help at (6, 5). Row 2 and columns 3 and 5 grow with the dialog; the other rows and
// columns up to column 7 and row 6 keep the default cell size.
void PlaceOnCanvas(QWidget& canvas, QWidget* field, QPushButton* ok, QPushButton* cancel,
                   QPushButton* help);
// Sizes `dialog` so that its client area is the canvas's minimum size with the width doubled.
void SizeDialogToCanvas(QDialog& dialog, QWidget& canvas);
