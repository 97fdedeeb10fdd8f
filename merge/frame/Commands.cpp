// MergeFrame::command, the dispatcher of every command id, and the commands the frame carries out
// itself: view switches, comparison options, rebuilds, the information area, the outcome of a
// build, and the ways out.
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/FrameServices.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/NameText.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int STR_PRODUCT = 50;
constexpr int MSG_WINDOW_TITLE = 8;

uint16_t* comparisonOption(int id) {
    switch (id) {
    case MID_IGNORE_LEADING:
        return &uoUserOptions.fIgnoreLeadingBlanks;
    case MID_IGNORE_TRAILING:
        return &uoUserOptions.fIgnoreTrailingBlanks;
    case MID_IGNORE_ALL:
        return &uoUserOptions.fIgnoreAllBlanks;
    case MID_CASE_SENSITIVE:
        return &uoUserOptions.fCaseSensitive;
    case MID_INTERLEAVE:
        return &uoUserOptions.fInterleaveUniqueLines;
    default:
        return nullptr;
    }
}
// True for the commands after which the displayed lines of the file shown and their texts are as
// they were, so that the find bar's matches still hold. Include, exclude and toggle change which
// lines are excluded, which changes the displayed lines only while excluded lines are hidden.
bool leavesLinesAlone(int id) {
    switch (id) {
    case MID_NEXT_BLOCK:
    case MID_PREV_BLOCK:
    case MID_START_BLOCK:
    case MID_END_BLOCK:
    case MID_TOP_OF_FILE:
    case MID_BOTTOM_OF_FILE:
    case MID_NEXT_DIFFERENCE:
    case MID_PREV_DIFFERENCE:
    case MID_NEXT_CONFLICT:
    case MID_PREV_CONFLICT:
    case MID_FIND:
    case MID_FIND_NEXT:
    case MID_FIND_PREVIOUS:
    case MID_SHOW_LINENUMBERS:
    case MID_SHOW_INFOAREA:
    case MID_SHOW_INNER_DIFFERENCES:
    case MID_SET_COLORS:
    case MID_SET_FONT:
    case MID_SET_TAB:
    case MID_COPY:
    case MID_MARK_BLOCK:
    case MID_MARK_LINE:
    case MID_MARK_ALL:
    case MID_UNMARK_BLOCK:
    case MID_UNMARK_LINE:
    case MID_UNMARK_ALL:
    case MID_HELP_USING:
    case MID_HELP_CONTENTS:
    case MID_HELP_INDEX:
    case MID_HELP_GENERAL:
    case MID_PRODUCT_INFO:
        return true;
    case MID_INCLUDE_BLOCK:
    case MID_INCLUDE_LINE:
    case MID_INCLUDE_FILEA:
    case MID_INCLUDE_FILEB:
    case MID_EXCLUDE_BLOCK:
    case MID_EXCLUDE_LINE:
    case MID_EXCLUDE_FILEA:
    case MID_EXCLUDE_FILEB:
    case MID_TOGGLE_BLOCK:
    case MID_TOGGLE_LINE:
        return uoUserOptions.fShowExcludedLines != 0;
    default:
        return false;
    }
}
} // namespace

