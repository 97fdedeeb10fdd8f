// The Set Tab Equivalent dialog: how many spaces a tab character stands for in the views
// (uoUserOptions.cbTab), from 0 to 511.
//
// Callers show it with ShowModal: the result is 1 after OK, which stores the value, and 0 after
// Cancel, which leaves cbTab as it was. The dialog (180) and its controls carry their window ids
// in the property "helpId".
#pragma once
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;

class TabDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWindowId = 180;
    static constexpr int kMaxTab = 511;

    // Builds the dialog with `owner` as its owner; the spin button shows cbTab, brought into
    // 0 ... 511. Does not show it.
    explicit TabDialog(QWidget* owner);
    ~TabDialog() override;

    // OK (1): cbTab = the spin button's value (typed text included); ends with result 1.
    // Cancel (2): ends with result 0. Other ids are ignored. Returns false.
    bool command(int id);

    // Called with the dialog's window id (180) when Help is pressed.
    std::function<void(int windowId)> helpRequested;

    // The controls; the dialog owns them through Qt's parent chain. Window ids in brackets.
    QWidget* canvas;           // (183)
    QLabel* stEquivalentLine1; // (184) "Spaces equivalent to", word-wrapping
    QLabel* stEquivalentLine2; // (185) "one tab character"
    QSpinBox* tabValue;        // (181) the number of spaces
    QPushButton* pbOk;         // (1)
    QPushButton* pbCancel;     // (2)
    QPushButton* pbHelp;       // (3)

  protected:
    // Escape and the window's close button act as Cancel.
    void reject() override;
};
