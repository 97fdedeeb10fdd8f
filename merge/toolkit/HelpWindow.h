// The help window: shows the program's help file, an HTML document with one anchor per help
// panel, in a browser window of its own.
//
// The window has no parent: dialogs that are modal to the main frame leave it usable, and it does
// not keep the program running once the main frame has closed. Its creator owns and deletes it.
#pragma once
#include <QTextBrowser>

#include <functional>

class HelpWindow : public QTextBrowser {
  public:
    // Called with the rest of an application link ("colours" for "app:colours").
    using ApplicationLinkHandler = std::function<void(const QString& link)>;

    // Builds the hidden help window for the help file at `helpFile` (found by HelpFile::Find),
    // titled with string 116.
    explicit HelpWindow(const QString& helpFile);

    // The anchor of help panel `panel` in the help file ("panel401").
    static QString PanelAnchor(int panel);
    // Anchors of the panels that are not in the help tables.
    static QString IndexAnchor();
    static QString ContentsAnchor();
    static QString UsingHelpAnchor();
    // The scheme of application links ("app"): such a link goes to the application link handler
    // instead of being followed.
    static QString ApplicationScheme();

    // Shows the window, brought to the front, at help panel `panel`.
    void showPanel(int panel);
    // Shows the panel that the help tables give control `controlId` of window `windowId` (the
    // window's general panel when its sub-table does not name the control). False, showing
    // nothing, when the tables have no help for the window.
    bool showHelpFor(int windowId, int controlId);
    // Shows the general panel of window `windowId`; false, showing nothing, when it has none.
    bool showGeneralHelp(int windowId);
    void showIndex();
    void showContents();
    void showUsingHelp();

    // Sets the handler of application links; without one they do nothing.
    void setApplicationLinkHandler(ApplicationLinkHandler handler);

    // The anchor shown last (by a call above or by a followed link); empty before the first.
    QString currentAnchor() const;

  protected:
    // Escape closes the window; F1 shows the panel on using help.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showAnchor(const QString& anchor);
    // A link the user clicked: another panel of the help file, or an application link.
    void followLink(const QUrl& link);

    QString helpFile_;
    ApplicationLinkHandler applicationLinkHandler_;
};
