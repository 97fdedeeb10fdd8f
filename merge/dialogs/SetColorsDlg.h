// The Set Colors dialog: the user picks a colour role in one list and a colour in the other and
// sees the effect at once on eighteen samples. The dialog works on a copy of the colour table and
// of the conflict colour; only OK (or Enter or a double click in a list) stores them in
// uoUserOptions.lColour and conflictColour.
//
// Callers show it with ShowModal: the result is 1 after OK and 0 after Cancel. Every control, and
// the dialog itself (130), carries its window id in the property "helpId".
//
// The roles are the eight of the colour table and, ninth (kConflictRole), the conflict foreground.
// The samples form a grid of six rows (foreground roles 0 to 4 and the conflict foreground, top to
// bottom) and three columns (background roles 5, 6 and 7: file A, file B, matched, left to right).
// Sample i stands at column 1 + 2 * (i % 3), row 1 + i / 3 of sampleCanvas and shows the
// foreground of row i / 3 on background newColors[5 + i % 3].
#pragma once
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

// Copies the eight colour codes of lFromColour to lToColour, in index order.
void CopyColours(const uint8_t* lFromColour, uint8_t* lToColour);

class SetColorsDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWindowId = 130;
    static constexpr int kDefaultsId = 140;
    static constexpr int kConflictRole = 8; // the row of the role list and of newColors

    // Builds the whole window with `owner` as its owner, from uoUserOptions. Does not show it.
    explicit SetColorsDlg(QWidget* owner);

    // OK (1): stores newColors in uoUserOptions.lColour and ends with result 1. Cancel (2): ends
    // with result 0. Defaults (140): newColors from the default table, the colour list and the
    // samples follow; the dialog stays open. Other ids are ignored. Returns false.
    bool command(int id);
    // Enter or a double click in either list: as OK. Returns false.
    bool enter(QListWidget* list);
    // A selection in the role list selects that role's colour in the colour list; a selection in
    // the colour list gives the selected role that colour and repaints the samples that show the
    // role. Returns false.
    bool selected(QListWidget* list);

    // Called with the dialog's window id (130) when Help is pressed.
    std::function<void(int windowId)> helpRequested;

    // The controls; the dialog owns them through Qt's parent chain. Window ids in brackets.
    QScrollArea* viewPort;           // (131)
    QWidget* outerCanvas;            // (132) lists above, samples, buttons below
    QWidget* choiceCanvas;           // (133)
    QWidget* sampleCanvas;           // (134)
    QWidget* buttonCanvas;           // (135)
    QLabel* stColorsUsed;            // (136) label over the role list
    QListWidget* colorsUsed;         // (137) the nine roles; item r is role r
    QLabel* stPossibleColors;        // (138) label over the colour list
    QListWidget* possibleColors;     // (139) the sixteen colours; item c is colour code c
    std::array<QLabel*, 18> samples; // (141 to 158)
    QPushButton* pbOk;               // (1)
    QPushButton* pbCancel;           // (2)
    QPushButton* pbDefaults;         // (140)
    QPushButton* pbHelp;             // (3)

    uint8_t newColors[9]; // the working copy of the colour table, then of the conflict colour

  protected:
    // Enter in a list and a double click on a list item go to enter(), and nowhere else.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the window's close button act as Cancel.
    void reject() override;

  private:
    void createControls();
    void setTexts();
    void setButtons();
    void fillLists();
    void paintSamples();
    void setSampleFont();
    void layOutCanvases();
    void sizeFrame();
    void attachHandlers();

    // Stores the working colours: the table in uoUserOptions.lColour, the last in conflictColour.
    void storeColours();
    void setSampleForeground(int sample, uint8_t colour);
    void setSampleBackground(int sample, uint8_t colour);
};
