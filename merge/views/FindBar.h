// The find bar below the text view: a field for the text, what the search found ("3 of 17" or
// "not found") and a notice when the search came round an end of the file, with buttons for the
// previous and next match and one that closes the bar.
//
// The bar reports and shows; the owner searches and moves the marker. Keys in the field: Enter
// asks for the next match, Shift+Enter for the previous one, Escape closes the bar. Every other
// key the field does not take goes on to the owner, which decides whether it runs a command.
#pragma once
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

class FindBar : public QWidget {
    Q_OBJECT
  public:
    explicit FindBar(QWidget* parent);

    // Shows the bar with the field focused and its whole text selected, so that typing replaces
    // it.
    void open();
    QString text() const;
    // What the search found, and the notice beside it; empty texts show nothing.
    void setStatus(const QString& status, const QString& notice = QString());
    // True when the focus is in the bar.
    bool hasFocusInside() const;
    // The parts are made when the bar is first shown (or given a status).
    void setVisible(bool visible) override;

    // Null until the bar is first shown.
    QLineEdit* field = nullptr;
    QLabel* status = nullptr;
    QLabel* notice = nullptr;
    QToolButton* previousButton = nullptr;
    QToolButton* nextButton = nullptr;
    QToolButton* closeButton = nullptr;

  signals:
    // The user changed the text in the field.
    void textEdited(const QString& text);
    void nextRequested();
    void previousRequested();
    void closeRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void makeParts();
};