bool MergeFrame::command(int id) {
    TRACE_FUNCTION("MergeFrame::command(ICommandEvent&)");
    if (!fTablesValid && id != UM_FAIL)
        return false;
    TRACE_TEXT("event.commandId() is " + std::to_string(id));
    textCanvas->setNotice(QString());
    bool handled = false;
    switch (id) {
    case MID_OPEN:
        openFiles();
        break;
    case MID_REBUILD:
        if (OverwriteComposite())
            rebuild();
        break;
    case MID_SAVE:
        saveCommand();
        break;
    case MID_SAVEAS:
        SaveAsDlgProc();
        break;
    case MID_EXIT:
        exitProgram();
        break;
    case MID_VIEW_FILEA:
    case MID_VIEW_FILEB:
    case MID_VIEW_COMPOSITE:
        switchView(static_cast<FileNumber>(id - MID_VIEW_FILEA));
        break;
    case MID_NEXT_BLOCK:
    case MID_PREV_BLOCK:
    case MID_START_BLOCK:
    case MID_END_BLOCK:
    case MID_TOP_OF_FILE:
    case MID_BOTTOM_OF_FILE:
        moveByBlock(id);
        break;
    case MID_NEXT_DIFFERENCE:
    case MID_PREV_DIFFERENCE:
    case MID_NEXT_CONFLICT:
    case MID_PREV_CONFLICT:
        moveToDifference(id);
        break;
    case MID_FIND:
    case MID_FIND_NEXT:
    case MID_FIND_PREVIOUS:
        findCommand(id);
        break;
    case MID_IGNORE_LEADING:
    case MID_IGNORE_TRAILING:
    case MID_IGNORE_ALL:
    case MID_CASE_SENSITIVE:
    case MID_INTERLEAVE:
        toggleComparisonOption(id);
        break;
    case MID_SHOW_LINENUMBERS:
        uoUserOptions.fShowLineNumbers ^= 1;
        textCanvas->viewport()->update();
        break;
    case MID_SHOW_EXCLUDED:
        toggleExcludedLines();
        break;
    case MID_SHOW_INFOAREA:
        toggleInformationArea();
        break;
    case MID_SHOW_INNER_DIFFERENCES:
        fShowInnerDifferences = !fShowInnerDifferences;
        textCanvas->viewport()->update();
        textCanvas->showInfoArea();
        break;
    case MID_INCLUDE_BLOCK:
    case MID_INCLUDE_LINE:
    case MID_INCLUDE_FILEA:
    case MID_INCLUDE_FILEB:
    case MID_EXCLUDE_BLOCK:
    case MID_EXCLUDE_LINE:
    case MID_EXCLUDE_FILEA:
    case MID_EXCLUDE_FILEB:
    case MID_TOGGLE_BLOCK:
    case MID_TOGGLE_LINE:
    case MID_MARK_BLOCK:
    case MID_MARK_LINE:
    case MID_MARK_ALL:
    case MID_UNMARK_BLOCK:
    case MID_UNMARK_LINE:
    case MID_UNMARK_ALL:
        shapeComposite(id);
        break;
    case MID_COPY:
        handled = copyCommand();
        break;
    case MID_PASTE:
        handled = pasteCommand();
        break;
    case MID_ADD_LINES:
        addLinesCommand();
        break;
    case MID_EDIT_LINE:
        editLineCommand();
        break;
    case MID_UNDO:
    case MID_REDO:
        undoCommand(id == MID_REDO);
        break;
    case MID_SET_COLORS:
        setColours();
        break;
    case MID_SET_FONT:
        chooseFont();
        break;
    case MID_SET_TAB:
        setTabEquivalent();
        break;
    case MID_HELP_USING:
    case MID_HELP_CONTENTS:
    case MID_HELP_INDEX:
    case MID_HELP_GENERAL:
        ShowHelpCommand(id);
        break;
    case MID_PRODUCT_INFO:
        ShowProductInformation(this);
        break;
    case UM_FAIL:
        buildFailed();
        break;
    case UM_TABLES_MADE:
        tablesMade();
        break;
    default:
        TRACE_TEXT("Command ignored");
        break;
    }
    refreshChecks();
    refreshUndoItems();
    if (!leavesLinesAlone(id))
        search_.linesChanged();
    if (id != MID_FIND && id != MID_FIND_NEXT && id != MID_FIND_PREVIOUS)
        refreshFindStatus();
    return handled;
}

// --- Views ---

// The new view keeps the place: the current line when it shows it, else its partner, else the
// nearest line before it that it shows (in the order of the view left), on the marker's row as
// far as the ends of the file allow.
//
// The place is the line and row the user last stood on, not the one a switch landed on: while
// the marker stays where the last switch put it, the next switch starts from the line before
// it. So a unique line of file A in the composite, shown in the file B view as its partner or
// the line before it, is the current line again after Alt+B and Alt+C, on its own row.
void MergeFrame::switchView(FileNumber newFile) {
    TRACE_FUNCTION("MergeFrame::switchView(FileNumber)");
    sColPos[file] = lViewLeftCol;
    sFileLine[file] = lViewTopRow;
    sCursorLine[file] = lViewCursorRow;
    const FileNumber oldFile = file;
    LineIndex current = currentLine();
    int32_t markerRow = cursorCanvas->totalIncrement;
    if (current == 0 || current != switchPlace_.landed || markerRow != switchPlace_.landedRow)
        switchPlace_ = {current, markerRow, 0, 0};
    setItemEnabled(MID_VIEW_FILEA + file, true);
    file = newFile;
    setItemEnabled(MID_VIEW_FILEA + file, false);
    const bool composite = file == COMPOSITE;
    setItemEnabled(MID_EDIT_MENU, composite);
    setItemEnabled(MID_MARK_ALL, composite);
    setItemEnabled(MID_UNMARK_ALL, composite);
    setItemEnabled(MID_SHOW_EXCLUDED, composite);
    resetView();
    if (IsDisplayedLine(switchPlace_.line)) {
        current = switchPlace_.line;
        markerRow = switchPlace_.row;
    }
    const LineIndex kept = DisplayedCounterpart(current, oldFile);
    TRACE_TEXT("current line " + std::to_string(current) + " kept as " + std::to_string(kept));
    if (kept != 0)
        showLine(kept, markerRow);
    switchPlace_.landed = currentLine();
    switchPlace_.landedRow = cursorCanvas->totalIncrement;
}

