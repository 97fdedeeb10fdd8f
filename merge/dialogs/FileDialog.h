// The Open Files dialog: the user picks file A and file B side by side, each side with its own
// current directory, file list and directory list. It starts from files[FILE_A] and
// files[FILE_B] and writes them back only when it is accepted.
//
// Callers show it with ShowModal: the result is 1 when two names were accepted (and stored in
// files[]) and 0 on Cancel. The dialog is modal to its owner only. Every control, and the dialog
// itself (100), carries its window id in the property "helpId".
//
// A directory text is absolute and ends in "/". List entries and entry fields show file names
// through NameToText, so names that are not UTF-8 come back byte for byte.
#pragma once
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

class FileDialog : public QDialog {
    Q_OBJECT
  public:
    // Builds the whole window with `owner` as its owner and fills both sides from files[FILE_A]
    // and files[FILE_B]. Does not show it.
    explicit FileDialog(QWidget* owner);

    // OK (id 1): accepts when both named files can be compared and are not the same path, else
    // tells the user why and stays open. Cancel (id 2): ends with result 0, files[] unchanged.
    // Other ids are ignored. Returns false.
    bool command(int id);
    // A selection in a file list puts the selected name into that side's entry field; selections
    // in the directory lists do nothing. Returns false.
    bool selected(QListWidget* list);
    // Enter or a double click in `list`. In a directory list: changes that side to the selected
    // directory (".." to the parent) and lists it anew, keeping the entry field; returns true.
    // In a file list: accepts the names exactly as typed, without the checks of OK, unless both
    // paths are equal (nothing happens) or one names a directory, FIFO or device (a warning).
    // Returns false then.
    bool enter(QListWidget* list);
    // A change of efFileA's text enables OK when the text holds a non-blank, else disables it.
    // Changes of efFileB do nothing. Returns false.
    bool edit(QLineEdit* field);
    // Adds the entries of directory `path` (absolute, ending in "/"; empty for the current
    // directory) in ascending order: subdirectories and ".." (except at "/") to `lbDirs`, every
    // other entry to `lbFiles`. "." is left out. A directory that cannot be read adds only "..".
    // The lists are not emptied first.
    void fillOpenListBoxes(std::string path, QListWidget* lbFiles, QListWidget* lbDirs);

    // Called with the dialog's window id (100) when Help is pressed.
    std::function<void(int windowId)> helpRequested;

    // The controls; the dialog owns them through Qt's parent chain. Window ids in brackets.
    QScrollArea* viewPort;  // (123) scrolls outerCanvas when the dialog is made small
    QWidget* outerCanvas;   // (109) controls above, buttons below
    QWidget* controlCanvas; // (110) entry fields, directory texts, lists
    QWidget* fileCanvas;    // (111)
    QLabel* stFileA;        // (112)
    QLineEdit* efFileA;     // (101) name of file A
    QLabel* stFileB;        // (113)
    QLineEdit* efFileB;     // (102) name of file B; empty means file A's name
    QWidget* dirCanvas;     // (114)
    QLabel* stCurDirLabelA; // (115)
    QLabel* stCurDirA;      // (103) current directory of side A
    QLabel* stCurDirLabelB; // (116)
    QLabel* stCurDirB;      // (104) current directory of side B
    QWidget* listCanvas;    // (117)
    QLabel* stFilesLabelA;  // (118)
    QLabel* stDirsLabelA;   // (119)
    QListWidget* lbFilesA;  // (105) files of side A
    QListWidget* lbDirsA;   // (107) directories of side A
    QLabel* stFilesLabelB;  // (120)
    QLabel* stDirsLabelB;   // (121)
    QListWidget* lbFilesB;  // (106) files of side B
    QListWidget* lbDirsB;   // (108) directories of side B
    QWidget* buttonCanvas;  // (122)
    QPushButton* pbOk;      // (1)
    QPushButton* pbCancel;  // (2)
    QPushButton* pbHelp;    // (3)

  protected:
    // Enter in a list and a double click on a list item go to enter(), and nowhere else.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the window's close button act as Cancel.
    void reject() override;

  private:
    void createControls();
    void setLabelTexts();
    void sizeLists();
    void setButtons();
    void layOutCanvases();
    void sizeFrame();
    void fillSide(const std::string& fileName, QLineEdit* ef, QLabel* stCurDir,
                  QListWidget* lbFiles, QListWidget* lbDirs);
    void attachHandlers();

    void checkAndAccept();
    void acceptPaths(const std::string& pathA, const std::string& pathB);
    void changeDirectory(const std::string& item, QLabel* stCurDir, QListWidget* lbFiles,
                         QListWidget* lbDirs);
    void warn(const std::string& text, int helpId);
};
