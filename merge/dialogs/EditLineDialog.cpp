#include "merge/dialogs/EditLineDialog.h"

#include "merge/composite/NewLines.h"
#include "merge/dialogs/DialogCanvas.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QValidator>

#include <algorithm>

namespace {
constexpr int ID_DIALOG = 220;
constexpr int ID_FIELD = 221;
constexpr int ID_CANVAS = 222;
constexpr int ID_VIEWPORT = 223;
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;
constexpr int ID_HELP = 3;
constexpr int STR_TITLE = 125;

// A break that would end the stored line: LF, or CR (shown text stops at it). The Unicode line
// and paragraph separators are text a stored line holds.
bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Keeps the field to one line without Ctrl-Z, either of which would end the stored line early
// and lose the rest of it: text put in (a paste, a drop) is taken up to its first line break and
// without its Ctrl-Zs. Then refuses input whose encoded length would pass the limit.
class OneLineWithinLimit : public QValidator {
  public:
    OneLineWithinLimit(QObject* parent, LineCoding coding, int limit)
        : QValidator(parent), coding_(coding), limit_(limit) {}
    // Example: "li|ne" and "AB\nCD" put in at the cursor give "liAB|ne".
    State validate(QString& input, int& pos) const override {
        const auto breakAt = std::find_if(input.cbegin(), input.cend(), isLineBreak);
        if (breakAt != input.cend()) {
            // The field never holds a break, so every break lies in the text just put in, which
            // ends at the cursor; what follows the cursor was there before.
            const auto from = static_cast<int>(breakAt - input.cbegin());
            int to = pos;
            if (to <= from || std::any_of(input.cbegin() + to, input.cend(), isLineBreak))
                to = static_cast<int>(input.size());
            input.remove(from, to - from);
            pos = from;
        }
        for (auto k = static_cast<int>(input.size()); k-- > 0;)
            if (input.at(k) == QChar(0x1A)) {
                input.remove(k, 1);
                if (k < pos)
                    --pos;
            }
        return EncodedLength(input, coding_) <= limit_ ? Acceptable : Invalid;
    }

  private:
    LineCoding coding_;
    int limit_;
};
} // namespace

EditLineDialog::EditLineDialog(QWidget* owner, MergeEngine& engine, LineIndex pchTextI)
    : QDialog(owner), pchTextIndex(pchTextI), pOwnerWindow(engine) {
    TRACE_FUNCTION("EditLineDialog::EditLineDialog(MergeFrame*,long)");
    setProperty("helpId", ID_DIALOG);
    setWindowTitle(QString::fromUtf8(LoadString(STR_TITLE)));
    setSizeGripEnabled(true);

    viewPort = NewViewPort(*this, ID_VIEWPORT);
    canvas = NewCanvas(*viewPort, ID_CANVAS);
    efEditText = new QLineEdit(canvas);
    efEditText->setProperty("helpId", ID_FIELD);
    efEditText->setTextMargins(2, 0, 2, 0);
    pbOk = NewDialogButton(canvas, ID_OK, STR_OK_TEXT);
    pbCancel = NewDialogButton(canvas, ID_CANCEL, STR_CANCEL_TEXT);
    pbHelp = NewDialogButton(canvas, ID_HELP, STR_HELP_TEXT);
    pbOk->setDefault(true);
    PlaceOnCanvas(*canvas, efEditText, pbOk, pbCancel, pbHelp);
    SizeDialogToCanvas(*this, *canvas);

    const std::string_view shown = SplitLine(pchTextIndex).shown;
    const QByteArrayView bytes(shown.data(), static_cast<qsizetype>(shown.size()));
    coding_ = CodingOf(bytes);
    limit_ = std::max<int>(kTextLimit, static_cast<int>(shown.size()));
    efEditText->setMaxLength(limit_);
    efEditText->setValidator(new OneLineWithinLimit(efEditText, coding_, limit_));
    efEditText->setText(DecodeLine(bytes));
    TRACE_TEXT("EntryField after setting Limit is " + std::to_string(limit_));

    connect(pbOk, &QPushButton::clicked, this, [this] { command(ID_OK); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { command(ID_CANCEL); });
    connect(pbHelp, &QPushButton::clicked, this, [this] {
        if (helpRequested)
            helpRequested(ID_DIALOG);
    });
    connect(efEditText, &QLineEdit::textChanged, this, [this] { edit(); });
    efEditText->installEventFilter(this);
}

EditLineDialog::~EditLineDialog() {
    TRACE_FUNCTION("EditLineDialog::~EditLineDialog()");
}

void EditLineDialog::setEFCursor() {
    efEditText->setFocus();
}

bool EditLineDialog::command(int id) {
    TRACE_FUNCTION("EditLineDialog::command(ICommandEvent&)");
    switch (id) {
    case ID_OK:
        return processEditText();
    case ID_CANCEL:
        done(0);
        break;
    default:
        break;
    }
    return false;
}

bool EditLineDialog::virtualKeyPress(const QKeyEvent& event) {
    TRACE_FUNCTION("EditLineDialog::virtualKeyPress(IKeyboardEvent&)");
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    TRACE_TEXT("enter  virtualKey press ");
    processEditText();
    return true;
}

bool EditLineDialog::edit() {
    TRACE_FUNCTION("EditLineDialog::edit(IControlEvent&)");
    return false;
}

bool EditLineDialog::processEditText() {
    TRACE_FUNCTION("EditLineDialog::processEditText(IEvent&)");
    const QByteArray text = EncodeLine(efEditText->text(), coding_);
    ReplaceLine(pOwnerWindow, pchTextIndex,
                std::string_view(text.constData(), static_cast<size_t>(text.size())));
    done(0);
    return false;
}

bool EditLineDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == efEditText && event->type() == QEvent::KeyPress)
        return virtualKeyPress(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void EditLineDialog::reject() {
    command(ID_CANCEL);
}
