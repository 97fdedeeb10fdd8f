/*
 * Lets the user give each of nine roles one of sixteen colours and previews the choice on a grid
 * of samples. The constructor copies the stored colours into newColors, fills the lists and
 * samples from it and connects the handlers last. From then on a row change in either list runs
 * selected(), which moves the colour list to the role's colour or records a new colour and
 * repaints the samples concerned. OK, Cancel, Defaults and reject() go through command(), Enter
 * and double clicks through eventFilter() to enter(). Only storeColours() writes the stored
 * colours.
 */
#include "merge/dialogs/SetColorsDlg.h"

#include "merge/dialogs/MultiCellCanvas.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/ColourCodes.h"
#include "merge/toolkit/DisplayFont.h"
#include "merge/toolkit/ListEnter.h"
#include "merge/toolkit/Trace.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace MultiCellCanvas;

namespace {
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;
constexpr int ID_HELP = 3;
constexpr int ID_COLORS_USED = 137;
constexpr int ID_POSSIBLE_COLORS = 139;
// The samples take consecutive ids from here, 141 to 158, so the Defaults button's 140 lies just
// below them.
constexpr int ID_FIRST_SAMPLE = 141;
// Role r has string 16 + r, so the table roles use 16 to 23 and the conflict role continues with
// 24.
constexpr int STR_FIRST_ROLE = 16;
constexpr int STR_FIRST_COLOUR = 32;
constexpr int STR_OK = 121;
constexpr int STR_CANCEL = 122;
constexpr int STR_HELP = 123;
constexpr int STR_TITLE = 132;
constexpr int STR_USE_FOR_COLOR = 133;
constexpr int STR_COLOR_USED = 134;
constexpr int STR_SAMPLE = 135;
constexpr int STR_DEFAULTS = 136;
constexpr int STR_CONFLICT_ROLE = 24;
constexpr int kTableRoles = 8;
constexpr int kRoles = 9;
constexpr int kColours = 16;
constexpr int kFirstBackgroundRole = 5;

QListWidget* newList(QWidget* parent, int id) {
    QListWidget* list = WithId(new QListWidget(parent), id);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// QColor::fromRgb ignores the alpha byte, so the colour is opaque whatever ColourRgb leaves there.
QColor colourOf(uint8_t code) {
    return QColor::fromRgb(ColourRgb(code));
}

// The foreground role a row of samples shows: roles 0 to 4, then the conflict foreground.
int rowRole(int row) {
    // Row 5 cannot stand for role 5, because roles 5 to 7 are backgrounds; it maps to role 8
    // instead.
    return row < kFirstBackgroundRole ? row : SetColorsDlg::kConflictRole;
}
} // namespace

void CopyColours(const uint8_t* lFromColour, uint8_t* lToColour) {
    TRACE_FUNCTION("CopyColours(const uint8_t*,uint8_t*)");
    // Stops after the eight table roles. The ninth entry of newColors is left alone, so each
    // caller copies the conflict colour separately.
    for (int i = 0; i < kTableRoles; ++i)
        lToColour[i] = lFromColour[i];
}

SetColorsDlg::SetColorsDlg(QWidget* owner) : QDialog(owner) {
    TRACE_FUNCTION("SetColorsDlg::SetColorsDlg(QWidget*)");
    WithId(this, kWindowId);
    // Modal to the frame only, so that the help window stays usable.
    setWindowModality(Qt::WindowModal);
    // The order of these calls matters: the controls must exist before anything fills them,
    // newColors must be set before fillLists() and paintSamples() read it, and texts, font and
    // cells must be in place before sizeFrame() measures them.
    createControls();
    setTexts();
    setButtons();
    // Working on a copy means Cancel has nothing to undo.
    CopyColours(uoUserOptions.lColour, newColors);
    newColors[kConflictRole] = conflictColour;
    fillLists();
    paintSamples();
    setSampleFont();
    layOutCanvases();
    sizeFrame();
    attachHandlers();
}

// Every control inside its canvas, each with its window id.
void SetColorsDlg::createControls() {
    TRACE_FUNCTION("SetColorsDlg::createControls()");
    viewPort = WithId(new QScrollArea(this), 131);
    viewPort->setFrameShape(QFrame::NoFrame);
    // The canvas grows with the dialog, and scroll bars appear once the view is smaller than the
    // canvas's minimum size.
    viewPort->setWidgetResizable(true);
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(viewPort);

    outerCanvas = New(viewPort, 132);
    // QScrollArea needs the widget's layout to be there before setWidget; New() has already
    // installed the grid.
    viewPort->setWidget(outerCanvas);
    choiceCanvas = New(outerCanvas, 133);
    sampleCanvas = New(outerCanvas, 134);
    buttonCanvas = New(outerCanvas, 135);

    stColorsUsed = NewLabel(choiceCanvas, 136);
    colorsUsed = newList(choiceCanvas, ID_COLORS_USED);
    stPossibleColors = NewLabel(choiceCanvas, 138);
    possibleColors = newList(choiceCanvas, ID_POSSIBLE_COLORS);

    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        samples[i] = NewLabel(sampleCanvas, ID_FIRST_SAMPLE + i);
        // A label does not fill its background by default; without this the colour set by
        // setSampleBackground() would not show.
        samples[i]->setAutoFillBackground(true);
    }

