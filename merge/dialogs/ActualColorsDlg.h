// The colour-help window: the name of the colour each of the eight colour roles has now in
// uoUserOptions.lColour, beside the name of the role, and OK.
//
// Callers show it with ShowModal; OK ends it with result 1. The window (170) and its controls
// carry their window ids in the property "helpId": the colour of role r is the static text
// 171 + r.
#pragma once
#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

class ActualColorsDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWindowId = 170;
    static constexpr int kFirstColourId = 171;

    explicit ActualColorsDlg(QWidget* owner);

    // OK (1) ends the window with result 1; other ids are ignored. Returns false.
    bool command(int id);

    std::array<QLabel*, 8> roleNames;   // strings 16 to 23
    std::array<QLabel*, 8> colourNames; // (171 to 178) strings 32 + colour code
    QPushButton* pbOk;                  // (1)
};