void MergeFrame::resetView() {
    lViewTopRow = lViewCursorRow = lViewLeftCol = 1;
    ltViewTopLine = FirstDisplayedLine();
    setTitleLine();
    textCanvas->showFile(true);
    cursorCanvas->resetCursor(0);
    barCanvas->update();
    // The bar's markers now, so that the bar is painted once, with them, before the view.
    textCanvas->markVisibleLines();
    textCanvas->showInfoArea();
}

// The current line stays current when it stays displayed; a line that disappears hands the
// cursor to the next displayed line, or the previous one at the end.
void MergeFrame::toggleExcludedLines() {
    // Read before the option flips, while the line is still sure to be among the displayed ones.
    LineIndex current = currentLine();
    uoUserOptions.fShowExcludedLines ^= 1;
    setItemEnabled(MID_INCLUDE_BLOCK, uoUserOptions.fShowExcludedLines != 0);
    setItemEnabled(MID_INCLUDE_LINE, uoUserOptions.fShowExcludedLines != 0);
    // The option and the menu items are changed for later, but file A and file B have no excluded
    // lines to hide, so their view needs no new layout.
    if (file != COMPOSITE)
        return;
    // Tested after the flip, so it tells whether the line has just disappeared. RelLine gives 0
    // when there is no displayed line in that direction, which is what sends the search backwards
    // at the end.
    if (current != 0 && IsHiddenLine(current)) {
        const LineIndex next = RelLine(current, 1);
        current = next != 0 ? next : RelLine(current, -1);
    }
    showLine(current, cursorCanvas->totalIncrement);
}

// Puts the line on the given marker row, counted from 0 at the top of the page. A line at position
// 120 with marker row 4 asks for top row 116. Position 0 means the line is not displayed, and the
// view then starts from the top.
void MergeFrame::showLine(LineIndex lt, int32_t markerRow) {
    const int32_t position = DisplayedPosition(lt);
    if (position == 0) {
        resetView();
        return;
    }
    textCanvas->showFile(false);
    placeView(position - markerRow, position);
    barCanvas->update();
    textCanvas->viewport()->update();
    textCanvas->showInfoArea();
}

// The view cannot scroll past the row that puts the last line in the last whole row: near the
// end the top row is pulled back to that and the marker goes further down. The view follows the
// scroll bar; the state is set once the bar has moved.
void MergeFrame::placeView(int32_t topRow, int32_t cursorRow) {
    const int32_t page = std::max(1, textCanvas->numLinesPerPage);
    // With 100 displayed lines and a page of 10 the last top row is 91: a wish for top row 95 and
    // cursor row 98 gives top row 91 and marker row 7. A file shorter than the page gives 1, so a
    // top row of -3 for cursor row 5 becomes 1, with the marker on row 4.
    const int32_t lastTopRow = std::max(1, DisplayedLineCount() - page + 1);
    const int32_t newTopRow = std::max(1, std::min(topRow, lastTopRow));
    textCanvas->verticalScrollBar()->setValue(textCanvas->offsetOfRow(newTopRow));
    lViewTopRow = newTopRow;
    ltViewTopLine = LineAtPosition(newTopRow);
    cursorCanvas->resetCursor(cursorRow - newTopRow);
    // Worked out from the row the marker really took rather than copied from cursorRow, so that
    // top row, marker and cursor row agree.
    lViewCursorRow = lViewTopRow + cursorCanvas->totalIncrement;
}

void MergeFrame::toggleInformationArea() {
    uoUserOptions.fShowInformationArea ^= 1;
    showInformationArea(uoUserOptions.fShowInformationArea != 0);
}

// --- Rebuilds ---

void MergeFrame::toggleComparisonOption(int id) {
    // Asked before the option flips: a refusal leaves the option, the tables and the composite as
    // they were.
    if (!OverwriteComposite())
        return;
    *comparisonOption(id) ^= 1;
    fsTableAction = TABLE_ACTION_BUILD;
    ClearTables();
    makeTables();
}