    pbOk = WithId(new QPushButton(buttonCanvas), ID_OK);
    pbCancel = WithId(new QPushButton(buttonCanvas), ID_CANCEL);
    pbDefaults = WithId(new QPushButton(buttonCanvas), kDefaultsId);
    pbHelp = WithId(new QPushButton(buttonCanvas), ID_HELP);
}

void SetColorsDlg::setTexts() {
    TRACE_FUNCTION("SetColorsDlg::setTexts()");
    setWindowTitle(StringText(STR_TITLE));
    // The samples are left out: their background comes from the colour table. The casts give the
    // list a single element type.
    for (QWidget* w :
         {outerCanvas, choiceCanvas, sampleCanvas, buttonCanvas,
          static_cast<QWidget*>(stColorsUsed), static_cast<QWidget*>(stPossibleColors)})
        SetDialogBackground(w);
    stColorsUsed->setText(StringText(STR_USE_FOR_COLOR));
    stPossibleColors->setText(StringText(STR_COLOR_USED));
    for (QLabel* sample : samples)
        sample->setText(StringText(STR_SAMPLE));
}

void SetColorsDlg::setButtons() {
    TRACE_FUNCTION("SetColorsDlg::setButtons()");
    pbOk->setDefault(true);
    pbOk->setText(StringText(STR_OK));
    pbCancel->setText(StringText(STR_CANCEL));
    pbDefaults->setText(StringText(STR_DEFAULTS));
    pbHelp->setText(StringText(STR_HELP));
}

// A list index is directly a role or a colour code.
void SetColorsDlg::fillLists() {
    TRACE_FUNCTION("SetColorsDlg::fillLists()");
    for (int role = 0; role < kTableRoles; ++role)
        colorsUsed->addItem(StringText(STR_FIRST_ROLE + role));
    // Added straight after roles 0 to 7, so its row is 8, which is kConflictRole. Adding an item
    // before it would break the match between row and role.
    colorsUsed->addItem(StringText(STR_CONFLICT_ROLE));
    // At least all nine roles in view.
    colorsUsed->setMinimumHeight(colorsUsed->sizeHintForRow(0) * kRoles +
                                 2 * colorsUsed->frameWidth());
    // No handler is connected yet, so this does not move the colour list; the last line of this
    // method does that for role 0.
    colorsUsed->setCurrentRow(0);
    for (int colour = 0; colour < kColours; ++colour)
        possibleColors->addItem(StringText(STR_FIRST_COLOUR + colour));
    // Wide enough for every name beside a vertical scroll bar.
    for (QListWidget* list : {colorsUsed, possibleColors})
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The mask keeps the row within the sixteen items, 0 to 15; a code of 20 would select row 4.
    possibleColors->setCurrentRow(newColors[0] & 0x0F);
}

// Each sample in its row's foreground and its column's background.
void SetColorsDlg::paintSamples() {
    TRACE_FUNCTION("SetColorsDlg::paintSamples()");
    // Sample 16, for example, is in row 5 and column 1, so it gets foreground newColors[8] and
    // background newColors[6].
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        setSampleForeground(i, newColors[rowRole(i / 3)]);
        setSampleBackground(i, newColors[kFirstBackgroundRole + i % 3]);
    }
}

