#include "merge/frame/MergeFrame.h"

#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/DiskNotice.h"
#include "merge/frame/DiskWatch.h"
#include "merge/frame/StartupBuild.h"
#include "merge/toolkit/Accelerators.h"
#include "merge/toolkit/ColourCodes.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/DisplayFont.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/toolkit/ModalDepth.h"
#include "merge/toolkit/NameText.h"
#include "merge/toolkit/QtMessageBox.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/FindBar.h"
#include "merge/views/TextCanvas.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>

const QEvent::Type CommandEvent::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {
constexpr int STR_COMPOSITE = 48;
constexpr int STR_COMPOSITE_EDITED = 49;
constexpr int STR_PRODUCT = 50;

MergeFrame* currentFrame = nullptr;

int scrollBarWidth(const QWidget* w) {
    return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// A key that types nothing into a field: one with Ctrl or Alt, or a function key.
bool isCommandKey(const QKeyEvent& event) {
    return (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
           (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35);
}
} // namespace

// Construction reads like the order of its steps: children, titles, font, layout, menu state.
MergeFrame::MergeFrame() : QMainWindow(nullptr) {
    TRACE_FUNCTION("MergeFrame::MergeFrame()");
    createChildren();
    createMenus();
    compositeTitle = LoadString(STR_COMPOSITE);
    compChangedTitle = LoadString(STR_COMPOSITE_EDITED);

    const QFont font = DisplayFont(uoUserOptions.szFacename, uoUserOptions.sPointSize);
    TRACE_TEXT("Initial font is " + font.family().toStdString() + " " +
               std::to_string(font.pointSize()));
    textCanvas->setFont(font);
    staticText->setText(QStringLiteral(" "));
    layOut();

    setWindowTitle(QString::fromUtf8(LoadString(STR_PRODUCT)));
    setTitleLine();
    setInitialMenuState();
    titles[COMPOSITE] = compositeTitle;

    pendingTimer_ = new QTimer(this);
    pendingTimer_->setInterval(20);
    connect(pendingTimer_, &QTimer::timeout, this, &MergeFrame::deliverPendingCommands);
    resize(960, 680);
    watchClipboard();
    currentFrame = this;
}

LineIndex MergeFrame::currentLine() const {
    return ::RelLine(ltViewTopLine, cursorCanvas->totalIncrement);
}

MergeFrame* MergeFrame::current() {
    return currentFrame;
}

MergeFrame::~MergeFrame() {
    TRACE_FUNCTION("MergeFrame::~MergeFrame()");
    if (currentFrame == this)
        currentFrame = nullptr;
    SetMessageBoxHelp(nullptr);
}

void MergeFrame::createChildren() {
    auto* client = new QWidget(this);
    infoArea = new QLabel(client);
    infoArea->setTextFormat(Qt::PlainText);
    infoArea->setMargin(2);
    cursorCanvas = new CursorCanvas(client);
    barCanvas = new BarCanvas(client);
    textCanvas = new TextCanvas(client, infoArea, cursorCanvas, *barCanvas);
    staticText = new QLabel(client);
    staticText->setTextFormat(Qt::PlainText);
    staticText->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    staticText->setAutoFillBackground(true);
    findBar = new FindBar(client);
    findBar->hide();
    diskNotice = new DiskNotice(client);
    diskWatch = new DiskWatch(this);
    setCentralWidget(client);
    connect(barCanvas, &BarCanvas::linePointed, this, &MergeFrame::showBarLine);
    connect(barCanvas, &BarCanvas::wheelTurned, this, &MergeFrame::scrollFromBar);
    connect(findBar, &FindBar::textEdited, this, &MergeFrame::findTextEdited);
    connect(findBar, &FindBar::nextRequested, this, [this] { command(MID_FIND_NEXT); });
    connect(findBar, &FindBar::previousRequested, this, [this] { command(MID_FIND_PREVIOUS); });
    connect(findBar, &FindBar::closeRequested, this, &MergeFrame::closeFindBar);
    connect(diskWatch, &DiskWatch::changed, this, &MergeFrame::showDiskNotice);
    connect(diskNotice, &DiskNotice::reloadRequested, this, [this] { command(MID_REBUILD); });
    // Keys reach the frame's accelerators before any child sees them.
    for (QWidget* w : {static_cast<QWidget*>(textCanvas), textCanvas->viewport(),
                       static_cast<QWidget*>(cursorCanvas), static_cast<QWidget*>(barCanvas),
                       static_cast<QWidget*>(this)})
        w->installEventFilter(this);
}

// The title line, the disk notice, the find bar and the information area span the marker column
// and the view; the bar runs the whole height on the right. Thin separators come from one pixel of
// spacing.
void MergeFrame::layOut() {
    const int sb = scrollBarWidth(this);
    grid_ = new QGridLayout(centralWidget());
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(1);
    grid_->addWidget(staticText, 0, 0, 1, 2);
    grid_->addWidget(diskNotice, 1, 0, 1, 2);
    grid_->addWidget(cursorCanvas, 2, 0);
    grid_->addWidget(textCanvas, 2, 1);
    grid_->addWidget(findBar, 3, 0, 1, 2);
    grid_->addWidget(infoArea, 4, 0, 1, 2);
    grid_->addWidget(barCanvas, 0, 2, 5, 1);
    grid_->setColumnStretch(1, 1);
    grid_->setRowStretch(2, 1);
    cursorCanvas->setFixedWidth(2 * sb);
    barCanvas->setFixedWidth(7 * sb);
    staticText->setFixedHeight(staticText->sizeHint().height());
    infoArea->setFixedHeight(infoArea->sizeHint().height() + 4);
    showInformationArea(uoUserOptions.fShowInformationArea != 0);
}

void MergeFrame::setInitialMenuState() {
    if (!uoUserOptions.fShowExcludedLines) {
        setItemEnabled(MID_INCLUDE_BLOCK, false);
        setItemEnabled(MID_INCLUDE_LINE, false);
    }
    setItemEnabled(MID_COPY, false);
    setItemEnabled(MID_VIEW_COMPOSITE, false);
    refreshChecks();
}

void MergeFrame::showInformationArea(bool show) {
    infoArea->setVisible(show);
    if (show)
        textCanvas->showInfoArea();
}

void MergeFrame::setTitleLine() {
    staticText->setText(NameToText(titles[file]));
    QPalette palette = staticText->palette();
    const QColor background = QColor::fromRgb(ColourRgb(uoUserOptions.lColour[5 + file] & 15));
    palette.setColor(QPalette::Window, background);
    // Dark backgrounds take white text, light ones black.
    palette.setColor(QPalette::WindowText, background.lightness() < 110 ? Qt::white : Qt::black);
    staticText->setPalette(palette);
}

void MergeFrame::showTitleLine() {
    setTitleLine();
}

void MergeFrame::start(StartupBuild* early) {
    TRACE_FUNCTION("MergeFrame::start()");
    threeWay_ = !baseFile.empty();
    outName_ = files[COMPOSITE];
    bool taken = false;
    if (early && fsTableAction != TABLE_ACTION_CLOSING) {
        // The files' state is taken first: a change after the early build read them shows
        // either in the check of adopt() or, coming later, as a change to the state taken.
        diskWatch->watch(files[FILE_A], files[FILE_B]);
        taken = early->adopt(fShortcuts);
    }
    if (taken) {
        // The outcome is told as MakeTables tells it.
        diskNotice->showNotice(QString(), false);
        postCommand(UM_TABLES_MADE);
    } else {
        // The build here is waited for. Taken tables are ready: the window loads no wait pointer
        // only to drop it before its first paint.
        setWaitPointer();
        makeTables();
    }
    setTitleLine();
}

void MergeFrame::setWaitPointer() {
    setCursor(Qt::WaitCursor);
}

// --- Event plumbing ---

void MergeFrame::postCommand(int id) {
    QCoreApplication::postEvent(this, new CommandEvent(id));
}

bool MergeFrame::event(QEvent* e) {
    if (e->type() == CommandEvent::kType) {
        const int id = static_cast<CommandEvent*>(e)->id();
        if (ModalDepth() > 0 || !pendingCommands_.empty()) {
            // A box is open: its event loop delivered this. The command waits for the frame.
            pendingCommands_.push_back(id);
            pendingTimer_->start();
        } else {
            command(id);
        }
        return true;
    }
    if (e->type() == QEvent::WindowActivate)
        diskWatch->check();
    return QMainWindow::event(e);
}

void MergeFrame::deliverPendingCommands() {
    while (ModalDepth() == 0 && !pendingCommands_.empty()) {
        const int id = pendingCommands_.front();
        pendingCommands_.pop_front();
        command(id);
    }
    if (pendingCommands_.empty())
        pendingTimer_->stop();
}

// A key that an open menu, or the menu bar in keyboard mode, does not use is passed on to the menu
// bar and from there to the frame; it is still the menu's key and runs no accelerator. So is a key
// the find field did not take, unless it is a command key (with Ctrl or Alt, or a function key):
// a plain letter or Insert is the field's even when the field has no use for it; Ctrl+S or F3 is
// the frame's.
bool MergeFrame::eventFilter(QObject* watched, QEvent* e) {
    if (qobject_cast<QMenuBar*>(watched)) {
        // The bar leaves keyboard mode on a key (Escape), or when the menu it opened closes (the
        // focus comes back to it); what it did is known once the event is handled.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::KeyPress ||
            e->type() == QEvent::KeyRelease)
            QTimer::singleShot(0, this, &MergeFrame::returnKeyboardFromMenuBar);
        return QMainWindow::eventFilter(watched, e);
    }
    if (e->type() == QEvent::KeyPress && !menuHasKeyboard() &&
        (!findBar->hasFocusInside() || isCommandKey(*static_cast<QKeyEvent*>(e)))) {
        const int id = MatchAccelerator(*static_cast<QKeyEvent*>(e));
        if (id != 0) {
            if (commandReachable(id))
                command(id);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void MergeFrame::closeEvent(QCloseEvent* e) {
    if (!closing_ && systemCommand()) {
        e->ignore();
        return;
    }
    e->accept();
    emit closed();
}
