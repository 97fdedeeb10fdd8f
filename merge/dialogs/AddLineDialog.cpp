/*
 * Collects typed lines and hands them to InsertNewLines as one block of bytes. Each change of the
 * text first passes keepWithinLimit(), which may put the last accepted text back, and then edit(),
 * which sets the state of OK from what remains. storedText() serves both the limit check and the
 * insertion, so the size that is checked is the size of the text passed on.
 */
#include "merge/dialogs/AddLineDialog.h"

#include "merge/composite/NewLines.h"
#include "merge/dialogs/DialogCanvas.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr int ID_DIALOG = 210;
constexpr int ID_EDIT = 211;
constexpr int ID_CANVAS = 212;
constexpr int ID_VIEWPORT = 213;
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;
constexpr int ID_HELP = 3;
constexpr int STR_TITLE = 124;

bool isLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
}
} // namespace

// The line end is looked up once, from the line to insert after, and serves for both measuring and
// inserting.
AddLineDialog::AddLineDialog(QWidget* owner, MergeEngine& engine, LineIndex pchText)
    : QDialog(owner), pchTextIndex(pchText), pOwnerWindow(engine), lineEnd_(NewLineEnd(pchText)) {
    TRACE_FUNCTION("AddLineDialog::AddLineDialog(MergeFrame*,long)");
    setProperty("helpId", ID_DIALOG);
    setWindowTitle(QString::fromUtf8(LoadString(STR_TITLE)));
    setSizeGripEnabled(true);

    viewPort = NewViewPort(*this, ID_VIEWPORT);
    canvas = NewCanvas(*viewPort, ID_CANVAS);
    mleAddLine = new QPlainTextEdit(canvas);
    mleAddLine->setProperty("helpId", ID_EDIT);
    mleAddLine->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mleAddLine->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mleAddLine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Source lines hold tabs: Tab types one, Ctrl+Tab moves the focus.
    mleAddLine->setTabChangesFocus(false);
    pbOk = NewDialogButton(canvas, ID_OK, STR_OK_TEXT);
    pbCancel = NewDialogButton(canvas, ID_CANCEL, STR_CANCEL_TEXT);
    pbHelp = NewDialogButton(canvas, ID_HELP, STR_HELP_TEXT);
    pbOk->setDefault(true);
    PlaceOnCanvas(*canvas, mleAddLine, pbOk, pbCancel, pbHelp);
    SizeDialogToCanvas(*this, *canvas);

    connect(pbOk, &QPushButton::clicked, this, [this] { command(ID_OK); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { command(ID_CANCEL); });
    // Help bypasses command() and leaves the dialog open. Calling an empty std::function would
    // throw, hence the test.
    connect(pbHelp, &QPushButton::clicked, this, [this] {
        if (helpRequested)
            helpRequested(ID_DIALOG);
    });
    connect(mleAddLine, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText() in keepWithinLimit() emits textChanged again; without this test the
        // restoring would re-enter the handler. The outer call still goes on to edit(), which then
        // sees the restored text.
        if (restoring_)
            return;
        keepWithinLimit();
        edit();
    });
}

AddLineDialog::~AddLineDialog() {
    TRACE_FUNCTION("AddLineDialog::~AddLineDialog()");
}

void AddLineDialog::setMLECursor() {
    mleAddLine->setFocus();
}

QByteArray AddLineDialog::storedText() const {
    const QString text = mleAddLine->document()->toRawText();
    QByteArray bytes;
    qsizetype start = 0;
    // Runs one step past the last character so that the text after the last break is added too,
    // without a line end. With CR LF, "ab", a break and "c" give "ab" and CR LF at k = 2, then "c"
    // at k = 4: five bytes.
    for (qsizetype k = 0; k <= text.size(); ++k) {
        if (k < text.size() && !isLineBreak(text.at(k)))
            continue;
        bytes += QStringView(text).mid(start, k - start).toUtf8();
        if (k < text.size())
            bytes.append(lineEnd_.data(), static_cast<qsizetype>(lineEnd_.size()));
        start = k + 1;
    }
    return bytes;
}

void AddLineDialog::keepWithinLimit() {
    // The limit counts UTF-8 bytes, not characters: an "é" takes two, and so does a break stored
    // as CR LF. Exactly 512 bytes still pass.
    if (storedText().size() <= kTextLimit) {
        acceptedText_ = mleAddLine->document()->toRawText();
        return;
    }
    // Refused: the text and the cursor go back to where they were before the change.
    const int position =
        std::min<int>(mleAddLine->textCursor().position(), static_cast<int>(acceptedText_.size()));
    restoring_ = true;
    mleAddLine->setPlainText(acceptedText_);
    QTextCursor cursor = mleAddLine->textCursor();
    // Must follow setPlainText(), which moves the cursor to the start. The position was read
    // before that and capped at the length of the accepted text, so it is valid here: 520 with 500
    // accepted characters becomes 500.
    cursor.setPosition(position);
    mleAddLine->setTextCursor(cursor);
    restoring_ = false;
}

bool AddLineDialog::edit() {
    TRACE_FUNCTION("AddLineDialog::edit(IControlEvent&)");
    pbOk->setEnabled(!mleAddLine->toPlainText().trimmed().isEmpty());
    return false;
}

bool AddLineDialog::command(int id) {
    TRACE_FUNCTION("AddLineDialog::command(ICommandEvent&)");
    switch (id) {
    case ID_OK: {
        const QByteArray text = storedText();
        // Only an empty text is skipped here; the rule about white space lives in edit(), through
        // the state of the button.
        if (!text.isEmpty())
            InsertNewLines(pOwnerWindow, pchTextIndex,
                           std::string_view(text.constData(), static_cast<size_t>(text.size())),
                           lineEnd_, MID_ADD_LINES);
        done(0);
        break;
    }
    case ID_CANCEL:
        done(0);
        break;
    default:
        break;
    }
    return false;
}

// Going through command() gives this way out the same result, 0. done() does not call reject(), so
// there is no loop.
void AddLineDialog::reject() {
    command(ID_CANCEL);
}