// The samples show the font of the text view.
void SetColorsDlg::setSampleFont() {
    TRACE_FUNCTION("SetColorsDlg::setSampleFont()");
    const QFont font = DisplayFont(uoUserOptions.szFacename, uoUserOptions.sPointSize);
    for (QLabel* sample : samples)
        sample->setFont(font);
}

void SetColorsDlg::setSampleForeground(int sample, uint8_t colour) {
    TRACE_FUNCTION("SetColorsDlg::setSampleForeground(int,uint8_t)");
    // Changes a copy of the sample's own palette, so its background colour survives. setColor
    // without a colour group covers active, inactive and disabled, so the sample looks the same
    // when the dialog loses focus.
    QPalette palette = samples[sample]->palette();
    palette.setColor(QPalette::WindowText, colourOf(colour));
    samples[sample]->setPalette(palette);
}

void SetColorsDlg::setSampleBackground(int sample, uint8_t colour) {
    TRACE_FUNCTION("SetColorsDlg::setSampleBackground(int,uint8_t)");
    QPalette palette = samples[sample]->palette();
    palette.setColor(QPalette::Window, colourOf(colour));
    samples[sample]->setPalette(palette);
}

// Cells are numbered from 1; empty rows and columns leave the margins and gaps.
void SetColorsDlg::layOutCanvases() {
    TRACE_FUNCTION("SetColorsDlg::layOutCanvases()");
    SetCell(outerCanvas, choiceCanvas, 2, 2);
    SetCell(outerCanvas, sampleCanvas, 2, 4);
    SetCell(outerCanvas, buttonCanvas, 2, 6);
    SetColumn(outerCanvas, 2, true);
    // SizeEmptyCells() stops at the last row and column the grid knows, so the right margin here
    // and the bottom margin in row 7 must be created by hand.
    SetColumn(outerCanvas, 3, false);
    // Extra height goes to the lists; the samples and buttons keep theirs.
    SetRow(outerCanvas, 2, true);
    SetRow(outerCanvas, 7, false);

    SetCell(choiceCanvas, stColorsUsed, 1, 1);
    SetCell(choiceCanvas, stPossibleColors, 3, 1);
    SetCell(choiceCanvas, colorsUsed, 1, 2);
    SetCell(choiceCanvas, possibleColors, 3, 2);
    SetColumn(choiceCanvas, 1, true);
    SetRow(choiceCanvas, 2, true);

    // Samples take columns 1, 3 and 5, so sample 16 lands in column 3, row 6. The empty columns 2
    // and 4 between them take the extra width.
    for (int i = 0; i < static_cast<int>(samples.size()); ++i)
        SetCell(sampleCanvas, samples[i], 1 + 2 * (i % 3), 1 + i / 3);
    SetColumn(sampleCanvas, 2, true);
    SetColumn(sampleCanvas, 4, true);

    SetCell(buttonCanvas, pbOk, 1, 1);
    SetCell(buttonCanvas, pbCancel, 3, 1);
    SetCell(buttonCanvas, pbDefaults, 5, 1);
    SetCell(buttonCanvas, pbHelp, 7, 1);
    // The stretching gaps keep OK at the left edge and Help at the right, with the others spread
    // between.
    SetColumn(buttonCanvas, 2, true);
    SetColumn(buttonCanvas, 4, true);
    SetColumn(buttonCanvas, 6, true);

    // Must follow all the placing above, since it reads from each grid which cells are occupied.
    // It skips rows and columns that already have a minimum size.
    for (QWidget* canvas : {outerCanvas, choiceCanvas, sampleCanvas, buttonCanvas})
        SizeEmptyCells(canvas);
}

// The client area gets the minimum size of the controls.
void SetColorsDlg::sizeFrame() {
    TRACE_FUNCTION("SetColorsDlg::sizeFrame()");
    // The frame layout has no margins and the scroll area no border, so the canvas's minimum size
    // fits the dialog without scroll bars.
    resize(outerCanvas->minimumSizeHint());
}

