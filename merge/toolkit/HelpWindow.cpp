/*
 * Shows one HTML help file in a browser window and moves between its anchors. The public show
 * calls turn their request into an anchor name and pass it to showAnchor, which brings the window
 * up and then loads or scrolls. The current place is kept only in the browser's source URL, which
 * showAnchor compares and currentAnchor reads. Clicked links come to followLink, which passes
 * application links to the handler.
 */
#include "merge/toolkit/HelpWindow.h"

#include "merge/toolkit/HelpTables.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <QKeyEvent>
#include <QUrl>

HelpWindow::HelpWindow(const QString& helpFile) : helpFile_(helpFile) {
    TRACE_FUNCTION("HelpWindow::HelpWindow(const QString&)");
    setWindowFlag(Qt::Window);
    // Without this an open help window would count as a remaining window and keep Qt from quitting
    // when the last other window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString::fromUtf8(LoadString(116)));
    // With link opening off, a click only emits anchorClicked and the browser does not navigate by
    // itself; followLink decides what happens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    document()->setDocumentMargin(12);
    resize(720, 620);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { followLink(link); });
}

QString HelpWindow::PanelAnchor(int panel) {
    return QStringLiteral("panel%1").arg(panel);
}

QString HelpWindow::IndexAnchor() {
    return QStringLiteral("index");
}

QString HelpWindow::ContentsAnchor() {
    return QStringLiteral("contents");
}

QString HelpWindow::UsingHelpAnchor() {
    return QStringLiteral("using-help");
}

QString HelpWindow::ApplicationScheme() {
    return QStringLiteral("app");
}

void HelpWindow::showPanel(int panel) {
    TRACE_FUNCTION("HelpWindow::showPanel(int)");
    showAnchor(PanelAnchor(panel));
}

bool HelpWindow::showHelpFor(int windowId, int controlId) {
    // The table lookup comes before any showing, so a window without help leaves this one hidden
    // or on its present panel.
    int panel = HelpTables::Panel(windowId, controlId);
    if (panel == 0)
        return false;
    showPanel(panel);
    return true;
}

bool HelpWindow::showGeneralHelp(int windowId) {
    int panel = HelpTables::GeneralPanel(windowId);
    if (panel == 0)
        return false;
    showPanel(panel);
    return true;
}

void HelpWindow::showIndex() {
    showAnchor(IndexAnchor());
}

void HelpWindow::showContents() {
    showAnchor(ContentsAnchor());
}

void HelpWindow::showUsingHelp() {
    showAnchor(UsingHelpAnchor());
}

void HelpWindow::setApplicationLinkHandler(ApplicationLinkHandler handler) {
    applicationLinkHandler_ = std::move(handler);
}

QString HelpWindow::currentAnchor() const {
    return source().fragment();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Only the bare keys are taken; with a modifier they go to QTextBrowser like other keys.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F1) {
        showUsingHelp();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void HelpWindow::showAnchor(const QString& anchor) {
    TRACE_TEXT("Help panel " + anchor.toStdString());
    // The anchor becomes the URL's fragment: panel 402 gives a file URL ending in #panel402, from
    // which currentAnchor later reads panel402.
    QUrl url = QUrl::fromLocalFile(helpFile_);
    url.setFragment(anchor);
    show();
    raise();
    activateWindow();
    if (source() == url)
        scrollToAnchor(anchor); // the same panel again, perhaps scrolled away from
    else
        setSource(url, QTextDocument::HtmlResource);
}

void HelpWindow::followLink(const QUrl& link) {
    // The scheme is checked first and this branch always returns, so an application link is never
    // treated as a place in the document, even with no handler set.
    if (link.scheme() == ApplicationScheme()) {
        TRACE_TEXT("Application link " + link.path().toStdString());
        if (applicationLinkHandler_)
            applicationLinkHandler_(link.path());
        return;
    }
    // Links stay inside the help file: a link to another document or site is not followed.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
        showAnchor(link.fragment());
}
