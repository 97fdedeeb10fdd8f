// The notice above the text view that file A or file B changed on disk after the comparison read
// it: what happened to each, a "Reload" button while both files are there to be read again, and a
// button that puts the notice away until the next change.
#pragma once
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;

class DiskNotice : public QFrame {
    Q_OBJECT
  public:
    explicit DiskNotice(QWidget* parent);

    // Shows `text`, with the Reload button when `canReload`; an empty text hides the notice.
    void showNotice(const QString& text, bool canReload);

    // Made when a notice is first shown: a window whose files do not change never makes them.
    QLabel* message = nullptr;
    QPushButton* reloadButton = nullptr;
    QToolButton* closeButton = nullptr;

  signals:
    void reloadRequested();

  private:
    void makeParts();
};
