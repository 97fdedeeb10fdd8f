// Small helpers shared by the settings dialogs: window ids for help, and multi-cell canvases.
//
// A multi-cell canvas is a plain widget whose children sit in the cells of a grid. Cells are
// numbered from 1, as the dialogs lay them out; an empty row or column takes no room unless it is
// given the default cell size, which is how the dialogs leave margins and gaps.
#pragma once
#include "merge/toolkit/StringTable.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

namespace MultiCellCanvas {

// String `id` of the string table.
inline QString StringText(int id) {
    return QString::fromUtf8(LoadString(id));
}

// Gives `widget` its window id, by which help finds its panel.
template <typename W> W* WithId(W* widget, int id) {
    widget->setProperty("helpId", id);
    return widget;
}

// A canvas with window id `id` inside `parent`; its grid has no margins and no spacing.
inline QWidget* New(QWidget* parent, int id) {
    QWidget* canvas = WithId(new QWidget(parent), id);
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return canvas;
}

inline QGridLayout* Grid(QWidget* canvas) {
    return static_cast<QGridLayout*>(canvas->layout());
}

// The size of a cell that holds nothing: about two characters wide and half a line high.
inline QSize DefaultCellSize(const QWidget* canvas) {
    const QFontMetrics metrics = canvas->fontMetrics();
    return {metrics.averageCharWidth() * 2, metrics.height() / 2};
}

// Puts `widget` in the cell at `column`, `row` (from 1), spanning `columns` columns.
inline void SetCell(QWidget* canvas, QWidget* widget, int column, int row, int columns = 1) {
    Grid(canvas)->addWidget(widget, row - 1, column - 1, 1, columns);
}

// Column `column` at least the default cell width; an expandable one takes a share of extra room.
inline void SetColumn(QWidget* canvas, int column, bool expandable) {
    Grid(canvas)->setColumnMinimumWidth(column - 1, DefaultCellSize(canvas).width());
    Grid(canvas)->setColumnStretch(column - 1, expandable ? 1 : 0);
}

inline void SetRow(QWidget* canvas, int row, bool expandable) {
    Grid(canvas)->setRowMinimumHeight(row - 1, DefaultCellSize(canvas).height());
    Grid(canvas)->setRowStretch(row - 1, expandable ? 1 : 0);
}

// Every row and column up to the last one used that holds no control gets the default cell size.
inline void SizeEmptyCells(QWidget* canvas) {
    QGridLayout* grid = Grid(canvas);
    const QSize cell = DefaultCellSize(canvas);
    std::vector<bool> rowUsed(grid->rowCount()), columnUsed(grid->columnCount());
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rows, columns;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        for (int r = row; r < row + rows; ++r)
            rowUsed[r] = true;
        for (int c = column; c < column + columns; ++c)
            columnUsed[c] = true;
    }
    for (int r = 0; r < static_cast<int>(rowUsed.size()); ++r)
        if (!rowUsed[r] && grid->rowMinimumHeight(r) == 0)
            grid->setRowMinimumHeight(r, cell.height());
    for (int c = 0; c < static_cast<int>(columnUsed.size()); ++c)
        if (!columnUsed[c] && grid->columnMinimumWidth(c) == 0)
            grid->setColumnMinimumWidth(c, cell.width());
}

// A static text that shows its text as it is.
inline QLabel* NewLabel(QWidget* parent, int id) {
    QLabel* label = WithId(new QLabel(parent), id);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Gives `widget` the dialog background colour of the platform.
inline void SetDialogBackground(QWidget* widget) {
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

} // namespace MultiCellCanvas