// Asks nothing, so callers settle the fate of composite changes first. Unlike
// toggleComparisonOption it also calls ReleaseMemory before building. The outcome arrives later
// through command(), as UM_TABLES_MADE or UM_FAIL.
void MergeFrame::rebuild() {
    fsTableAction = TABLE_ACTION_BUILD;
    ClearTables();
    ReleaseMemory();
    makeTables();
}

void MergeFrame::openFiles() {
    if (!OverwriteComposite())
        return;
    if (!askForFiles())
        return;
    // The user has already agreed to give up the changes and has chosen the files, so nothing is
    // left to save. Cancelling either step returns earlier and keeps the flag.
    fCompositeChanged = false;
    rebuild();
}

bool MergeFrame::askForFiles() {
    // Copies of the old names, to tell afterwards which of the two the dialog replaced.
    const std::string oldA = files[FILE_A];
    const std::string oldB = files[FILE_B];
    if (!AskForFileNames(this))
        return false;
    // The base belongs to the files the program was started with: two other files are compared
    // without one.
    baseFile.clear();
    // A title can differ from the file's name, so it is replaced only when its file is. Choosing a
    // new file B leaves the title of file A alone.
    if (files[FILE_A] != oldA)
        titles[FILE_A] = files[FILE_A];
    if (files[FILE_B] != oldB)
        titles[FILE_B] = files[FILE_B];
    return true;
}

// --- Build outcomes ---

void MergeFrame::tablesMade() {
    TRACE_TEXT("event.commandId()  UM_TABLES_MADE " + std::to_string(UM_TABLES_MADE));
    switchPlace_ = {};
    for (int f = 0; f < 3; ++f)
        sFileLine[f] = sCursorLine[f] = sColPos[f] = 1;
    textCanvas->ltTopLine[FILE_A] = FirstLineOf(FILE_A);
    textCanvas->ltTopLine[FILE_B] = FirstLineOf(FILE_B);
    textCanvas->ltTopLine[COMPOSITE] = FirstLineOf(COMPOSITE);
    fTablesValid = true;
    unsetCursor();
    fCompositeChanged = false;
    lMaxLines = std::max(lNumLines[FILE_A], lNumLines[FILE_B]);
    setWindowTitle(NameToText(
        GetMessage(MSG_WINDOW_TITLE, {LoadString(STR_PRODUCT), titles[FILE_A], titles[FILE_B]})));
    resetView();
    TRACE_TEXT("UM_TABLES_MADE lMaxLines " + std::to_string(lMaxLines));
    TRACE_TEXT("UM_TABLES_MADE lNumLines FILE_A " + std::to_string(lNumLines[FILE_A]));
    TRACE_TEXT("UM_TABLES_MADE lNumLines FILE_B " + std::to_string(lNumLines[FILE_B]));
    TRACE_TEXT("UM_TABLES_MADE lNumLines COMPOSITE " + std::to_string(lNumLines[COMPOSITE]));
    TRACE_TEXT("UM_TABLES_MADE ltViewTopLine " + std::to_string(ltViewTopLine));
    // The new text of the information area asks for a new layout, of the frame's client and then
    // of the frame: both are done now, before the comparison is painted, not after it as another
    // paint.
    QCoreApplication::sendPostedEvents(centralWidget(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
}

// A failed build: new names start the build again, Cancel ends the program.
void MergeFrame::buildFailed() {
    TRACE_TEXT("event.commandId()  UM_FAIL " + std::to_string(UM_FAIL));
    // Drops the cursor set on this window before the dialog asks for names.
    unsetCursor();
    if (askForFiles()) {
        fCompositeChanged = false;
        rebuild();
        return;
    }
    fsTableAction = TABLE_ACTION_CLOSING;
    ReleaseMemory();
    // Set before close(), which delivers the close event at once, so that its handler already
    // finds the flag.
    closing_ = true;
    close();
}

// --- The ways out ---

void MergeFrame::exitProgram() {
    // True from saveComposite means stay: the user cancelled, or chose to save and unsaved work
    // remains. Answering No gives false and leaves.
    if (saveComposite())
        return;
    closing_ = true;
    close();
}

// True keeps the window open, as in exitProgram. Without valid tables there is no composite to ask
// about, so closing goes ahead without a question.
bool MergeFrame::systemCommand() {
    TRACE_FUNCTION("MergeFrame::systemCommand(ICommandEvent&)");
    if (!fTablesValid)
        return false;
    return saveComposite();
}

bool MergeFrame::hyperlinkSelect() {
    TRACE_FUNCTION("MergeFrame::hyperlinkSelect(IEvent&)");
    ShowColourHelp(this);
    return false;
}
