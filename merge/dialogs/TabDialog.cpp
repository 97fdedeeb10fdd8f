/*
 * Asks for the number of spaces that equal a tab and stores it in uoUserOptions.cbTab. The
 * constructor builds and lays out the whole dialog, loads the current value into a spin button and
 * connects the buttons. OK, Cancel and reject() all end in command(), the one place that writes
 * the option or closes the dialog.
 */
#include "merge/dialogs/TabDialog.h"

#include "merge/dialogs/MultiCellCanvas.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/Trace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace MultiCellCanvas;

namespace {
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;
constexpr int ID_HELP = 3;
constexpr int STR_OK = 121;
constexpr int STR_CANCEL = 122;
constexpr int STR_HELP = 123;
constexpr int STR_TITLE = 143;
constexpr int STR_LINE1 = 144;
constexpr int STR_LINE2 = 145;
// Enough for the largest value, 511.
constexpr int kMaxTabDigits = 3;
} // namespace

TabDialog::TabDialog(QWidget* owner) : QDialog(owner) {
    TRACE_FUNCTION("TabDialog::TabDialog(QWidget*)");
    WithId(this, kWindowId);
    // Blocks the owner and the windows above it, not the whole program.
    setWindowModality(Qt::WindowModal);

    canvas = New(this, 183);
    stEquivalentLine1 = NewLabel(canvas, 184);
    stEquivalentLine1->setWordWrap(true);
    stEquivalentLine2 = NewLabel(canvas, 185);
    tabValue = WithId(new QSpinBox(canvas), 181);
    pbOk = WithId(new QPushButton(canvas), ID_OK);
    pbCancel = WithId(new QPushButton(canvas), ID_CANCEL);
    pbHelp = WithId(new QPushButton(canvas), ID_HELP);

    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(canvas);
    setWindowTitle(StringText(STR_TITLE));
    stEquivalentLine1->setText(StringText(STR_LINE1));
    stEquivalentLine2->setText(StringText(STR_LINE2));

    for (QWidget* w : {canvas, static_cast<QWidget*>(stEquivalentLine1),
                       static_cast<QWidget*>(stEquivalentLine2)})
        SetDialogBackground(w);

    pbOk->setDefault(true);
    pbOk->setText(StringText(STR_OK));
    pbCancel->setText(StringText(STR_CANCEL));
    pbHelp->setText(StringText(STR_HELP));

    // Cells from 1; columns 1 and 5 and rows 1 and 4 stay empty, column 7 and row 6 leave a margin
    // at the right and at the bottom.
    SetCell(canvas, stEquivalentLine1, 2, 2, 3);
    SetCell(canvas, stEquivalentLine2, 2, 3, 3);
    // Shares column 6 with the Help button, to the right of both texts, which span columns 2 to 4
    // above OK and Cancel.
    SetCell(canvas, tabValue, 6, 2);
    SetCell(canvas, pbOk, 2, 5);
    SetCell(canvas, pbCancel, 4, 5);
    SetCell(canvas, pbHelp, 6, 5);
    // Column 7 and row 6 lie beyond the last control, where SizeEmptyCells() would not find them
    // unless they are created here.
    SetColumn(canvas, 7, false);
    SetRow(canvas, 6, false);
    SizeEmptyCells(canvas);

    // A value from the profile may lie outside the range; the spin button shows it brought in.
    tabValue->setRange(0, kMaxTab);
    tabValue->setWrapping(false);
    // A stored 600 shows as 511 and a stored -4 as 0. cbTab itself keeps its old value until OK.
    tabValue->setValue(std::clamp<int32_t>(uoUserOptions.cbTab, 0, kMaxTab));
    // The spin box's own accessor for its editor is protected, so the editor is looked up as a
    // child. The limit counts characters; with no prefix or suffix set, that means digits.
    tabValue->findChild<QLineEdit*>()->setMaxLength(kMaxTabDigits);

    // The dialog border: the grid's minimum size, not resizable.
    frameLayout->setSizeConstraint(QLayout::SetFixedSize);

    connect(pbOk, &QPushButton::clicked, this, [this] { command(ID_OK); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { command(ID_CANCEL); });
    connect(pbHelp, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so Help does nothing until a caller has set
        // it. The dialog stays open either way.
        if (helpRequested)
            helpRequested(kWindowId);
    });
}

TabDialog::~TabDialog() {
    TRACE_FUNCTION("TabDialog::~TabDialog()");
}

bool TabDialog::command(int id) {
    TRACE_FUNCTION("TabDialog::command(int)");
    if (id == ID_OK) {
        // Digits typed but not yet confirmed count as the value.
        tabValue->interpretText();
        // Within 0 to 511, as the range set in the constructor also limits typed text.
        uoUserOptions.cbTab = tabValue->value();
        done(1);
    } else if (id == ID_CANCEL) {
        done(0);
    }
    return false;
}

void TabDialog::reject() {
    TRACE_FUNCTION("TabDialog::reject()");
    // Ends in done(0), which does not come back to reject().
    command(ID_CANCEL);
}
