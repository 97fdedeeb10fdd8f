/*
 * Builds a fixed-size window that pairs each colour role's name with the name of the colour now
 * set for it. Everything is filled in once, in the constructor, so an option changed while the
 * window is open does not show. The button's click goes through command(), which ends the dialog.
 */
#include "merge/dialogs/ActualColorsDlg.h"

#include "merge/dialogs/MultiCellCanvas.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/Trace.h"

#include <QLabel>
#include <QPushButton>

using namespace MultiCellCanvas;

namespace {
constexpr int ID_OK = 1;
constexpr int STR_FIRST_ROLE = 16;
constexpr int STR_FIRST_COLOUR = 32;
constexpr int STR_OK = 121;
constexpr int STR_TITLE = 146;
} // namespace

// Role names in the first column, their colours in the third, OK below; empty cells leave the
// margins.
ActualColorsDlg::ActualColorsDlg(QWidget* owner) : QDialog(owner) {
    TRACE_FUNCTION("ActualColorsDlg::ActualColorsDlg(QWidget*)");
    WithId(this, kWindowId);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(StringText(STR_TITLE));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int role = 0; role < static_cast<int>(colourNames.size()); ++role) {
        roleNames[role] = NewLabel(this, 0);
        roleNames[role]->setText(StringText(STR_FIRST_ROLE + role));
        SetCell(this, roleNames[role], 2, 2 + role);
        colourNames[role] = NewLabel(this, kFirstColourId + role);
        // The mask keeps the string number within 32 to 47 whatever higher bits the option holds:
        // 0x1C gives 12, hence string 44.
        colourNames[role]->setText(
            StringText(STR_FIRST_COLOUR + (uoUserOptions.lColour[role] & 0x0F)));
        SetCell(this, colourNames[role], 4, 2 + role);
    }
    pbOk = WithId(new QPushButton(this), ID_OK);
    pbOk->setText(StringText(STR_OK));
    pbOk->setDefault(true);
    SetCell(this, pbOk, 2, 11);
    SetColumn(this, 5, false);
    SetRow(this, 12, false);
    SizeEmptyCells(this);
    // Comes after the texts and cells are in place, since the size hint follows the layout's
    // content.
    setFixedSize(sizeHint());
    connect(pbOk, &QPushButton::clicked, this, [this] { command(ID_OK); });
}

bool ActualColorsDlg::command(int id) {
    TRACE_FUNCTION("ActualColorsDlg::command(int)");
    if (id == ID_OK)
        done(1);
    return false;
}