// Attached last, so that the selections made while filling change nothing.
void SetColorsDlg::attachHandlers() {
    TRACE_FUNCTION("SetColorsDlg::attachHandlers()");
    connect(pbOk, &QPushButton::clicked, this, [this] { command(ID_OK); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { command(ID_CANCEL); });
    connect(pbDefaults, &QPushButton::clicked, this, [this] { command(kDefaultsId); });
    connect(pbHelp, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so Help does nothing until a caller sets
        // helpRequested. It is read at each click and may be set after construction.
        if (helpRequested)
            helpRequested(kWindowId);
    });
    for (QListWidget* list : {colorsUsed, possibleColors}) {
        connect(list, &QListWidget::currentRowChanged, this, [this, list] { selected(list); });
        // Keys reach the list itself but mouse events reach its viewport, so both need the filter.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
}

bool SetColorsDlg::selected(QListWidget* list) {
    TRACE_FUNCTION("SetColorsDlg::selected(QListWidget*)");
    const int role = colorsUsed->currentRow();
    // The current row is -1 when nothing is selected, which would index before newColors.
    if (role < 0)
        return false;
    if (list == colorsUsed) {
        // Raises a selection in possibleColors, which stores the same colour again.
        possibleColors->setCurrentRow(newColors[role] & 0x0F);
    } else if (list == possibleColors) {
        const int colour = possibleColors->currentRow();
        // Without this check, -1 would be stored as colour 255.
        if (colour < 0)
            return false;
        newColors[role] = static_cast<uint8_t>(colour);
        // The conflict role, 8, also lies above 5 but is a foreground, so it is excluded here.
        // Role 6 repaints samples 1, 4, 7, 10, 13 and 16.
        if (role >= kFirstBackgroundRole && role != kConflictRole) {
            // Every third sample from role - 5: one column of the grid.
            for (int sample = role - kFirstBackgroundRole;
                 sample < static_cast<int>(samples.size()); sample += 3)
                setSampleBackground(sample, newColors[role]);
        } else {
            // Samples 3 * row to 3 * row + 2: one row of the grid.
            const int row = role == kConflictRole ? kFirstBackgroundRole : role;
            // Role 2 repaints samples 6 to 8; the conflict role uses row 5 and repaints 15 to 17.
            for (int sample = 3 * row; sample < 3 * row + 3; ++sample)
                setSampleForeground(sample, newColors[role]);
        }
    }
    return false;
}

bool SetColorsDlg::command(int id) {
    TRACE_FUNCTION("SetColorsDlg::command(int)");
    switch (id) {
    case ID_OK:
        // Stored before done(), so code that reacts to the dialog's end already sees the new
        // colours.
        storeColours();
        done(1);
        break;
    case ID_CANCEL:
        done(0);
        break;
    case kDefaultsId: {
        // Only the working copy changes, so Cancel still drops the defaults.
        CopyColours(lDefColour, newColors);
        newColors[kConflictRole] = kDefaultConflictColour;
        // No selection event comes when the row stays; the samples are repainted below anyway.
        const int role = colorsUsed->currentRow();
        if (role >= 0)
            possibleColors->setCurrentRow(newColors[role] & 0x0F);
        // The selection above repaints one role at most, while the defaults may change all nine.
        paintSamples();
        break;
    }
    default:
        break;
    }
    return false;
}

bool SetColorsDlg::enter(QListWidget* /*list*/) {
    TRACE_FUNCTION("SetColorsDlg::enter(QListWidget*)");
    // The list is not consulted: selected() has already recorded each choice in newColors.
    storeColours();
    done(1);
    return false;
}

void SetColorsDlg::storeColours() {
    CopyColours(newColors, uoUserOptions.lColour);
    conflictColour = newColors[kConflictRole];
}

void SetColorsDlg::reject() {
    TRACE_FUNCTION("SetColorsDlg::reject()");
    // command() ends with done(), which does not call reject() again, so there is no recursion.
    command(ID_CANCEL);
}

bool SetColorsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (QListWidget* list = EnteredList(watched, event, {colorsUsed, possibleColors})) {
        enter(list);
        return true; // never also the default button
    }
    return QDialog::eventFilter(watched, event);
}
