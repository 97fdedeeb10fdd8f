// The frame's editing commands that create composite lines or copy them: Copy (41), Paste (42),
// Add lines (48) and Edit line (49), and the clipboard's formats. They act only while the
// composite is shown; with file A or file B shown their keys do nothing.
//
// Copy puts three formats on the clipboard at once: the text, each copied line decoded on its
// own as the view draws it (CRs and NULs kept); the lines' own bytes under linesFormat, which
// Paste prefers, so that copying and pasting inside the program is byte for byte; and
// renderedFormat, the first four bytes of the copied bytes padded with zeros.
#include "merge/composite/NewLines.h"
#include "merge/composite/UndoHistory.h"
#include "merge/dialogs/AddLineDialog.h"
#include "merge/dialogs/EditLineDialog.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/FrameServices.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/HelpKeyFilter.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/toolkit/LineText.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

namespace {
constexpr int STR_ERROR = 112;
constexpr int STR_NO_CLIPBOARD_MEMORY = 82;
constexpr int kRenderedBytes = 4;

QString formatName(const char* name) {
    return QString::fromLatin1(name);
}

std::string_view bytesOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// F1 and the Help button of an editing dialog show its panel.
} // namespace

// --- Copy ---

bool MergeFrame::copyCommand() {
    if (file != COMPOSITE)
        return false;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.clear();
    TRACE_TEXT("received MID_COPY cmd, Calling WriteToClipboard ");
    return WriteToClipboard(clipboard);
}

bool MergeFrame::WriteToClipboard(QClipboard& clipboard) {
    TRACE_FUNCTION("MergeFrame::WriteToClipboard(IClipboard&)");
    const std::vector<std::string_view> pieces = MarkedLinePieces();
    qsizetype total = 0;
    for (std::string_view piece : pieces)
        total += static_cast<qsizetype>(piece.size());
    QByteArray bytes;
    try {
        bytes.reserve(total + 1);
    } catch (const std::bad_alloc&) {
        ShowMessageBox({.owner = frameWindow(),
                        .title = LoadString(STR_ERROR),
                        .text = LoadString(STR_NO_CLIPBOARD_MEMORY),
                        .buttons = MsgButtons::Ok,
                        .icon = MsgIcon::Error,
                        .helpId = STR_NO_CLIPBOARD_MEMORY});
        return true;
    }
    QString text;
    for (std::string_view piece : pieces) {
        const QByteArrayView line(piece.data(), static_cast<qsizetype>(piece.size()));
        bytes.append(line);
        text += DecodeLine(line);
    }
    copiedBytes_ = bytes;
    copiedText_ = text;

    auto* mime = new QMimeData;
    renderAllFormats(*mime);
    placedData_ = mime;
    clipboard.setMimeData(mime);
    return true;
}

bool MergeFrame::renderFormat(QMimeData& mime, const QString& format) {
    TRACE_FUNCTION("MergeFrame::renderFormat(IEvent&,const IString&)");
    if (format == formatName(renderedFormat)) {
        QByteArray first = copiedBytes_.left(kRenderedBytes);
        first.append(kRenderedBytes - first.size(), '\0');
        mime.setData(format, first);
    } else if (format == formatName(linesFormat)) {
        mime.setData(format, copiedBytes_);
    } else {
        mime.setText(copiedText_);
    }
    return true;
}

bool MergeFrame::renderAllFormats(QMimeData& mime) {
    TRACE_FUNCTION("MergeFrame::renderAllFormats(IEvent&)");
    renderFormat(mime, QStringLiteral("text/plain"));
    renderFormat(mime, formatName(linesFormat));
    return renderFormat(mime, formatName(renderedFormat));
}

bool MergeFrame::clipboardEmptied() {
    TRACE_FUNCTION("MergeFrame::clipboardEmptied(IEvent&)");
    copiedBytes_.clear();
    copiedText_.clear();
    placedData_ = nullptr;
    return true;
}

// The clipboard tells every change; one that leaves other data there than ours ends ownership.
void MergeFrame::watchClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
        if (placedData_ && clipboard->mimeData() == placedData_.data())
            return;
        if (placedData_ || !copiedBytes_.isNull())
            clipboardEmptied();
    });
}

// --- Paste ---

bool MergeFrame::pasteCommand() {
    if (file != COMPOSITE)
        return false;
    const bool wasEmpty = ltViewTopLine == 0;
    const bool result = Paste(*QGuiApplication::clipboard());
    showNewLines(wasEmpty);
    return result;
}

// Text offered in no format the program reads changes nothing; an empty text inserts no line but
// counts as a change.
bool MergeFrame::Paste(QClipboard& clipboard) {
    TRACE_FUNCTION("MergeFrame::Paste(IClipboard&)");
    const LineIndex ltPrev = currentLine();
    const QMimeData* offered = clipboard.mimeData();
    QByteArray text;
    if (offered && offered->hasFormat(formatName(linesFormat)))
        text = offered->data(formatName(linesFormat));
    else if (offered && offered->hasText())
        text = offered->text().toUtf8();
    else
        return true;
    if (!InsertNewLines(*this, ltPrev, bytesOf(text), NewLineEnd(ltPrev)))
        return true;
    setCompositeChanged(true); // also for an empty text, which inserts nothing
    return true;
}

// --- Add Lines and Edit Line ---

void MergeFrame::addLinesCommand() {
    if (file != COMPOSITE)
        return;
    const bool wasEmpty = ltViewTopLine == 0;
    AddLineDialog dialog(this, *this, currentLine());
    AssociateHelp(dialog, 210);
    dialog.setFocus();
    dialog.setMLECursor();
    ShowModal(dialog);
    showNewLines(wasEmpty);
}

void MergeFrame::editLineCommand() {
    if (file != COMPOSITE)
        return;
    const LineIndex lt = currentLine();
    if (lt == 0)
        return;
    EditLineDialog dialog(this, *this, lt);
    AssociateHelp(dialog, 220);
    dialog.setFocus();
    dialog.setEFCursor();
    ShowModal(dialog);
    showNewLines(false);
}

// The composite's first line may be new. Lines inserted where nothing was displayed start the
// view: top row 1, marker on row 0. Otherwise the top line and the current line stay where they
// are, and only the size of the view follows the new count.
void MergeFrame::showNewLines(bool wasEmpty) {
    textCanvas->ltTopLine[COMPOSITE] = FirstLineOf(COMPOSITE);
    if (wasEmpty && ltViewTopLine != 0) {
        lViewTopRow = lViewCursorRow = 1;
        textCanvas->showFile(true);
        cursorCanvas->resetCursor(0);
    } else {
        textCanvas->showFile(false);
    }
    barCanvas->update();
    textCanvas->showInfoArea();
}

// --- Undo and redo ---

// A line the change hid (undo of an include while excluded lines are hidden) is shown by the
// displayed line after it, else the one before it.
void MergeFrame::undoCommand(bool redo) {
    if (file != COMPOSITE || !(redo ? undoHistory.canRedo() : undoHistory.canUndo()))
        return;
    LineIndex lt = redo ? Redo() : Undo();
    textCanvas->ltTopLine[COMPOSITE] = FirstLineOf(COMPOSITE);
    if (lt != 0 && IsHiddenLine(lt)) {
        const LineIndex next = RelLine(lt, 1);
        lt = next != 0 ? next : RelLine(lt, -1);
    }
    showLine(lt, cursorCanvas->totalIncrement);
}
