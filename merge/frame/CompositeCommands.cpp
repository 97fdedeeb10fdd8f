// The commands that shape the composite (include, exclude, toggle, mark, unmark) and save it, and
// the question on the way out. The line operations are the engine's; the frame picks the current
// line, keeps the menu state and puts the view state on the screen.
#include "merge/composite/Conflicts.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/FrameServices.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/HelpKeyFilter.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollBar>

#include <sys/stat.h>

#include <algorithm>

namespace {
constexpr int STR_COMPOSITE = 48;
constexpr int STR_SAVE_QUESTION = 109;
constexpr int STR_EXIT_TITLE = 115;
constexpr int STR_SAVE_AS_TITLE = 120;
constexpr int STR_HELP = 123;
constexpr int kSaveAsWindowId = 110;
constexpr size_t kProposedNameLength = 8;

// F1 and a Help button show the dialog's panels, once help exists.
void addSaveAsHelp(QFileDialog& dialog) {
    HelpWindow* help = ProgramHelp();
    if (!help)
        return;
    HelpKeyFilter::Install(dialog, kSaveAsWindowId, *help);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* button =
            buttons->addButton(QString::fromUtf8(LoadString(STR_HELP)), QDialogButtonBox::HelpRole);
        QObject::connect(button, &QPushButton::clicked, help,
                         [help] { help->showGeneralHelp(kSaveAsWindowId); });
    }
}
} // namespace

void MergeFrame::shapeComposite(int id) {
    // Only the composite is shaped. Its keys still arrive while file A or file B is shown, where
    // the walks would step through plain indexes past the ends of the tables.
    if (file != COMPOSITE)
        return;
    const int32_t lCursorPos = cursorCanvas->totalIncrement;
    const LineIndex current = currentLine();
    switch (id) {
    case MID_INCLUDE_BLOCK:
    case MID_EXCLUDE_BLOCK:
    case MID_TOGGLE_BLOCK:
        IncludeExclude(current, id, SCOPE_BLOCK);
        return;
    case MID_INCLUDE_LINE:
    case MID_EXCLUDE_LINE:
    case MID_TOGGLE_LINE:
        IncludeExclude(current, id, SCOPE_LINE);
        return;
    case MID_INCLUDE_FILEA:
    case MID_INCLUDE_FILEB:
    case MID_EXCLUDE_FILEA:
    case MID_EXCLUDE_FILEB:
        IncludeExclude(current, id, SCOPE_FILE);
        return;
    default:
        break;
    }
    const bool fMark = id == MID_MARK_BLOCK || id == MID_MARK_LINE || id == MID_MARK_ALL;
    setItemEnabled(MID_COPY, fMark);
    switch (id) {
    case MID_MARK_LINE:
    case MID_UNMARK_LINE:
        MarkLine(current, lCursorPos, fMark);
        break;
    case MID_MARK_BLOCK:
    case MID_UNMARK_BLOCK:
        MarkBlock(current, lCursorPos, fMark);
        break;
    default:
        MarkAll(fMark);
        break;
    }
    textCanvas->viewport()->update();
}

// With excluded lines hidden the engine has left the new top line, its row and the cursor's row
// in the view state. The view cannot scroll past the row that puts the last line in the last
// whole row: near the end the top row is pulled back to that and the marker goes further down.
void MergeFrame::repaintView() {
    if (!uoUserOptions.fShowExcludedLines) {
        const int32_t topRow = lViewTopRow;
        const int32_t cursorRow = lViewCursorRow;
        textCanvas->showFile(false);
        placeView(topRow, cursorRow);
    }
    textCanvas->viewport()->update();
    textCanvas->showInfoArea();
    // The bar marks the open conflicts, which an include or exclude may have resolved.
    if (conflicts.count() != 0)
        barCanvas->update();
}

// A save is the program's own write, also when it fails (a file written in place has its old
// contents put back): a composite saved over file A or file B is no change from outside.
void MergeFrame::saveCommand() {
    if (!files[COMPOSITE].empty()) {
        saveUnderName();
        acceptOwnWrite();
    } else {
        SaveAsDlgProc();
    }
}

namespace {
bool sameFile(const std::string& x, const std::string& y) {
    struct stat sx, sy;
    return x == y || (::stat(x.c_str(), &sx) == 0 && ::stat(y.c_str(), &sy) == 0 &&
                      sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino);
}
} // namespace

bool MergeFrame::saveUnderName() {
    if (!SaveFile(files[COMPOSITE], fReplace))
        return false;
    if (outName_.empty() || sameFile(files[COMPOSITE], outName_))
        mergeSaved_ = true;
    return true;
}

bool MergeFrame::unsavedWork() const {
    return fCompositeChanged || (threeWay_ && !mergeSaved_);
}

void MergeFrame::SaveAsDlgProc() {
    TRACE_FUNCTION("MergeFrame::SaveAsDlgProc()");
    const QString initialName =
        files[COMPOSITE].empty()
            ? QString::fromUtf8(
                  std::string(LoadString(STR_COMPOSITE)).substr(0, kProposedNameLength))
            : QFile::decodeName(QByteArray::fromStdString(files[COMPOSITE]));
    bool done = false;
    while (!done) {
        // The program asks its own question before replacing a file; the dialog asks none.
        QFileDialog dialog(this, QString::fromUtf8(LoadString(STR_SAVE_AS_TITLE)));
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(QDir::currentPath());
        dialog.selectFile(initialName);
        addSaveAsHelp(dialog);
        if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            files[COMPOSITE] = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
            // The dialog asks nothing; the program asks before replacing a file.
            done = saveUnderName();
            acceptOwnWrite();
        } else {
            done = true;
        }
    }
}

bool MergeFrame::saveComposite() {
    TRACE_FUNCTION("MergeFrame::saveComposite()");
    TRACE_TEXT(std::string("Composite changes:   ") + (fCompositeChanged ? "1" : "0"));
    if (!unsavedWork())
        return false;
    switch (ShowMessageBox({.owner = frameWindow(),
                            .title = LoadString(STR_EXIT_TITLE),
                            .text = LoadString(STR_SAVE_QUESTION),
                            .buttons = MsgButtons::YesNoCancel,
                            .icon = MsgIcon::Query,
                            .helpId = 0})) {
    case MsgAnswer::Yes:
        // Leaving without the save the user asked for would lose the work: a failed or cancelled
        // save keeps the frame open.
        saveCommand();
        return unsavedWork();
    case MsgAnswer::Cancel:
        return true;
    default:
        return false;
    }
}
