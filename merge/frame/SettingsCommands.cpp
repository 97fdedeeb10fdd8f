// The settings commands of the frame: colours (36), font (37) and tab equivalent (38).
#include "merge/dialogs/SetColorsDlg.h"
#include "merge/dialogs/TabDialog.h"
#include "merge/engine/UserOptions.h"
#include "merge/frame/FrameServices.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/DisplayFont.h"
#include "merge/toolkit/HelpKeyFilter.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QFontDialog>

namespace {
constexpr int STR_SET_FONT = 119;
constexpr int kFontWindowId = 160;

} // namespace

// The views, the title line and the bar show the colours of uoUserOptions.lColour afresh, however
// the dialog ended.
void MergeFrame::setColours() {
    TRACE_FUNCTION("MergeFrame::setColours()");
    SetColorsDlg dialog(this);
    AssociateHelp(dialog, SetColorsDlg::kWindowId);
    ShowModal(dialog);
    textCanvas->viewport()->update();
    setTitleLine();
    barCanvas->update();
}

// The font dialog offers fixed-width fonts only, in their regular style. Cancel applies the current
// font again.
//
// The view shows the font the record keeps, as the next start will: the dialog lets a size up to
// 999 be typed and a style or an effect be chosen, but the record holds a face and a point size
// of at most kMaxPointSize only.
//
// The tables are not rebuilt: nothing in them depends on the font, and a rebuild would throw away
// every unsaved change to the composite. The view starts again at the top of the file shown.
void MergeFrame::chooseFont() {
    TRACE_FUNCTION("MergeFrame::chooseFont()");
    QFontDialog dialog(this);
    dialog.setWindowTitle(QString::fromUtf8(LoadString(STR_SET_FONT)));
    PrepareDisplayFontDialog(dialog, textCanvas->font());
    if (HelpWindow* help = ProgramHelp())
        HelpKeyFilter::Install(dialog, kFontWindowId, *help);
    // A cancelled dialog has no selected font.
    const QFont chosen =
        ShowModal(dialog) == QDialog::Accepted ? dialog.selectedFont() : textCanvas->font();
    StoreDisplayFont(chosen, uoUserOptions.szFacename, uoUserOptions.sPointSize);
    const QFont font = DisplayFont(uoUserOptions.szFacename, uoUserOptions.sPointSize);
    TRACE_TEXT("Changed font is " + font.family().toStdString() + " " +
               std::to_string(font.pointSize()));
    textCanvas->setFont(font);
    textCanvas->viewport()->update();
    resetView();
}

// Only a changed width is measured and shown again.
void MergeFrame::setTabEquivalent() {
    TRACE_FUNCTION("MergeFrame::setTabEquivalent()");
    const int32_t cbTab = uoUserOptions.cbTab;
    TabDialog dialog(this);
    AssociateHelp(dialog, TabDialog::kWindowId);
    dialog.setFocus();
    ShowModal(dialog);
    if (uoUserOptions.cbTab != cbTab) {
        CalcMaxLength();
        textCanvas->showFile(false);
        textCanvas->viewport()->update();
    }
}
