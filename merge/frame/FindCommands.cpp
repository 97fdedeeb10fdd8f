// Finding a text in the file shown: Find (203, Ctrl+F) opens the find bar below the view, Find
// next (204, Ctrl+G, Enter in the bar) and Find previous (205, Ctrl+Shift+G, Shift+Enter) go
// from match to match, round the ends of the file with a notice. The search is LineSearch's; the
// frame moves the marker and tells the bar and the view what to show.
#include "merge/engine/LineTables.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/FindBar.h"
#include "merge/views/TextCanvas.h"

#include <QScrollBar>

#include <algorithm>
#include <string>
#include <vector>

namespace {
constexpr int STR_MATCH_OF = 166;
constexpr int STR_NOT_FOUND = 167;
constexpr int STR_MATCHES = 168;
constexpr int STR_WRAPPED_TO_TOP = 169;
constexpr int STR_WRAPPED_TO_BOTTOM = 170;

QString message(int id, const std::vector<std::string>& inserts = {}) {
    return QString::fromUtf8(FormatString(id, inserts));
}
} // namespace

void MergeFrame::findCommand(int id) {
    TRACE_FUNCTION("MergeFrame::findCommand(int)");
    switch (id) {
    case MID_FIND:
        findBar->open();
        textCanvas->setHighlight(&search_);
        refreshFindStatus();
        break;
    case MID_FIND_NEXT:
        findMatch(LineSearch::Direction::Next);
        break;
    case MID_FIND_PREVIOUS:
        findMatch(LineSearch::Direction::Previous);
        break;
    default:
        break;
    }
}

// Typing searches from the current line on, so that a longer text keeps the line while it
// still holds it.
void MergeFrame::findTextEdited(const QString& text) {
    search_.setText(text);
    textCanvas->setHighlight(&search_);
    if (search_.empty()) {
        findBar->setStatus(QString());
        return;
    }
    findMatch(LineSearch::Direction::Here);
}

// Ctrl+G with the bar closed opens it again on the last text, leaving the keys where they are.
void MergeFrame::findMatch(LineSearch::Direction direction) {
    if (!fTablesValid)
        return;
    if (search_.empty()) {
        findBar->open();
        return;
    }
    if (findBar->isHidden()) {
        findBar->show();
        textCanvas->setHighlight(&search_);
    }
    const LineSearch::Found found = search_.find(currentLine(), direction);
    TRACE_TEXT("FIND_  line " + std::to_string(found.line) + ", " + std::to_string(found.ordinal) +
               " of " + std::to_string(found.count));
    if (found.line == 0) {
        findBar->setStatus(message(STR_NOT_FOUND));
        return;
    }
    showFoundLine(found.line);
    QString notice;
    if (found.wrapped)
        notice = message(direction == LineSearch::Direction::Previous ? STR_WRAPPED_TO_BOTTOM
                                                                      : STR_WRAPPED_TO_TOP);
    findBar->setStatus(
        message(STR_MATCH_OF, {std::to_string(found.ordinal), std::to_string(found.count)}),
        notice);
}

void MergeFrame::showFoundLine(LineIndex lt) {
    const int32_t position = DisplayedPosition(lt);
    if (position == 0 || textCanvas->charHeight == 0)
        return;
    const int32_t top = textCanvas->topRowAt(textCanvas->verticalScrollBar()->value());
    const int32_t page = std::max(1, textCanvas->numLinesPerPage);
    if (position >= top && position < top + page) {
        cursorCanvas->resetCursor(position - top);
        lViewCursorRow = position;
    } else {
        placeView(position - page / 2, position);
    }
    barCanvas->update();
    textCanvas->viewport()->update();
    textCanvas->showInfoArea();
}

void MergeFrame::closeFindBar() {
    findBar->hide();
    findBar->setStatus(QString());
    textCanvas->setHighlight(nullptr);
    textCanvas->setFocus(Qt::OtherFocusReason);
}

// "3 of 17" while the current line holds the text, else how many lines hold it.
void MergeFrame::refreshFindStatus() {
    if (findBar->isHidden() || search_.empty() || !fTablesValid)
        return;
    const LineIndex current = currentLine();
    const LineSearch::Found found = search_.find(current, LineSearch::Direction::Here);
    if (found.line == 0)
        findBar->setStatus(message(STR_NOT_FOUND));
    else if (found.line == current)
        findBar->setStatus(
            message(STR_MATCH_OF, {std::to_string(found.ordinal), std::to_string(found.count)}));
    else
        findBar->setStatus(message(STR_MATCHES, {std::to_string(found.count)}));
}
